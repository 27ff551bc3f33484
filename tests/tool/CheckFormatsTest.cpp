#include "ToolFixture.h"

#include <cstdlib>
#include <regex>

using namespace brakkel;

namespace tooltest {
namespace {

// Level 1 meets every rule; level 2 has 11 goals and 2 Nubo cells; level 3 has 24 opponents,
// more than the 20 cells a rule lists. The file's name holds what annotations must escape.
class CheckFormatsTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        for (int level = 1; level <= 3; ++level)
            makeValid(level);
        // Level 2: ten more goals (row 2 and two of row 3) and a second Nubo.
        for (int column = 0; column < kColumns; ++column)
            store->cell(2, column, 2) = kGoal;
        store->cell(2, 0, 3) = kGoal + 4; // in front of a ladder
        store->cell(2, 1, 3) = kGoal;
        store->cell(2, 7, 4) = kNubo;
        // Level 3: rows 1 to 3 full of opponents, but for the "?" place.
        for (int row = 1; row <= 3; ++row)
            for (int column = 0; column < kColumns; ++column)
                if (!(row == 1 && column == 5))
                    store->cell(3, column, row) = kOpponent + store->cell(3, column, row) % 100;
        store->levelName(1) = "Erste H\xF6hle";
        store->levelName(2) = "Elf Tore";
        store->levelName(3) = "Say \"hi\" <&>\x01";
        work = saveWork("lv:1,2%.LED", 1);
    }

    // The output with the test's folder written as DIR.
    std::string checkOutput(std::vector<std::string> options, int status) {
        std::vector<std::string> args{"check", work.string(), "--all"};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_EQ(r.err, "");
        std::string out = r.out;
        const std::string folder = dir.string();
        for (std::size_t at; (at = out.find(folder)) != std::string::npos;)
            out.replace(at, folder.size(), "DIR");
        return out;
    }

    // Compares with the checked-in expectation; BRAKKEL_UPDATE_GOLDEN=1 writes it instead.
    static void expectGolden(const std::string& out, const std::string& name) {
        const fs::path golden = fs::path(BRAKKEL_TOOL_GOLDEN) / name;
        if (const char* update = std::getenv("BRAKKEL_UPDATE_GOLDEN"); update && *update == '1')
            writeBytes(golden, out);
        EXPECT_EQ(out, readBytes(golden)) << name;
    }

    fs::path work;
};

TEST_F(CheckFormatsTest, WhereListsTheCellsUnderEachRuleThatCountsItems) {
    const ToolRun r = run({"check", work.string(), "--levels", "2", "--where"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Level 2:\n"
                     "The following errors occured:\n"
                     " - No more than 10 goals!\n"
                     "   column 1, row 0\n"
                     "   column 0, row 2\n"
                     "   column 1, row 2\n"
                     "   column 2, row 2\n"
                     "   column 3, row 2\n"
                     "   column 4, row 2\n"
                     "   column 5, row 2\n"
                     "   column 6, row 2\n"
                     "   column 7, row 2\n"
                     "   column 0, row 3\n"
                     "   column 1, row 3\n"
                     " - You need exactly one Nubo!\n"
                     "   column 4, row 4\n"
                     "   column 7, row 4\n"
                     "\n" +
                         work.string() + ": 1 of levels 1..2 fail: 2\n");

    // Without --where the text is the one it always was; the cells of level 3 stop at 20.
    expectGolden(checkOutput({}, 1), "check.txt");
    expectGolden(checkOutput({"--format", "text"}, 1), "check.txt");
    const std::string where = checkOutput({"--where"}, 1);
    expectGolden(where, "check-where.txt");
    EXPECT_NE(where.find("   column 2, row 3\n   column 3, row 3\n   \xE2\x80\xA6\n"),
              std::string::npos);
}

TEST_F(CheckFormatsTest, JsonAndJunitCarryEveryLevelAndTheCells) {
    const std::string json = checkOutput({"--format", "json"}, 1);
    expectGolden(json, "check.json");
    // Every one of the 24 opponents, with no "…" among them.
    EXPECT_NE(json.find("{\"column\": 7, \"row\": 3}]"), std::string::npos);
    EXPECT_EQ(json.find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_NE(json.find("\"name\": \"Say \\\"hi\\\" <&>\\\\x01\""), std::string::npos);

    const std::string junit = checkOutput({"--format", "junit"}, 1);
    expectGolden(junit, "check.junit.xml");
    EXPECT_NE(junit.find("<testcase classname=\"DIR/lv:1,2%.LED\" name=\"level 1\"/>"),
              std::string::npos);

    // A passing run: exit status 0 and no failure anywhere.
    const ToolRun ok = run({"check", work.string(), "--levels", "1", "--format", "junit"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out.find("<failure"), std::string::npos);
    EXPECT_NE(ok.out.find("tests=\"1\" failures=\"0\""), std::string::npos);
}

// The properties of a workflow command end at ':' and ',' and its message at the line's end:
// the runner reads them back only when '%', CR and LF (and in properties ':' and ',') are
// written as %25, %0D, %0A, %3A and %2C.
std::string unescapeAnnotation(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            const char c = code == "25"   ? '%'
                           : code == "0D" ? '\r'
                           : code == "0A" ? '\n'
                           : code == "3A" ? ':'
                           : code == "2C" ? ','
                                          : '\0';
            EXPECT_NE(c, '\0') << "unknown escape in " << text;
            out += c;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(CheckFormatsTest, GithubAnnotationsNameTheLevelAndTheCells) {
    const std::string out = checkOutput({"--format", "github"}, 1);
    expectGolden(out, "check.github");

    const std::regex annotation("::error file=([^:,]*),title=([^:,]*)::(.*)");
    std::vector<std::string> titles, messages;
    const std::vector<std::string> lines = linesOf(out);
    for (const std::string& line : lines) {
        if (!line.starts_with("::"))
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, annotation)) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "a raw CR ends the message early";
        EXPECT_EQ(unescapeAnnotation(m[1].str()), "DIR/lv:1,2%.LED");
        titles.push_back(unescapeAnnotation(m[2].str()));
        messages.push_back(unescapeAnnotation(m[3].str()));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"level 2", "level 2", "level 3"}));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "You need exactly one Nubo! Cells: column 4, row 4; column 7, row 4");
    EXPECT_TRUE(messages[2].starts_with("No more than 15 opponents! Cells: column 3, row 0; "
                                        "column 0, row 1;"))
        << messages[2];
    EXPECT_TRUE(messages[2].ends_with("; column 3, row 3; \xE2\x80\xA6")) << messages[2];
    // The last line is the plain closing line, not an annotation.
    EXPECT_EQ(lines.back(), "DIR/lv:1,2%.LED: 2 of levels 1..3 fail: 2, 3");
}

TEST_F(CheckFormatsTest, AnUnknownFormatIsAUsageError) {
    const ToolRun r = run({"check", work.string(), "--format", "xml"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--format"), std::string::npos) << r.err;
}

} // namespace
} // namespace tooltest
