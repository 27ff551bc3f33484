#pragma once

#include "checksum/QXRTNoAccess.h"
#include "files/SafeSave.h"
#include "store/LevelStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brakkel {

// The final levelset is the file the game loads: optionally a header, the level names and
// the twelve values of every level, then the cells of levels 1..N, the version number and a
// checksum keyed by the file's own name. Every number is one unit of 1 or 2 bytes, least
// significant byte first.

// FileKey(name) = kFileKeyBase - S, S the sum of character code x position over the
// upper-cased name. Part of the file format, like the checksum constants.
inline constexpr int32_t kFileKeyBase = 1507301937;

inline constexpr std::string_view kLimitCaption = "Warnung";
inline constexpr std::string_view kLimit8BitText =
    "Levelanzahl oder\rKästchenanzahl\r> 255! (8BIT)";
inline constexpr std::string_view kLimit16BitText =
    "Levelset kann nicht als   \r8 Bit-Array gespeichert\rwerden, da das max.\rbenutzte Feld > "
    "65535\rbeträgt!";
inline constexpr std::string_view kFailingLevelsCaption = "Error";
inline constexpr std::string_view kWriteErrorText = "Error while\r\nwriting levelset!";
inline constexpr std::string_view kWriteErrorCaption = "Error!";
inline constexpr std::string_view kCreatedText = "Levelset was created.\r\nDo **NOT** reaname!";
inline constexpr std::string_view kCreatedCaption = "Info!";
inline constexpr std::string_view kLeftOutCaption = "Final levelset";
inline constexpr std::string_view kLeftOutQuestion = "Create it anyway?";

// What the editor shows after a step of the command: a text (UTF-8), a caption and an icon.
struct FinalLevelsetMessage {
    enum class Icon { Error, Information };
    std::string text;
    std::string caption;
    Icon icon = Icon::Error;

    bool operator==(const FinalLevelsetMessage&) const = default;
};

// Everything the writer reads, taken from the store and the editor's controls at the moment
// of the command.
struct FinalLevelsetInput {
    const LevelStore* store = nullptr;
    int columns = 0;    // must equal the store's column count
    int rows = 0;       // must equal the store's row count
    int levelCount = 0; // N: levels 1..N are written
    int nameLength = 20;
    int unitWidth = 2; // bytes per number: 2 (".LEV") or 1 (".L08")
    bool withLevelInfo = true;
    std::string versionText = "102"; // UTF-8, must hold an integer

    // The store's grid, levels 1..levelCount, the other settings at their defaults.
    static FinalLevelsetInput fromStore(const LevelStore& store, int levelCount);
};

// The key under which a final levelset's checksum is computed, from the file's path: only
// the name after the last "/" or "\" counts, upper-cased in a..z only, so that another folder
// or another letter case gives the same key. A name in UTF-8 is taken in Windows-1252, the
// character set the key's codes are defined in; a name that is no UTF-8 is taken as
// Windows-1252 bytes already (a Latin-1 "\xFC" counts as ü, 252).
int32_t FileKey(std::string_view path);

// The path with ".LEV" (".L08" for one-byte units) appended when its name has no extension.
std::string withDefaultExtension(std::string_view path, int unitWidth);

// The range checks made before the file is chosen: too many columns, rows or levels for one
// byte, or a cell anywhere in the store (not only in levels 1..N) above 65535 for two.
std::optional<FinalLevelsetMessage> finalLevelsetLimitMessage(const FinalLevelsetInput& input);

// Levels of 1..levelCount that break the level rules, ascending.
std::vector<int> failingLevels(const LevelStore& store, int levelCount);
// The refusal that lists them ("3, 5").
FinalLevelsetMessage failingLevelsMessage(const std::vector<int>& levels);

// Levels after the last one written (levelCount + 1 .. maxLevels) that hold an item or a
// name, ascending. The final levelset ends at the current level, so these are left out.
std::vector<int> levelsLeftOut(const LevelStore& store, int levelCount, int maxLevels);
// The fact, for the question before writing and the tool's note: "Levels 2, 3 and 4 hold
// items but come after the current level 1, so the final levelset holds levels 1 to 1 only."
// When one of the levels holds a name and no item, they "hold items or a name". At most ten
// numbers are listed, then "…".
std::string levelsLeftOutText(const LevelStore& store, const std::vector<int>& levels,
                              int levelCount);

// The file's bytes up to and including the version number (everything but the checksum).
// Throws ConvertError when the version text is no integer.
std::string finalLevelsetBody(const FinalLevelsetInput& input);

// Writes the final levelset to path: assembled in a temporary file beside it, checksummed
// there under FileKey(path) with the given component (drawn weights, sum not attached), the
// sum appended, and only then put in place. Throws on any failure (InOutError, ConvertError,
// EditorError when no checksum could be computed); then no file is left and a file that
// stood at path is unchanged. The level rules are not checked here. links: whether a
// symbolic link at path is saved through (a name the designer chose) or refused (an output
// a program derived; see SafeSave).
void writeFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                        TQXRTNoAccess& checksum, SafeSave::Seam seam = {},
                        SafeSave::Links links = SafeSave::Links::Follow);
void writeFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                        SafeSave::Links links = SafeSave::Links::Follow);
// The same after the limits and the level rules, as the tool's build asks them, checked on
// the way: a large set's levels are looked at by the threads that write them. Returns the
// refusal (finalLevelsetLimitMessage(), else failingLevelsMessage()) when there is one;
// then the temporary file is gone and nothing else changed. The refusal comes before any
// failure of the writing, as though the rules had been asked first.
std::optional<FinalLevelsetMessage> writeCheckedFinalLevelset(const FinalLevelsetInput& input,
                                                              const std::string& path,
                                                              SafeSave::Links links);

// The command after the file was chosen: the level rules on levels 1..N, then the writing.
// Returns the message to show: the refusal listing the failing levels, the writing error,
// or the success note.
FinalLevelsetMessage saveFinalLevelset(const FinalLevelsetInput& input, const std::string& path,
                                       TQXRTNoAccess& checksum);

// The largest final levelset: 500 levels of 100 x 100 cells with level info, 50 characters
// per name, two bytes a number, and the four bytes of the checksum.
inline constexpr uint64_t kLargestFinalLevelset =
    2 * (3 + uint64_t{kLevelLimit} * (50 + kValueCount) + uint64_t{kLevelLimit} * 100 * 100 + 1) +
    4;

// Checks a final levelset as the game does: its last four bytes against the sum of the rest
// under the key of the file's own name. Returns the checksum status (1 when it matches); a
// file that is not a regular file or larger than kLargestFinalLevelset is not read
// (TQXRTNoAccess::kStatusNoFile).
int8_t verifyFinalLevelset(const std::string& path);

} // namespace brakkel
