#include "compare/WorkFileMerge.h"

#include "compare/WorkFileText.h"
#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "files/WorkFileHeader.h"
#include "store/Convert.h"
#include "store/Parallel.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace brakkel {

std::string_view WorkFileTextMerge::piece(const Piece& piece, std::string_view ours,
                                          std::string_view theirs) const {
    const std::string_view from = piece.from == Piece::From::Ours     ? ours
                                  : piece.from == Piece::From::Theirs ? theirs
                                                                      : std::string_view(made);
    return from.substr(piece.offset, piece.size);
}

std::string WorkFileTextMerge::bytes(std::string_view ours, std::string_view theirs) const {
    std::string out;
    for (const Piece& each : pieces)
        out += piece(each, ours, theirs);
    return out;
}

namespace {

using worktext::asWrittenIntegers;
using worktext::findLevels;
using worktext::LevelPlaces;
using worktext::skipLines;
using worktext::WrittenLines;

// How far ahead the three texts are compared at a time.
constexpr std::size_t kLookAhead = 64 << 10;
// Fewer bytes known to be alike than this are looked at again before they are used up.
constexpr std::size_t kLookAgain = 256;

// The number of bytes at the start of a and b that are alike, up to size.
std::size_t alikeBytes(const char* a, const char* b, std::size_t size) {
    constexpr std::size_t kBlock = 256;
    std::size_t i = 0;
    while (i + kBlock <= size && std::memcmp(a + i, b + i, kBlock) == 0)
        i += kBlock;
    while (i < size && a[i] == b[i])
        ++i;
    return i;
}

// One of the three texts, read from its current position on.
struct Cursor {
    const char* pos;
    const char* end;

    std::size_t left() const { return static_cast<std::size_t>(end - pos); }

    // One whole line: its text, and whether CR LF ends it. False when no CR ends a line
    // before the end of the text.
    struct Line {
        std::string_view text;
        std::size_t bytes = 0; // with its line end
        bool endsCrLf = false;
    };
    bool nextLine(Line& line) {
        const auto* cr = static_cast<const char*>(std::memchr(pos, '\r', left()));
        if (cr == nullptr)
            return false;
        const char* after = cr + 1;
        line.endsCrLf = after != end && *after == '\n';
        if (line.endsCrLf)
            ++after;
        line.text = {pos, static_cast<std::size_t>(cr - pos)};
        line.bytes = static_cast<std::size_t>(after - pos);
        pos = after;
        return true;
    }
};

class TextMerger {
public:
    TextMerger(std::string_view base, std::string_view ours, std::string_view theirs,
               const MergedPartSink& sink, std::size_t partBytes)
        : sink_(sink), partBytes_(partBytes), oursText_(ours),
          theirsText_(theirs), b_{base.data(), base.data() + base.size()},
          o_{ours.data(), ours.data() + ours.size()}, t_{theirs.data(),
                                                         theirs.data() + theirs.size()} {}

    std::optional<WorkFileTextMerge> run() {
        std::optional<WorkFileGrid> grid[3];
        Cursor* const texts[3] = {&b_, &o_, &t_};
        for (int i = 0; i < 3; ++i) {
            grid[i] = skipHeader(*texts[i]);
            if (!grid[i] || grid[i]->columns != grid[0]->columns || grid[i]->rows != grid[0]->rows)
                return std::nullopt;
        }
        columns_ = grid[0]->columns;
        rows_ = grid[0]->rows;
        baseLevels_ = grid[0]->maxLevels;
        oursLevels_ = grid[1]->maxLevels;
        theirsLevels_ = grid[2]->maxLevels;
        const bool sameCount = baseLevels_ == oursLevels_ && baseLevels_ == theirsLevels_;
        if (!planLevels())
            return std::nullopt;
        // Whether levels may have moved is looked at beside the merge, on the texts as they
        // stand before it moves on through them.
        bool merged = false, moved = false;
        const Cursor atLevels[3] = {b_, o_, t_};
        rethrowFirst(runInParts(sameCount ? 2 : 1, [&](int part) {
            if (part == 0)
                merged = copyHeader() && mergeBody() && copyVersion();
            else
                moved = mayHoldMove(atLevels[0], atLevels[1], atLevels[2]);
        }));
        if (!merged || moved)
            return std::nullopt;
        handOver(true);
        sortConflicts(result_.conflicts);
        if (!sameCount)
            result_.notes.push_back(
                countChangeNote(baseLevels_, oursLevels_, theirsLevels_, false));
        return std::move(result_);
    }

private:
    using From = WorkFileTextMerge::Piece::From;
    enum class Kind { Value, Name, Cell };

