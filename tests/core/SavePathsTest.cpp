// Every writer of the editor, with each file operation of its save failing in turn.
#include "FileTestSupport.h"
#include "checksum/QXRTNoAccess.h"
#include "files/RecoveryFile.h"
#include "files/SingleLevelFile.h"
#include "files/WorkFile.h"
#include "final/FinalLevelset.h"
#include "store/Errors.h"

#include <gtest/gtest.h>

using namespace brakkel;
using namespace brakkel::filetest;

namespace {

using Step = SafeSave::Step;

// A named save route: what labels the failure trace, fileName is put in the test's folder, and
// save must hand its seam on to the real writer, or the injected faults never reach it.
struct Writer {
    const char* what;
    const char* fileName;
    std::function<void(const std::string& path, SafeSave::Seam seam)> save;
};

// Built on first use and shared by const reference, so every round saves the same levels and no
// writer can change them for the next.
const LevelStore& sampleStore() {
    static const LevelStore store = patternedStore(30, 24, 3, 1);
    return store;
}

std::vector<Writer> writers() {
    return {
        {"work file", "set.LED",
         [](const std::string& path, SafeSave::Seam seam) {
             SaveWorkFile(path, WorkFileHeader{}, sampleStore(), 3, "102", std::move(seam));
         }},
        {"last-work file", "LASTWORK.LED",
         [](const std::string& path, SafeSave::Seam seam) {
             SaveWorkFile(path, WorkFileHeader{}, sampleStore(), 3, "102", std::move(seam));
         }},
        {"recovery file", "RECOVER.LED",
         [](const std::string& path, SafeSave::Seam seam) {
             WorkSnapshot work{WorkFileHeader{},    sampleStore(), 3, "102", "",
                               KeptReason::Running, std::nullopt};
             SaveWorkSnapshot(path, work, std::move(seam));
         }},
        {"single level", "LEVEL_2.SLV",
         [](const std::string& path, SafeSave::Seam seam) {
             SaveSingleLevelFile(path, sampleStore(), 2, {}, "Zwei", std::move(seam));
         }},
        // The writer of "Create and save final levelset" and of the tool's build.
        {"final levelset", "Waldwelt.LEV",
         [](const std::string& path, SafeSave::Seam seam) {
             TQXRTNoAccess checksum;
             writeFinalLevelset(FinalLevelsetInput::fromStore(sampleStore(), 3), path, checksum,
                                std::move(seam));
         }},
    };
}

// The directory iterator holds a descriptor of its own while it counts. That one is in both the
// earlier and the later count, so equal results still mean that no descriptor was leaked.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

} // namespace

TEST(SavePaths, EachFailingFileOperationKeepsTheOldFileAndLeavesNothing) {
    // With five writers, each with and without an earlier file, these seven steps give 70 failing
    // saves.
    const Step steps[] = {Step::Open,  Step::CreateTemp, Step::Write,     Step::Fsync,
                          Step::Close, Step::Rename,     Step::SyncFolder};
    for (const Writer& writer : writers()) {
        for (const bool hadFile : {true, false}) {
            for (const Step failing : steps) {
                SCOPED_TRACE(std::string(writer.what) + ", step " +
                             std::to_string(static_cast<int>(failing)) +
                             (hadFile ? ", over a file" : ", new file"));
                // A fresh folder for each round keeps what one failed save left from hiding or
                // causing the failure of the next.
                TempFolder dir;
                const std::string target = dir / writer.fileName;
                if (hadFile)
                    writeBytes(target, "the earlier file\r\n");
                const std::size_t descriptors = openDescriptors();
                int calls = 0;
                // A return of 0 lets the step go ahead, any other value is the errno it fails
                // with. EIO is used for CreateTemp too, since EACCES there would lead to the
                // rewrite in place instead of a failure.
                const auto seam = SafeSave::Seam::failing([&](Step step) {
                    ++calls;
                    return step == failing ? EIO : 0;
                });
                // EIO is errno 5 on Linux, hence the literal 5 before the system's own text.
                EXPECT_EQ(messageOf<InOutError>([&] { writer.save(target, seam); }),
                          "E/A-Fehler 5 (" + InOutError::systemMessage(EIO) + ")");
                EXPECT_GT(calls, 0);
                if (hadFile) {
                    // This holds for a SyncFolder fault as well: a save that reports an error must
                    // not leave the new contents under the target's name.
                    EXPECT_EQ(readBytes(target), "the earlier file\r\n");
                    EXPECT_EQ(dir.names(), std::vector<std::string>{writer.fileName});
                } else {
                    // Without an earlier file, neither the target nor a temporary file may remain.
                    EXPECT_EQ(dir.entries(), 0u);
                }
                EXPECT_EQ(openDescriptors(), descriptors);
            }
            // And without a fault the same save goes through.
            TempFolder dir;
            writer.save(dir / writer.fileName, {});
            EXPECT_EQ(dir.names(), std::vector<std::string>{writer.fileName});
        }
    }
}
