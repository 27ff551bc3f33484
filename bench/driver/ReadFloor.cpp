// The floor under any reader that holds a whole levelset file and its level field in
// memory, as the editor's load and levelset-tool do: the file read whole into fresh memory
// and a level field of CELLS cells touched once, both on the huge pages the reader uses.
// The kernel clears every fresh page first; wc -l streams through one small buffer and
// pays neither.
//
//   read_floor FILE CELLS

#include "files/LargeBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE CELLS\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    brakkel::LargeBuffer file(size + 1);
    char* bytes = file.data();
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, bytes + got, size - got);
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    const std::size_t cells = std::strtoul(argv[2], nullptr, 10);
    brakkel::LargeBuffer field(cells * sizeof(int32_t));
    std::memset(field.data(), 0, field.size()); // every cell written once, as a parse does
    // Something of both, so that neither is left out.
    std::printf("%zu bytes, %zu cells, %d\n", got, cells,
                (got ? bytes[got - 1] : 0) + (cells ? field.data()[0] : 0));
    ::close(fd);
}
