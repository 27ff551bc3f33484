/*
 * Returns the header lines of a work file without loading the rest: raw chunks are gathered until
 * they hold enough line ends, and only then does LineReader split them, so the result has
 * kWorkFileHeaderLines entries even for a shorter file.
 */
#include "compare/HeaderLines.h"

#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "store/Errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace brakkel {

std::vector<std::string> readWorkFileHeaderLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw InOutError::fromErrno(errno);
    // Reads on until the header's last CR, the end of the file or its byte 26.
    std::string start;
    int lineEnds = 0;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(fd);
            throw InOutError::fromErrno(error);
        }
        if (got == 0)
            break;
        const std::string_view bytes(chunk, static_cast<std::size_t>(got));
        start += bytes;
        // The count runs on across chunks; whatever the last chunk holds beyond the header is
        // never asked of the reader.
        lineEnds += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\r'));
        if (lineEnds >= kWorkFileHeaderLines || bytes.find('\x1a') != std::string_view::npos)
            break;
    }
    ::close(fd);

    const TextFile text = TextFile::fromBytes(start);
    LineReader in(text);
    std::vector<std::string> lines;
    for (int i = 0; i < kWorkFileHeaderLines; ++i)
        lines.emplace_back(in.next());
    return lines;
}

} // namespace brakkel
