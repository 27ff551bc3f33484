#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace brakkel {

// How many threads a pass over a level field of `cells` cells takes: one below
// splitFrom cells, else one a core, up to eight (beyond that the memory bus, not the
// cores, sets the pace), or up to `most`.
int partsFor(int64_t cells, int64_t splitFrom, int most = 8);
// Reading the numbers of a work file is work for the cores rather than the bus: on a machine
// of fifteen cores, twelve threads read the largest levelset in a millisecond less than eight.
inline constexpr int kMostReadingThreads = 12;

// Runs part(k) for k = 0 .. parts - 1, parts 1 and up on threads of their own and part 0 on
// this one, and waits for all of them. What a part throws is kept in its slot of the result
// (empty for a part that finished), so that a caller can report the failure that comes first
// in its own order. When no thread can be had, this thread runs the parts left.
std::vector<std::exception_ptr> runInParts(int parts, const std::function<void(int)>& part);

// Throws the first failure of a runInParts, in the parts' order, if any.
void rethrowFirst(const std::vector<std::exception_ptr>& failures);

// The same in two steps on up to `threads` threads: every part's first step, then, once all
// of them are done, every part's second step, each thread taking the next part not taken yet.
// Starting a thread costs more on some machines than a step takes, so a pass that needs all
// parts' first results goes on where they are. A part whose first step throws skips its
// second; the other parts go on.
std::vector<std::exception_ptr> runInPartsTwoSteps(int parts, int threads,
                                                   const std::function<void(int)>& first,
                                                   const std::function<void(int)>& second);

} // namespace brakkel