    // The levels merged by place (1..levels_) and the level count of the result; false for
    // a change of the count that is left to the whole reading. Merged here: the same count
    // everywhere, levels added at the end on one side, and levels deleted at the end on one
    // side or on both (the levels one side deleted must be as in base wherever the other
    // kept them: see endLevels).
    bool planLevels() {
        const int b = baseLevels_, o = oursLevels_, t = theirsLevels_;
        if ((o == b && t >= b) || (t == b && o >= b)) {
            levels_ = b;
            mergedLevels_ = std::max(o, t);
            return true;
        }
        if (o <= b && t <= b) {
            levels_ = mergedLevels_ = std::min(o, t);
            return true;
        }
        return false; // added on both sides, or added on one and deleted on the other
    }
    // Whether the whole merge might take one side's changes for levels moved: both sides
    // changed levels, and on one of them every changed level bears the name that base gave
    // another of them. Lines written otherwise than the editor writes them may differ
    // without a change; a level changed only in them is not counted as surely changed.
    // Then, or when the levels cannot be found, the text is not merged here.
    // b, o and t are the texts' levels, after their headers.
    bool mayHoldMove(const Cursor& b, const Cursor& o, const Cursor& t) const {
        if (std::string_view(o.pos, o.left()) == std::string_view(b.pos, b.left()) ||
            std::string_view(t.pos, t.left()) == std::string_view(b.pos, b.left()))
            return false;
        const int64_t cells = int64_t{rows_} * columns_;
        const auto base = findLevels(b.pos, b.end, levels_, cells);
        const auto ours = findLevels(o.pos, o.end, levels_, cells);
        const auto theirs = findLevels(t.pos, t.end, levels_, cells);
        if (!base || !ours || !theirs)
            return true;
        const std::vector<int> oursChanged = changedLevels(*base, *ours);
        const std::vector<int> theirsChanged = changedLevels(*base, *theirs);
        if (oursChanged.empty() || theirsChanged.empty())
            return false;
        return mayBeMoved(*base, *ours, oursChanged) || mayBeMoved(*base, *theirs, theirsChanged);
    }

    std::vector<int> changedLevels(const LevelPlaces& base, const LevelPlaces& side) const {
        std::vector<int> changed;
        for (int level = 1; level <= levels_; ++level)
            if (side.valuesOf(level) != base.valuesOf(level) ||
                side.nameOf(level) != base.nameOf(level) ||
                side.cellsOf(level) != base.cellsOf(level))
                changed.push_back(level);
        return changed;
    }

    static std::string_view nameText(std::string_view line) {
        return line.substr(0, line.find('\r'));
    }

    bool mayBeMoved(const LevelPlaces& base, const LevelPlaces& side,
                    const std::vector<int>& changed) const {
        if (changed.size() < 2)
            return false;
        for (const int level : changed) {
            const std::string_view name = nameText(side.nameOf(level));
            bool named = false;
            for (const int other : changed)
                named |= other != level && nameText(base.nameOf(other)) == name;
            if (!named && surelyChanged(base, side, level))
                return false;
        }
        return true;
    }

    // Level's lines differ in what they hold, not only in how they are written (a line
    // that holds no integer counts as a difference: the merge stops at it anyway).
    bool surelyChanged(const LevelPlaces& base, const LevelPlaces& side, int level) const {
        if (nameText(side.nameOf(level)) != nameText(base.nameOf(level)))
            return true;
        const auto differ = [](std::string_view a, std::string_view b) {
            if (a == b)
                return false;
            Cursor x{a.data(), a.data() + a.size()}, y{b.data(), b.data() + b.size()};
            Cursor::Line lx, ly;
            while (x.nextLine(lx)) {
                if (!y.nextLine(ly))
                    return true;
                if (lx.text == ly.text)
                    continue;
                const std::optional<int32_t> vx = parseInt(lx.text), vy = parseInt(ly.text);
                if (!vx || !vy || *vx != *vy)
                    return true;
            }
            return false;
        };
        return differ(side.valuesOf(level), base.valuesOf(level)) ||
               differ(side.cellsOf(level), base.cellsOf(level));
    }

