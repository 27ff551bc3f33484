#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <type_traits>

namespace brakkel {

// Writes a file the safe way: the bytes go to a temporary file beside the target, which
// replaces the target only when commit() has written, flushed and synced everything, and the
// folder is synced after the rename. A failure anywhere (or destruction without commit)
// removes the temporary file and leaves the target exactly as it was. Failures throw
// InOutError with the runtime's codes: a missing folder 3, refused access or a read-only
// target 5, a full disk 101; a failure the runtime has no code for carries the system's message.
//
// A target that is a symbolic link is saved through the link: the file it points to is
// replaced and the link stays. That is for the targets a user names; a file derived from
// another one's name or from a file that came from elsewhere (a conflicts file beside a
// merged levelset, a tool's output, a kept copy) is saved with Links::Refuse instead: a
// symbolic link (or anything but a regular file) in the last part of its name is refused
// with InOutError::symbolicLink() and never written through, the in-place rewrite opens the
// name without following a link, and a name that did not exist is given to the new file only
// while it is still free (a file, link or folder put there meanwhile stops the save). A writable
// file in a folder where no file may be created is rewritten in place instead (see commit()),
// provided it can be read. Temporary files are named
// ".brakkel-<hash of the target's name>-<6 random characters>" and locked while their save
// runs, so that a later save in the same folder can tell leftovers of a killed save from the
// files of a running one and removes them before it writes.
class SafeSave {
public:
    // How bytes reach the disk; tests pass one that fails to show what a full disk does.
    using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

    // The file operations of a save, in the order they run.
    enum class Step { Open, CreateTemp, Write, Fsync, Close, Rename, SyncFolder };

    // The test seam: the write function, and a fault that may make any step fail with the
    // errno it returns (0 lets the step run).
    struct Seam {
        WriteFn write;
        std::function<int(Step)> fault;

        Seam() = default;
        Seam(WriteFn writeFn) : write(std::move(writeFn)) {}
        template <class F>
        requires std::is_invocable_r_v<ssize_t, F, int, const void*, std::size_t> Seam(F writeFn)
            : write(std::move(writeFn)) {}
        static Seam failing(std::function<int(Step)> fault) {
            Seam seam;
            seam.fault = std::move(fault);
            return seam;
        }
    };

    // Whether a symbolic link as the target is saved through or refused (see above).
    enum class Links { Follow, Refuse };

    explicit SafeSave(std::string path, Seam seam = {}, Links links = Links::Follow);
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Writes size bytes at offset of the temporary file, whatever write() has written (it
    // goes on where it stood): for a file whose layout is known beforehand, made in parts.
    // Several threads may write parts that do not overlap at once. A failure throws the
    // InOutError write() would and leaves the file to the destructor to remove.
    void writeAt(std::size_t offset, const void* data, std::size_t size);
    // Has the system start putting a range written so far on the disk now, while the rest
    // is still being made, so that the sync of commit() has less left to wait for. Only a
    // hint: commit() syncs the whole file whatever happened here.
    void startWriteBack(std::size_t offset, std::size_t size) noexcept;
    // Flushes the buffer; the bytes written so far are then in the temporary file, whose
    // path tempPath() gives (used to checksum a file before it takes its final place).
    void flush();
    const std::string& tempPath() const { return tempPath_; }
    // The path given, and the file that is replaced (the end of its symbolic links).
    const std::string& path() const { return path_; }
    const std::string& targetPath() const { return target_; }
    // True when the folder refuses new files and the target is rewritten in place.
    bool inPlace() const { return inPlace_; }
    void commit();

    // The prefix of the temporary files that saves of the file called `name` leave.
    static std::string tempPrefix(std::string_view name);
    // Six random letters and digits that no two processes are likely to draw alike.
    static std::string randomSuffix();
    // True for the name of a temporary file of a save, of any target.
    static bool isTempName(std::string_view name);
    // Removes the temporary files in a folder that no running save holds: what killed saves
    // left. Every save does this first; the editor also does it at start.
    static void removeLeftovers(const std::string& folder) noexcept;

private:
    void fail(int err, int code = 0);
    void writeOut(const char* data, std::size_t size);
    void createTemp();
    void prepareInPlace();
    void commitReplacing();
    void commitInPlace();
    static void removeLeftovers(int folderFd) noexcept;
    void discard() noexcept;

    std::string path_;
    std::string target_;
    std::string folder_;
    std::string name_;
    std::string tempPath_;
    std::string tempName_;
    Seam seam_;
    int folderFd_ = -1;
    int fd_ = -1;
    Links links_ = Links::Follow;
    bool exists_ = false;
    bool inPlace_ = false;
    mode_t mode_ = 0666;
    std::string buffer_;
    bool committed_ = false;
    bool plainWrite_ = true; // no write function given: writeAt() may use pwrite
    std::mutex seamMutex_;   // the seam's functions are called by one thread at a time
};

} // namespace brakkel
