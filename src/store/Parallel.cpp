#include "store/Parallel.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <system_error>
#include <thread>

namespace brakkel {

int partsFor(int64_t cells, int64_t splitFrom, int most) {
    if (cells < splitFrom)
        return 1;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 2, std::max(most, 2));
}

std::vector<std::exception_ptr> runInParts(int parts, const std::function<void(int)>& part) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(parts, 0)));
    const auto run = [&](int k) {
        try {
            part(k);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(failures.size());
    int started = 1;
    try {
        for (; started < parts; ++started)
            helpers.emplace_back(run, started);
    } catch (const std::system_error&) { // no more threads: this one runs the rest
        for (int k = started; k < parts; ++k)
            run(k);
    }
    if (parts > 0)
        run(0);
    for (std::thread& helper : helpers)
        helper.join();
    return failures;
}

void rethrowFirst(const std::vector<std::exception_ptr>& failures) {
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

std::vector<std::exception_ptr> runInPartsTwoSteps(int parts, int threads,
                                                   const std::function<void(int)>& first,
                                                   const std::function<void(int)>& second) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(parts, 0)));
    if (parts <= 0)
        return failures;
    const int workers = std::clamp(threads, 1, parts);
    std::barrier firstDone(workers);
    std::atomic<int> nextFirst = 0;
    std::atomic<int> nextSecond = 0;
    const auto step = [&](const std::function<void(int)>& run, int k) {
        std::exception_ptr& failure = failures[static_cast<std::size_t>(k)];
        if (failure)
            return;
        try {
            run(k);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    // Each worker takes the next part not taken yet until none is left, so that a worker
    // on a core busy with other work takes fewer parts instead of holding up the rest.
    const auto work = [&] {
        for (int k; (k = nextFirst++) < parts;)
            step(first, k);
        firstDone.arrive_and_wait();
        for (int k; (k = nextSecond++) < parts;)
            step(second, k);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(workers));
    try {
        while (static_cast<int>(helpers.size()) + 1 < workers)
            helpers.emplace_back(work);
    } catch (const std::system_error&) { // fewer threads: the others take their parts
        for (int missing = workers - 1 - static_cast<int>(helpers.size()); missing > 0; --missing)
            firstDone.arrive_and_drop();
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return failures;
}

} // namespace brakkel
