// Times one save or one load of the largest levelset in a process of its own, so that
// bench/compare-io.sh can set the figures beside wc -l and cat on the same file.
//
//   workfile_io save FILE   writes the largest levelset to FILE
//   workfile_io load FILE   reads FILE back into a store (500 levels of 100 × 100)
//
// Prints: <what> <milliseconds> <MB/s> <bytes>

#include "../LargestLevelset.h"
#include "files/WorkFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

using namespace brakkel;

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "load") != 0)) {
        std::fprintf(stderr, "usage: %s save|load FILE\n", argv[0]);
        return 2;
    }
    const bool save = std::strcmp(argv[1], "save") == 0;
    const std::string path = argv[2];
    try {
        std::unique_ptr<LevelStore> store =
            save ? bench::largestLevelset() : std::make_unique<LevelStore>();
        if (!save) {
            // The editor's store already has the level field of its current size.
            store->columnCount = bench::kColumns;
            store->rowCount = bench::kRows;
            store->resizeLevelArrays(bench::kLevels);
        }
        const WorkFileHeader header = bench::largestHeader();

        const auto start = std::chrono::steady_clock::now();
        if (save)
            SaveWorkFile(path, header, *store, bench::kLevels, "102");
        else
            ApplyWorkFile(*store,
                          ReadWorkFile(path, bench::kColumns, bench::kRows, bench::kLevels));
        const auto stop = std::chrono::steady_clock::now();

        const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
        const auto bytes = std::filesystem::file_size(path);
        std::printf("%s %.1f %.0f %ju\n", argv[1], ms,
                    static_cast<double>(bytes) / 1e6 / (ms / 1e3), static_cast<uintmax_t>(bytes));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        return 1;
    }
}
