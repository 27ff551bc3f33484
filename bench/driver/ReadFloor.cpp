// The floor under any reader that holds a whole levelset file and its level field in
// memory, as the editor's load and levelset-tool do: the file read whole into fresh memory
// and a level field of CELLS cells zero-filled. The kernel clears every fresh page first;
// wc -l streams through one small buffer and pays neither.
//
//   read_floor FILE CELLS

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    const auto bytes = std::make_unique_for_overwrite<char[]>(size + 1);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, bytes.get() + got, size - got);
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    const std::vector<int> field(std::strtoul(argv[2], nullptr, 10));
    // Something of both, so that neither is left out.
    std::printf("%zu bytes, %zu cells, %d\n", got, field.size(),
                (got ? bytes[got - 1] : 0) + (field.empty() ? 0 : field.back()));
    ::close(fd);
}
