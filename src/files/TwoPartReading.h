#pragma once

#include "files/TextLines.h"

#include <cstdint>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>

namespace brakkel {

// Reads a run of lines in two parts, the first firstLines lines of in's rest and the lines
// after them: read(reader, 0) reads the first part from the reader it is given,
// read(reader, 1) the second. With split set and the text holding the first part whole, a
// helper thread reads the first part while this one reads the second, each with a reader of
// its own on its own stack (two readers side by side would share a cache line that both
// write for every line); else in reads both, one after the other. A failure is the one of
// the first part that fails, as a reading from the top would report it. Afterwards in
// stands after the second part.
template <typename Read>
void readInTwoParts(LineReader& in, int64_t firstLines, bool split, const Read& read) {
    const std::string_view rest = in.rest();
    const char* const second = split ? afterLines(rest, firstLines) : nullptr;
    if (second == nullptr) { // not worth it, or the text ends in the first part
        read(in, 0);
        read(in, 1);
        return;
    }
    const auto firstBytes = static_cast<std::size_t>(second - rest.data());
    const int64_t linesBefore = in.lineNumber();

    std::exception_ptr firstFailure;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                LineReader first(rest.substr(0, firstBytes), linesBefore);
                read(first, 0);
            } catch (...) {
                firstFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) { // no thread to be had: one reader does it all
        read(in, 0);
        read(in, 1);
        return;
    }
    std::exception_ptr lastFailure;
    LineReader last(rest.substr(firstBytes), linesBefore + firstLines);
    try {
        read(last, 1);
    } catch (...) {
        lastFailure = std::current_exception();
    }
    helper.join();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    if (lastFailure)
        std::rethrow_exception(lastFailure);
    in.continueAfter(last);
}

} // namespace brakkel