    // Passes the 52 header lines; the grid they record, when it is one.
    static std::optional<WorkFileGrid> skipHeader(Cursor& text) {
        LineReader in(std::string_view(text.pos, text.left()));
        WorkFileHeaderFields fields;
        ReadWorkFileHeaderLines(in, fields);
        if (in.lineNumber() != kWorkFileHeaderLines || in.passedEnd())
            return std::nullopt;
        text.pos = in.rest().data();
        return RecordedGrid(fields);
    }

    // Ours' header lines, as SaveWorkFile writes header lines it is given, with the merged
    // level count where it changed.
    bool copyHeader() {
        Cursor header{oursText_.data(), o_.pos};
        std::vector<Cursor::Line> lines;
        Cursor::Line line;
        while (header.pos != header.end) {
            if (!header.nextLine(line))
                return false;
            lines.push_back(line);
        }
        std::vector<std::string> texts;
        if (mergedLevels_ != oursLevels_) {
            for (const Cursor::Line& each : lines)
                texts.emplace_back(each.text);
            mergedHeaderLines(texts, oursLevels_, mergedLevels_);
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (texts.empty() || texts[i] == lines[i].text)
                keepOrWrite(lines[i], lines[i].text);
            else
                write(texts[i]);
        }
        return true;
    }

    // The levels: 12 values per level, a name per level, then the cells of every level
    // row by row. In each of the three parts the levels merged by place come first, then
    // those one side added or deleted at the end.
    bool mergeBody() {
        const int64_t cellsPerLevel = int64_t{rows_} * columns_;
        if (!mergeIntegers(Kind::Value, int64_t{kValueCount} * levels_) ||
            !endLevels(Kind::Value, kValueCount))
            return false;
        for (int level = 1; level <= levels_; ++level)
            if (!mergeName(level))
                return false;
        return endLevels(Kind::Name, 1) &&
               mergeIntegers(Kind::Cell, int64_t{levels_} * cellsPerLevel) &&
               endLevels(Kind::Cell, cellsPerLevel);
    }

    // count lines of values or cells of the levels merged by place. Lines alike in all
    // three texts and written as the editor writes them go to the output as one run, and
    // so do lines that only one side changed; the others are merged one line at a time.
    bool mergeIntegers(Kind kind, int64_t count) {
        int64_t k = 0;
        while (k < count) {
            if (alike_ < kLookAgain)
                alike_ = alikeAhead();
            const WrittenLines same = asWrittenIntegers(o_.pos, alike_, count - k);
            if (same.lines > 0) {
                keepAt(offsetIn(oursText_, o_), same.bytes);
                advance(same.bytes, same.bytes, same.bytes);
                k += same.lines;
                continue;
            }
            if (const int64_t taken = takeOneSide(count - k)) {
                k += taken;
                continue;
            }
            if (!mergeInteger(kind, k))
                return false;
            ++k;
        }
        return true;
    }

    // The lines of one part (values, names or cells) of the levels after levels_: the ones
    // one side added, taken from it, or the ones deleted, passed. A level one side deleted
    // must be as in base, byte for byte, on a side that kept it; where it is not, the whole
    // reading decides (it compares what the lines hold, and refuses a level changed).
    bool endLevels(Kind kind, int64_t linesPerLevel) {
        if (mergedLevels_ > levels_) {
            const bool oursAdded = oursLevels_ > levels_;
            return copyLines(oursAdded ? o_ : t_, oursAdded ? From::Ours : From::Theirs, kind,
                             int64_t{mergedLevels_ - levels_} * linesPerLevel);
        }
        if (baseLevels_ > levels_) {
            const char* const baseStart = b_.pos;
            for (const auto& [side, levels] : {std::pair(&o_, oursLevels_), {&t_, theirsLevels_}}) {
                const int64_t lines = int64_t{levels - levels_} * linesPerLevel;
                const char* const start = side->pos;
                const char* const baseEnd = skipLines(baseStart, b_.end, lines);
                if (!pass(*side, lines) || baseEnd == nullptr ||
                    std::string_view(start, static_cast<std::size_t>(side->pos - start)) !=
                        std::string_view(baseStart, static_cast<std::size_t>(baseEnd - baseStart)))
                    return false;
            }
            // Passed, the lines must still be what the whole reading can read.
            if (!pass(b_, int64_t{baseLevels_ - levels_} * linesPerLevel) ||
                (kind != Kind::Name &&
                 !worktext::allIntegers({baseStart, static_cast<std::size_t>(b_.pos - baseStart)})))
                return false;
        }
        alike_ = oursAsBase_ = theirsAsBase_ = 0; // the texts moved on by different bytes
        return true;
    }

