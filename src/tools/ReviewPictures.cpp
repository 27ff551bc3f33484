#include "tools/ReviewPictures.h"

#include "tools/Drawing.h"
#include "tools/ToolWorkFile.h"

#include "tools/ToolCommand.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brakkel::tool {

LevelStore oneLevelOf(const LevelStore& store, int level) {
    LevelStore one = LevelStore::withGrid(store.columnCount, store.rowCount, 1);
    one.cellWidth = store.cellWidth;
    one.cellHeight = store.cellHeight;
    one.foregroundUnit = store.foregroundUnit;
    one.canvasFillColor = store.canvasFillColor;
    for (int r = 0; r < store.rowCount; ++r)
        for (int c = 0; c < store.columnCount; ++c)
            one.cell(1, c, r) = store.cell(level, c, r);
    return one;
}

namespace {

// Both programs are built from the same sources for the same machine: numbers go as they
// lie in memory.
class Writer {
public:
    template <typename T> void put(T value) {
        text_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put(std::string_view bytes) {
        put(static_cast<uint32_t>(bytes.size()));
        text_.append(bytes);
    }
    void put(const LevelStore& store) {
        for (const int32_t value : {store.columnCount, store.rowCount, store.cellWidth,
                                    store.cellHeight, store.foregroundUnit})
            put(value);
        put(store.canvasFillColor);
        for (int r = 0; r < store.rowCount; ++r)
            for (int c = 0; c < store.columnCount; ++c)
                put(store.cell(1, c, r));
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    template <typename T> T get() {
        T value{};
        if (text_.size() < sizeof value)
            throw std::runtime_error("levelset-tool: the drawing program was handed too little");
        std::memcpy(&value, text_.data(), sizeof value);
        text_.remove_prefix(sizeof value);
        return value;
    }
    std::string bytes() {
        const auto size = get<uint32_t>();
        if (text_.size() < size)
            throw std::runtime_error("levelset-tool: the drawing program was handed too little");
        std::string out(text_.substr(0, size));
        text_.remove_prefix(size);
        return out;
    }
    // A count of things that take at least leastBytes each, no more than what is left holds.
    uint32_t count(std::size_t leastBytes) {
        const auto n = get<uint32_t>();
        if (n > text_.size() / leastBytes)
            throw std::runtime_error("levelset-tool: the drawing program was handed too little");
        return n;
    }
    LevelStore store() {
        const auto columns = get<int32_t>(), rows = get<int32_t>();
        if (columns < 1 || rows < 1 ||
            static_cast<uint64_t>(columns) > text_.size() / 4 / static_cast<uint64_t>(rows))
            throw std::runtime_error("levelset-tool: the drawing program was handed no level");
        LevelStore store = LevelStore::withGrid(columns, rows, 1);
        store.cellWidth = get<int32_t>();
        store.cellHeight = get<int32_t>();
        store.foregroundUnit = get<int32_t>();
        store.canvasFillColor = get<uint32_t>();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                store.cell(1, c, r) = get<int32_t>();
        return store;
    }
    bool done() const { return text_.empty(); }

private:
    std::string_view text_;
};

// More than the levels of the largest work file before and after ever take.
constexpr std::size_t kMostHandedBytes = std::size_t{1} << 30;

// Everything that comes through descriptor fd until its end, up to kMostHandedBytes.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return text;
        if (got > 0 && text.size() + static_cast<std::size_t>(got) > kMostHandedBytes)
            throw std::runtime_error("levelset-tool: the drawing program was handed too much");
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ToolError(std::string("levelset-tool: cannot hear from the drawing program: ") +
                            std::strerror(errno));
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// False when the other side went away.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

std::string jobsText(const std::vector<PictureJob>& jobs) {
    Writer out;
    out.put(static_cast<uint32_t>(jobs.size()));
    for (const PictureJob& job : jobs) {
        out.put(std::string_view(job.file));
        out.put(static_cast<uint8_t>(job.added));
        out.put(static_cast<int32_t>(job.change.level));
        if (!job.added)
            out.put(job.before);
        out.put(job.after);
        out.put(static_cast<uint32_t>(job.change.cells.size()));
        for (const CellChange& cell : job.change.cells)
            for (const int32_t value : {static_cast<int32_t>(cell.column),
                                        static_cast<int32_t>(cell.row), cell.before, cell.after})
                out.put(value);
    }
    return out.take();
}

std::vector<PictureJob> jobsOfText(std::string_view text) {
    Reader in(text);
    // A job takes at least its name's size, its kind, its level, a level and its cells' count.
    constexpr std::size_t kLeastJobBytes = 4 + 1 + 4 + 6 * 4 + 4 + 4;
    std::vector<PictureJob> jobs(in.count(kLeastJobBytes));
    for (PictureJob& job : jobs) {
        job.file = in.bytes();
        job.added = in.get<uint8_t>() != 0;
        job.change.level = in.get<int32_t>();
        if (!job.added)
            job.before = in.store();
        job.after = in.store();
        job.change.cells.resize(in.count(4 * sizeof(int32_t)));
        for (CellChange& cell : job.change.cells) {
            cell.column = in.get<int32_t>();
            cell.row = in.get<int32_t>();
            cell.before = in.get<int32_t>();
            cell.after = in.get<int32_t>();
        }
    }
    if (!in.done())
        throw std::runtime_error("levelset-tool: the drawing program was handed too much");
    return jobs;
}

std::string resultsText(const std::vector<PictureResult>& results) {
    Writer out;
    for (const PictureResult& result : results) {
        out.put(static_cast<int32_t>(result.drawn));
        out.put(std::string_view(result.failure));
    }
    return out.take();
}

std::vector<PictureResult> resultsOfText(std::string_view text) {
    Reader in(text);
    std::vector<PictureResult> results;
    while (!in.done()) {
        PictureResult result;
        result.drawn = in.get<int32_t>();
        result.failure = in.bytes();
        results.push_back(std::move(result));
    }
    return results;
}

PictureDrawing::PictureDrawing() {
    int input[2], results[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        throw ToolError(std::string("levelset-tool: cannot start drawing: ") +
                        std::strerror(errno));
    if (::pipe2(results, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(input[0]);
        ::close(input[1]);
        throw ToolError(std::string("levelset-tool: cannot start drawing: ") +
                        std::strerror(error));
    }
    const std::string program = drawingProgramPath();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, results[1], 3);
    std::string name = kDrawingProgram, argument = kDrawReviewPictures;
    char* argv[] = {name.data(), argument.data(), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(results[1]);
    input_ = input[1];
    results_ = results[0];
    if (spawned != 0) {
        pid_ = -1;
        closeQuietly(input_);
        closeQuietly(results_);
        throw ToolError(cannotStartDrawing(spawned));
    }
}

PictureDrawing::~PictureDrawing() {
    closeQuietly(input_);
    closeQuietly(results_);
    // The program is waited for once it has drawn, while it ends as this one goes on;
    // without its jobs it stops by itself.
    if (drawn_)
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
}

std::vector<PictureResult> PictureDrawing::draw(const std::vector<PictureJob>& jobs) {
    // A drawing program that went away shows as a write that fails, not as the signal that
    // would end this program; its own output keeps the usual signal.
    const auto usual = ::signal(SIGPIPE, SIG_IGN);
    const bool handed = writeAll(input_, jobsText(jobs));
    ::signal(SIGPIPE, usual);
    closeQuietly(input_);
    // The results end where the program closes their channel, before it ends.
    std::vector<PictureResult> results;
    try {
        if (handed)
            results = resultsOfText(readAll(results_));
    } catch (const std::runtime_error&) {
        results.clear(); // cut off: the program ended while it answered
    }
    closeQuietly(results_);
    drawn_ = true;
    const bool failed = std::any_of(results.begin(), results.end(),
                                    [](const PictureResult& r) { return r.failed(); });
    if (results.size() != jobs.size() && !failed)
        throw ToolError("levelset-tool: the drawing program ended before it drew the pictures");
    return results;
}

namespace {

PictureResult drawJob(const Drawer& drawer, const PictureJob& job) {
    try {
        PictureResult result;
        Drawing drawing;
        if (job.added) {
            DrawOptions options;
            options.level = 1;
            drawing = drawer.level(job.after, options);
            result.drawn = 1;
        } else {
            LevelsetDiff one;
            one.levels = {job.change};
            drawing = drawer.diff(job.before, job.after, one, result.drawn, {1});
        }
        if (result.drawn > 0)
            writeFile(job.file, drawing.png);
        return result;
    } catch (const std::exception& error) {
        return {-1, error.what()};
    }
}

} // namespace

constexpr std::size_t kPicturesAtOnce = 4;
std::vector<PictureResult> drawJobs(const Drawer& drawer, const std::vector<PictureJob>& jobs) {
    std::vector<PictureResult> results;
    for (std::size_t first = 0; first < jobs.size(); first += kPicturesAtOnce) {
        const std::size_t end = std::min(jobs.size(), first + kPicturesAtOnce);
        std::vector<std::future<PictureResult>> rest;
        for (std::size_t i = first + 1; i < end; ++i)
            rest.push_back(
                std::async(std::launch::async, drawJob, std::cref(drawer), std::cref(jobs[i])));
        results.push_back(drawJob(drawer, jobs[first]));
        for (std::future<PictureResult>& picture : rest)
            results.push_back(picture.get());
        const auto failed = std::find_if(results.begin(), results.end(),
                                         [](const PictureResult& r) { return r.failed(); });
        if (failed != results.end()) {
            results.erase(failed + 1, results.end());
            break;
        }
    }
    return results;
}

int drawReviewPictures() {
    // The jobs are taken on a thread of their own while the toolkit starts on this one.
    std::future<std::vector<PictureJob>> handed =
        std::async(std::launch::async, [] { return jobsOfText(readAll(STDIN_FILENO)); });
    const Drawer drawer;
    std::vector<PictureJob> jobs;
    try {
        jobs = handed.get();
    } catch (const std::exception&) {
        // The review stopped before it handed its pictures over, and says why itself.
        return kExitError;
    }
    const std::vector<PictureResult> results = drawJobs(drawer, jobs);
    ::signal(SIGPIPE, SIG_IGN);
    writeAll(3, resultsText(results));
    ::close(3); // the review goes on now, while this program ends
    return kExitOk;
}

} // namespace brakkel::tool
