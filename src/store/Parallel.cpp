#include "store/Parallel.h"

#include <algorithm>
#include <barrier>
#include <system_error>
#include <thread>

namespace brakkel {

namespace {
constexpr int kMostParts = 8;
} // namespace

int partsFor(int64_t cells, int64_t splitFrom) {
    if (cells < splitFrom)
        return 1;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 2, kMostParts);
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

std::vector<std::exception_ptr> runInPartsTwoSteps(int parts, const std::function<void(int)>& first,
                                                   const std::function<void(int)>& second) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(parts, 0)));
    if (parts <= 0)
        return failures;
    std::barrier firstDone(parts);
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
    const auto both = [&](int k) {
        step(first, k);
        firstDone.arrive_and_wait();
        step(second, k);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(failures.size());
    int started = 1;
    try {
        for (; started < parts; ++started)
            helpers.emplace_back(both, started);
    } catch (const std::system_error&) { // no more threads: this one runs the rest
    }
    for (int k = started; k < parts; ++k) {
        step(first, k);
        (void)firstDone.arrive();
    }
    both(0);
    for (int k = started; k < parts; ++k)
        step(second, k);
    for (std::thread& helper : helpers)
        helper.join();
    return failures;
}

} // namespace brakkel