    // Moves text on by lines whole lines; false when it ends before.
    static bool pass(Cursor& text, int64_t lines) {
        const char* const after = skipLines(text.pos, text.end, lines);
        if (after == nullptr)
            return false;
        text.pos = after;
        return true;
    }

    // count lines of one side, as the editor writes what they hold: taken as they stand
    // where they are written that way, written anew where not.
    bool copyLines(Cursor& side, From from, Kind kind, int64_t count) {
        while (count > 0) {
            if (kind != Kind::Name) {
                const WrittenLines same = asWrittenIntegers(side.pos, side.left(), count);
                if (same.lines > 0) {
                    addPiece(from, offsetIn(textOf(from), side), same.bytes);
                    side.pos += same.bytes;
                    count -= same.lines;
                    continue;
                }
            }
            Cursor::Line line;
            if (!side.nextLine(line))
                return false;
            --count;
            if (kind == Kind::Name) {
                keepOrWrite(from, line, line.text);
                continue;
            }
            const std::optional<int32_t> value = parseInt(line.text);
            if (!value)
                return false;
            writeInteger(*value);
        }
        return true;
    }

    std::string_view textOf(From from) const {
        return from == From::Ours ? oursText_ : theirsText_;
    }

    // Where one side is the same as base for a stretch of lines written as the editor
    // writes them, the merge of each of those lines is the other side's line: the other
    // side's lines are taken as they stand, as many as are written that way too. Returns
    // the number of lines taken, at most maxLines; none when neither side is the same as
    // base at the next line.
    int64_t takeOneSide(int64_t maxLines) {
        if (oursAsBase_ < kLookAgain)
            oursAsBase_ = alikeBytes(o_.pos, b_.pos, std::min({kLookAhead, o_.left(), b_.left()}));
        if (const std::optional<Taken> taken = takeOther(o_, oursAsBase_, t_, maxLines)) {
            addPiece(WorkFileTextMerge::Piece::From::Theirs, offsetIn(theirsText_, t_),
                     taken->otherBytes);
            advance(taken->sameBytes, taken->sameBytes, taken->otherBytes);
            return taken->lines;
        }
        if (theirsAsBase_ < kLookAgain)
            theirsAsBase_ =
                alikeBytes(t_.pos, b_.pos, std::min({kLookAhead, t_.left(), b_.left()}));
        if (const std::optional<Taken> taken = takeOther(t_, theirsAsBase_, o_, maxLines)) {
            keepAt(offsetIn(oursText_, o_), taken->otherBytes);
            advance(taken->sameBytes, taken->otherBytes, taken->sameBytes);
            return taken->lines;
        }
        return 0;
    }

    // The lines of `same` within its first asBase bytes (alike with base) and written as
    // the editor writes them, and as many of `other`'s next lines written that way.
    struct Taken {
        int64_t lines = 0;
        std::size_t sameBytes = 0;  // in `same` and in base
        std::size_t otherBytes = 0; // in `other`
    };
    static std::optional<Taken> takeOther(const Cursor& same, std::size_t asBase,
                                          const Cursor& other, int64_t maxLines) {
        WrittenLines unchanged = asWrittenIntegers(same.pos, asBase, maxLines);
        if (unchanged.lines == 0)
            return std::nullopt;
        const WrittenLines changed = asWrittenIntegers(other.pos, other.left(), unchanged.lines);
        if (changed.lines == 0)
            return std::nullopt;
        if (changed.lines < unchanged.lines)
            unchanged = asWrittenIntegers(same.pos, asBase, changed.lines);
        return Taken{changed.lines, unchanged.bytes, changed.bytes};
    }

    // Moves the three texts on by the given bytes, and what is known alike ahead with them.
    void advance(std::size_t base, std::size_t ours, std::size_t theirs) {
        b_.pos += base;
        o_.pos += ours;
        t_.pos += theirs;
        passed(base, ours, theirs);
    }

