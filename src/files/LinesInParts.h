#pragma once

#include "files/TextLines.h"

#include <cstdint>
#include <functional>

namespace brakkel {

// Reads the next `lines` lines of in on `threads` threads at once: read(reader, first, count)
// reads the lines first .. first + count - 1 of the run (0-based) from the reader it is
// given, which numbers them as in does. The text is cut into parts of equal bytes, a few a
// thread; each part's line ends are counted first (all parts at once), which tells every
// part where its first line starts and which line that is. A failure is the one of the first
// part that fails, as a reading from the top would report it. When the text ends before the
// run does, in reads it all from the top, which reports that as it always has. Afterwards in
// stands after the run.
void readLinesInParts(LineReader& in, int64_t lines, int threads,
                      const std::function<void(LineReader&, int64_t, int64_t)>& read);

} // namespace brakkel