    // The texts moved on by the given bytes. What was known alike ahead stays known where
    // the texts moved alike within it; otherwise it is looked at again.
    void passed(std::size_t base, std::size_t ours, std::size_t theirs) {
        const auto follow = [](std::size_t& known, std::size_t a, std::size_t b) {
            known = a == b && a <= known ? known - a : 0;
        };
        follow(oursAsBase_, ours, base);
        follow(theirsAsBase_, theirs, base);
        alike_ = ours == base && theirs == base && ours <= alike_ ? alike_ - ours : 0;
    }

    static std::size_t offsetIn(std::string_view text, const Cursor& cursor) {
        return static_cast<std::size_t>(cursor.pos - text.data());
    }

    // Ours' last line, the version of the final levelset, written after the levels.
    bool copyVersion() {
        if (o_.pos == o_.end)
            return false; // nothing after the levels: the whole reading knows what then
        const std::string_view after(o_.pos, o_.left());
        Cursor::Line line;
        if (o_.nextLine(line) && line.endsCrLf && o_.pos == o_.end) { // the usual end
            keepOrWrite(line, line.text);
            return true;
        }
        // As the whole reading takes it: the last line, up to the lines a kept copy adds
        // after it.
        LineReader rest(after);
        std::string_view version = rest.next();
        while (!rest.atEnd()) {
            const std::string_view line = rest.next();
            if (line == kRecoveryMarker)
                break;
            version = line;
        }
        write(version);
        return true;
    }

    // The bytes ahead alike in all three texts, up to kLookAhead. All three are compared
    // at once: comparing ours with base first and then with theirs would look kLookAhead
    // ahead on every line of a stretch where only theirs changed.
    std::size_t alikeAhead() const {
        const std::size_t size = std::min({kLookAhead, b_.left(), o_.left(), t_.left()});
        constexpr std::size_t kBlock = 256;
        const char *o = o_.pos, *b = b_.pos, *t = t_.pos;
        std::size_t i = 0;
        while (i + kBlock <= size && std::memcmp(o + i, b + i, kBlock) == 0 &&
               std::memcmp(o + i, t + i, kBlock) == 0)
            i += kBlock;
        while (i < size && o[i] == b[i] && o[i] == t[i])
            ++i;
        return i;
    }

    // The next line of each text; false when one of them has none.
    bool nextLines(Cursor::Line (&lines)[3]) {
        if (!b_.nextLine(lines[0]) || !o_.nextLine(lines[1]) || !t_.nextLine(lines[2]))
            return false;
        passed(lines[0].bytes, lines[1].bytes, lines[2].bytes);
        return true;
    }

    // Line k (from 0) of the values or the cells of the levels merged by place.
    bool mergeInteger(Kind kind, int64_t k) {
        Cursor::Line lines[3];
        if (!nextLines(lines))
            return false;
        const std::optional<int32_t> base = parseInt(lines[0].text);
        const std::optional<int32_t> ours = parseInt(lines[1].text);
        const std::optional<int32_t> theirs = parseInt(lines[2].text);
        if (!base || !ours || !theirs)
            return false;
        int32_t merged = *ours;
        if (!mergeItem(*base, merged, *theirs)) {
            Conflict conflict;
            if (kind == Kind::Value) {
                conflict.place = Conflict::Place::Value;
                conflict.level = static_cast<int>(k / kValueCount) + 1;
                conflict.value = static_cast<int>(k % kValueCount) + 1;
            } else {
                const auto index = static_cast<int>(k / columns_);
                conflict.place = Conflict::Place::Cell;
                conflict.level = index / rows_ + 1;
                conflict.row = index % rows_;
                conflict.column = static_cast<int>(k % columns_);
            }
            conflict.base = *base;
            conflict.ours = *ours;
            conflict.theirs = *theirs;
            result_.conflicts.push_back(conflict);
        }
        if (merged == *ours && lines[1].text == decimal(merged).view())
            keepOrWrite(lines[1], lines[1].text);
        else
            writeInteger(merged);
        return true;
    }

    // A value as the editor writes it.
    struct Decimal {
        char digits[16];
        std::size_t size = 0;
        std::string_view view() const { return {digits, size}; }
    };
    static Decimal decimal(int32_t value) {
        Decimal d;
        d.size = static_cast<std::size_t>(
            std::to_chars(d.digits, d.digits + sizeof d.digits, value).ptr - d.digits);
        return d;
    }
    void writeInteger(int32_t value) { write(decimal(value).view()); }

    bool mergeName(int level) {
        Cursor::Line lines[3];
        if (!nextLines(lines))
            return false;
        std::string_view merged = lines[1].text;
        if (!mergeItem(lines[0].text, merged, lines[2].text)) {
            Conflict conflict;
            conflict.place = Conflict::Place::Name;
            conflict.level = level;
            conflict.baseName = lines[0].text;
            conflict.oursName = lines[1].text;
            conflict.theirsName = lines[2].text;
            result_.conflicts.push_back(std::move(conflict));
        }
        if (merged == lines[1].text)
            keepOrWrite(lines[1], merged);
        else
            write(merged);
        return true;
    }

    // Ours' line as it stands when CR LF ends it; otherwise text written anew.
    void keepOrWrite(const Cursor::Line& line, std::string_view text) {
        keepOrWrite(From::Ours, line, text);
    }
    // The same for a line of either side.
    void keepOrWrite(From from, const Cursor::Line& line, std::string_view text) {
        if (line.endsCrLf)
            addPiece(from, static_cast<std::size_t>(line.text.data() - textOf(from).data()),
                     line.bytes);
        else
            write(text);
    }

    // Bytes of ours, taken as they stand.
    void keepAt(std::size_t offset, std::size_t bytes) {
        addPiece(WorkFileTextMerge::Piece::From::Ours, offset, bytes);
    }

    // A line written anew: text, then CR LF.
    void write(std::string_view text) {
        std::string& made = result_.made;
        const std::size_t offset = made.size();
        made += text;
        made += "\r\n";
        addPiece(WorkFileTextMerge::Piece::From::Made, offset, made.size() - offset);
    }

    // The next run of the merged file; it continues the last piece when it follows it.
    void addPiece(WorkFileTextMerge::Piece::From from, std::size_t offset, std::size_t bytes) {
        std::vector<WorkFileTextMerge::Piece>& pieces = result_.pieces;
        if (!pieces.empty() && pieces.back().from == from &&
            pieces.back().offset + pieces.back().size == offset)
            pieces.back().size += bytes;
        else
            pieces.push_back({from, offset, bytes});
        pendingBytes_ += bytes;
        handOver(false);
    }

    // The pieces so far and the lines they made go to the sink, once there are enough of
    // them or, last, whatever is left.
    void handOver(bool last) {
        if (!sink_ || result_.pieces.empty() || (!last && pendingBytes_ < partBytes_))
            return;
        WorkFileTextMerge part;
        part.pieces = std::move(result_.pieces);
        part.made = std::move(result_.made);
        result_.pieces.clear();
        result_.made.clear();
        pendingBytes_ = 0;
        sink_(std::move(part));
    }

    const MergedPartSink& sink_;
    const std::size_t partBytes_;
    std::size_t pendingBytes_ = 0; // in the pieces not handed over yet
    std::string_view oursText_, theirsText_;
    Cursor b_, o_, t_;
    int columns_ = 0, rows_ = 0;
    int baseLevels_ = 0, oursLevels_ = 0, theirsLevels_ = 0;
    int levels_ = 0;       // merged by place: 1..levels_
    int mergedLevels_ = 0; // the result's level count
    // Bytes ahead known alike: in all three texts, in ours and base, in theirs and base.
    std::size_t alike_ = 0, oursAsBase_ = 0, theirsAsBase_ = 0;
    WorkFileTextMerge result_;
};

} // namespace

std::optional<WorkFileTextMerge> mergeWorkFileTexts(std::string_view base, std::string_view ours,
                                                    std::string_view theirs,
                                                    const MergedPartSink& sink,
                                                    std::size_t partBytes) {
    return TextMerger(base, ours, theirs, sink, partBytes).run();
}

void mergedHeaderLines(std::span<std::string> headerLines, int oursLevels, int mergedLevels) {
    if (mergedLevels == oursLevels)
        return;
    headerLines[15] = std::to_string(mergedLevels);
    const std::optional<int32_t> current = parseInt(headerLines[14]);
    if (current && *current > mergedLevels)
        headerLines[14] = std::to_string(mergedLevels);
}

} // namespace brakkel
