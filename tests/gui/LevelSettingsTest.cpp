/*
 * Drives the editor form through its controls and checks what reaches the level store, and in the
 * other direction what the form shows of stored values. Most tests follow one path: move a control
 * or set an edit's text, then read back the edits, the labels and the store. Tests of showing go
 * the other way, writing to the store directly and then clicking the level arrows. A recurring
 * rule is that showing a level must store nothing, which is checked by comparing snapshots taken
 * before and after. Stored values are numbered from 1 to 12 and pack several settings into decimal
 * digits, so the expected numbers are codes rather than plain quantities.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <functional>

using namespace brakkel;

namespace {

using Values = std::array<int32_t, 12>;

// The store numbers a level's values from 1 while the array starts at 0, so value k lands in
// element k - 1. The same shift applies wherever kDefaults is indexed.
Values valuesOf(const LevelStore& store, int level) {
    Values values{};
    for (int k = 1; k <= 12; ++k)
        values[k - 1] = store.extraValue(level, k);
    return values;
}

// Writes through the reference that extraValue returns and so goes past the form. The controls
// keep their old state until the level is shown, which lets a test prepare a level and then watch
// it being displayed.
void setValues(LevelStore& store, int level, const Values& values) {
    for (int k = 1; k <= 12; ++k)
        store.extraValue(level, k) = values[k - 1];
}

// Collects the raw texts instead of parsed numbers, because "0712" and "712" are the same number
// but different displays.
QStringList editTexts(TForm2& form) {
    QStringList texts;
    for (int k = 1; k <= 12; ++k)
        texts << form.valueEdit(k)->text();
    return texts;
}

// QString::number never pads, so these are the texts expected when a level has been shown from the
// store, not the padded texts that a moved speed slider writes.
QStringList textsOf(const Values& values) {
    QStringList texts;
    for (int32_t v : values)
        texts << QString::number(v);
    return texts;
}

// The start-up values of a level, with value k at index k - 1. For example 12000, value 3, reads
// as steals on (1), '?' off (2) and view 8 (000).
const Values kDefaults = {2016, 1008, 12000, 3008, 1524, 712, 0, 507, 2410, 1000, 1301, 1001};

} // namespace

class LevelSettingsTest : public EditorTest {
protected:
    // Everything a level switch must leave alone.
    struct Snapshot {
        // decltype makes the snapshot follow the store's own types. It covers the values and names
        // of the whole store, so a stray write to a level that is not shown is noticed too. Cells
        // are not part of it.
        decltype(LevelStore::extraValues) values;
        decltype(LevelStore::levelNames) names;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() { return {store().extraValues, store().levelNames}; }

    // Places the counter one below the target and lets a real click do the last step, so the
    // form's own switching code runs. A failed ASSERT_EQ leaves only this helper, and the calling
    // test goes on. The way back to level 1 is done with a Prev click in the tests.
    void goToLevel(int level) {
        f2().UpDown6->setPosition(level - 1);
        f2().UpDown6->click(UpDown::Button::Next);
        ASSERT_EQ(f2().CurrentLevel(), level);
    }
    // The settings controls as the start-up values show them (music 0 shows as 1).
    void expectDefaultSettingsShown() {
        // Each expectation is the decoded form of an entry in kDefaults: 12000 gives the two boxes
        // and view 8, the pair 1524 and 712 gives speed 2, 1001 gives stone set 1, 1000 gives no
        // donuts and 1301 gives preview on.
        EXPECT_TRUE(f2().CheckBox22->isChecked());
        EXPECT_FALSE(f2().CheckBox23->isChecked());
        EXPECT_EQ(f2().TrackBar2->value(), 8);
        EXPECT_EQ(f2().TrackBar1->value(), 2);
        EXPECT_EQ(f2().TrackBar3->value(), 1);
        EXPECT_EQ(f2().TrackBar4->value(), 1);
        EXPECT_EQ(f2().TrackBar5->value(), 0);
        EXPECT_TRUE(f2().CheckBox25->isChecked());
    }
};

// Runs one table against a single form, so the rows build on each other and their order matters. A
// row with an empty action checks the second value written by the move in the row above: one speed
// step writes values 5 and 6 together.
TEST_F(LevelSettingsTest, EachSettingsControlWritesItsCodeAndTheNumberIsStored) {
    struct Case {
        const char* what;
        std::function<void(TForm2&)> act;
        int k;
        const char* text;
        int32_t stored;
    };
    // Rows are ordered so that each action is a real change from the state before it. Speed starts
    // at 2, so speed 1 comes first, and donuts start at 0, so 0 comes last. The text can keep a
    // leading zero that the stored number loses: speed 1 writes "0612" and stores 612.
    const Case cases[] = {
        {"speed 1", [](TForm2& f) { f.TrackBar1->setValue(1); }, 5, "1224", 1224},
        {"speed 1", [](TForm2&) {}, 6, "0612", 612},
        {"speed 2", [](TForm2& f) { f.TrackBar1->setValue(2); }, 5, "1524", 1524},
        {"speed 2", [](TForm2&) {}, 6, "0712", 712},
        {"speed 3", [](TForm2& f) { f.TrackBar1->setValue(3); }, 5, "2024", 2024},
        {"speed 3", [](TForm2&) {}, 6, "1012", 1012},
        {"speed 4", [](TForm2& f) { f.TrackBar1->setValue(4); }, 5, "2424", 2424},
        {"speed 4", [](TForm2&) {}, 6, "1212", 1212},
        {"donuts 9", [](TForm2& f) { f.TrackBar5->setValue(9); }, 10, "1009", 1009},
        {"donuts 10", [](TForm2& f) { f.TrackBar5->setValue(10); }, 10, "1010", 1010},
        {"donuts 35", [](TForm2& f) { f.TrackBar5->setValue(35); }, 10, "1035", 1035},
        {"donuts 0", [](TForm2& f) { f.TrackBar5->setValue(0); }, 10, "1000", 1000},
        {"stone set 10", [](TForm2& f) { f.TrackBar4->setValue(10); }, 12, "10001", 10001},
        {"stone set 3", [](TForm2& f) { f.TrackBar4->setValue(3); }, 12, "3001", 3001},
        {"music 7", [](TForm2& f) { f.TrackBar3->setValue(7); }, 7, "7", 7},
        {"music 10", [](TForm2& f) { f.TrackBar3->setValue(10); }, 7, "10", 10},
        {"no preview", [](TForm2& f) { f.CheckBox25->setChecked(false); }, 11, "1302", 1302},
        {"preview", [](TForm2& f) { f.CheckBox25->setChecked(true); }, 11, "1301", 1301},
        {"steals off, view 3, show '?'",
         [](TForm2& f) {
             // Three controls feed the one value 3. Steals off gives 2, '?' on gives 1 and the
             // view digit is repeated three times, so view 3 yields 21333.
             f.CheckBox22->setChecked(false);
             f.TrackBar2->setValue(3);
             f.CheckBox23->setChecked(true);
         },
         3, "21333", 21333},
        {"view 1", [](TForm2& f) { f.TrackBar2->setValue(1); }, 3, "21111", 21111},
        {"steals on, view 7",
         [](TForm2& f) {
             f.CheckBox22->setChecked(true);
             f.TrackBar2->setValue(7);
         },
         3, "11777", 11777},
        {"'?' off, view 8",
         [](TForm2& f) {
             // View 8 is written as 000 and not 888, which brings the value back to the start-up
             // code 12000.
             f.CheckBox23->setChecked(false);
             f.TrackBar2->setValue(8);
         },
         3, "12000", 12000},
    };
    for (const Case& c : cases) {
        c.act(f2());
        EXPECT_EQ(f2().valueEdit(c.k)->text(), c.text) << c.what;
        EXPECT_EQ(store().extraValue(1, c.k), c.stored) << c.what;
        // With the all-levels box left alone, a change belongs to the current level, so level 2
        // must still hold its start-up value.
        EXPECT_EQ(store().extraValue(2, c.k), kDefaults[c.k - 1]) << c.what << ": other level";
    }
    // The last donut row set the slider to 0, and the label must have followed it down again.
    EXPECT_EQ(f2().Label26->text(), "Random donuts: 0");
    f2().TrackBar5->setValue(17);
    EXPECT_EQ(f2().Label26->text(), "Random donuts: 17");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(LevelSettingsTest, DrawGridSwitchesBetweenSmallGridAndNoGrid) {
    f2().CheckBox24->setChecked(false);
    EXPECT_TRUE(f2().RadioButton1->isChecked());
    EXPECT_FALSE(f2().RadioButton2->isChecked());
    // The box is off after the first step, so switching it on is a real change whatever state it
    // started in.
    f2().CheckBox24->setChecked(true);
    EXPECT_TRUE(f2().RadioButton2->isChecked());
    EXPECT_FALSE(f2().RadioButton1->isChecked());
}

TEST_F(LevelSettingsTest, NameLengthTrackBarLabelsItsPosition) {
    f2().tbDustSpeed->setValue(37);
    EXPECT_EQ(f2().Label14->text(), "Anzahl der Zeichen (nur für finales Levelset): 37");
    // The label has to be resized along with its text, or a longer text would be cut off at the
    // old width.
    EXPECT_EQ(f2().Label14->width(), f2().Label14->sizeHint().width());
}

TEST_F(LevelSettingsTest, LevelSwitchShowsTheTargetLevelAndStoresNothing) {
    // These values differ from the start-up values in every settings control: steals off, '?' on
    // and view 3 from 21333, speed 3 from 2024, music 5, 17 donuts from 1017, no preview from 1302
    // and stone set 10 from 10001.
    setValues(store(), 2, {1, 2, 21333, 4, 2024, 1012, 5, 8, 9, 1017, 1302, 10001});
    store().levelName(2) = "Second";
    store().levelName(1) = "First";
    // Undo and the check report belong to the level being left. Both are filled here so that the
    // switch has something to clear.
    f2().Rckgngig1->setEnabled(true);
    f2().Memo2->setPlainText("Level 1: ok");
    const Snapshot before = snapshot();

    f2().UpDown6->click(UpDown::Button::Next);

    EXPECT_EQ(f2().Label17->text(), "Level No: 2");
    EXPECT_EQ(editTexts(f2()), textsOf(valuesOf(store(), 2)));
    EXPECT_EQ(f2().Edit26->text(), "Second");
    EXPECT_FALSE(f2().CheckBox22->isChecked());
    EXPECT_TRUE(f2().CheckBox23->isChecked());
    EXPECT_EQ(f2().TrackBar2->value(), 3);
    EXPECT_EQ(f2().TrackBar1->value(), 3);
    EXPECT_EQ(f2().TrackBar3->value(), 5);
    EXPECT_EQ(f2().TrackBar4->value(), 10);
    EXPECT_EQ(f2().TrackBar5->value(), 17);
    EXPECT_EQ(f2().Label26->text(), "Random donuts: 17");
    EXPECT_FALSE(f2().CheckBox25->isChecked());
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    EXPECT_TRUE(f2().Memo2->toPlainText().isEmpty());
    EXPECT_TRUE(form1->DXTimer1->isEnabled());
    // Showing a level sets the same edits and sliders a user would move, so their change handlers
    // must not write back while it runs.
    EXPECT_TRUE(before == snapshot());

    // Back to the defaults: music 0 shows as 1, and 12000 is left stored.
    f2().UpDown6->click(UpDown::Button::Prev);
    EXPECT_EQ(f2().Label17->text(), "Level No: 1");
    EXPECT_EQ(f2().Edit26->text(), "First");
    EXPECT_EQ(f2().valueEdit(6)->text(), "712");
    expectDefaultSettingsShown();
    EXPECT_TRUE(before == snapshot());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(LevelSettingsTest, LevelShownAgainDropsTheLeadingZeroOfTheSpeedCode) {
    f2().TrackBar1->setValue(1);
    EXPECT_EQ(f2().valueEdit(6)->text(), "0612");
    goToLevel(2);
    f2().UpDown6->click(UpDown::Button::Prev);
    // The first display came from the slider's code, this one from the stored number 612, which
    // has no padding. The speed must still be recognised from it.
    EXPECT_EQ(f2().valueEdit(6)->text(), "612");
    EXPECT_EQ(f2().TrackBar1->value(), 1);
}

TEST_F(LevelSettingsTest, ValueWithoutSpeedCodeLeavesTheTrackBarAndTheValue) {
    f2().TrackBar1->setValue(4);
    // 1000 is none of the four speed codes 1224, 1524, 2024 and 2424, so there is no slider
    // position to show. The slider keeps the 4 set on level 1, and that stale position must not be
    // written into level 2.
    store().extraValue(2, 5) = 1000;
    goToLevel(2);
    EXPECT_EQ(f2().TrackBar1->value(), 4);
    EXPECT_EQ(f2().valueEdit(5)->text(), "1000");
    EXPECT_EQ(store().extraValue(2, 5), 1000);
    EXPECT_EQ(store().extraValue(2, 6), 712);
    // Moving the track bar writes the pair again.
    f2().TrackBar1->setValue(3);
    EXPECT_EQ(store().extraValue(2, 5), 2024);
    EXPECT_EQ(store().extraValue(2, 6), 1012);
}

TEST_F(LevelSettingsTest, SwitchingWithAllLevelsCheckedStoresNothing) {
    setValues(store(), 2, {1, 2, 21333, 4, 2024, 1012, 5, 8, 9, 1017, 1302, 10001});
    // With this box checked, one write reaches every level from the current one on, so a stray
    // store during a switch would spread far beyond the two levels visited.
    f2().CheckBox20->setChecked(true);
    const Snapshot before = snapshot();
    f2().UpDown6->click(UpDown::Button::Next);
    f2().UpDown6->click(UpDown::Button::Prev);
    EXPECT_TRUE(before == snapshot());
    EXPECT_TRUE(f2().CheckBox20->isChecked());
}

TEST_F(LevelSettingsTest, WithAllLevelsCheckedAValueGoesToEveryLevelFromTheCurrentOne) {
    goToLevel(3);
    f2().CheckBox20->setChecked(true);
    f2().valueEdit(7)->setText("5");
    // The copying runs upward from the current level; levels 1 and 2 lie below it and keep their
    // start-up 0.
    EXPECT_EQ(store().extraValue(1, 7), 0);
    EXPECT_EQ(store().extraValue(2, 7), 0);
    for (int level = 3; level <= 500; ++level)
        ASSERT_EQ(store().extraValue(level, 7), 5) << level;
    // Only value 7 moved.
    EXPECT_EQ(store().extraValue(500, 5), 0);
    EXPECT_EQ(store().extraValue(3, 5), 1524);
}

// Every text is tried with the all-levels box checked, so a value stored in spite of the error
// would show up across the store. 2147483648 is one above the largest 32-bit integer, and "5 "
// shows that a trailing blank is refused although leading blanks are accepted.
TEST_F(LevelSettingsTest, TextThatIsNoIntegerIsReportedAndStoresNothing) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"abc", "'abc' ist kein gültiger Integerwert."},
        {"", "'' ist kein gültiger Integerwert."},
        {"1.5", "'1.5' ist kein gültiger Integerwert."},
        {"5 ", "'5 ' ist kein gültiger Integerwert."},
        {"2147483648", "'2147483648' ist kein gültiger Integerwert."},
        {"-", "'-' ist kein gültiger Integerwert."},
    };
    f2().CheckBox20->setChecked(true);
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        f2().valueEdit(7)->setText(QString::fromUtf8(c.text));
        ASSERT_FALSE(dialogs.errors().isEmpty()) << c.text;
        EXPECT_EQ(dialogs.errors().last(), QString::fromUtf8(c.error));
        EXPECT_TRUE(before == snapshot()) << c.text;
    }
    // Exactly one error per text, with no repeated reports from the many levels that the value
    // would have gone to.
    EXPECT_EQ(dialogs.errors().size(), std::size(cases));
    // Leading blanks and a sign are part of the integer syntax.
    f2().valueEdit(7)->setText("  -42");
    EXPECT_EQ(store().extraValue(1, 7), -42);
    EXPECT_EQ(dialogs.errors().size(), std::size(cases));
}

// Values 10 and 12 are taken apart as text, so a number too short for its code leaves a piece that
// cannot be parsed. The test fixes what is already on screen at that moment and what stays as it
// was.
TEST_F(LevelSettingsTest, ShowingAValueThatIsNoCodeFailsAndKeepsTheEarlierSteps) {
    struct Case {
        const char* what;
        Values level2;
        const char* error;
        bool stoneSetShown; // step 8 ran before the failure
    } cases[] = {
        {"value 10 is 0",
         {1, 2, 21333, 4, 2024, 1012, 6, 8, 9, 0, 1302, 4001},
         "'' ist kein gültiger Integerwert.",
         true},
        {"value 12 is negative",
         {1, 2, 21333, 4, 2024, 1012, 6, 8, 9, 1020, 1302, -1},
         "'-' ist kein gültiger Integerwert.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second pass starts on level 2, where the first one ended, so the form is brought
        // back to level 1 before its sliders are moved.
        f2().UpDown6->setPosition(1);
        f2().UpDown6->click(UpDown::Button::Prev);
        // The positions 12 and 7 occur in neither case's level 2, so a slider that the failed show
        // never reached can be told from one that was set.
        f2().TrackBar5->setValue(12);
        f2().TrackBar4->setValue(7);
        setValues(store(), 2, c.level2);
        const Snapshot before = snapshot();
        dialogs.shown.clear();

        f2().UpDown6->click(UpDown::Button::Next);

        EXPECT_EQ(dialogs.errors(), QStringList{c.error});
        EXPECT_EQ(f2().Label17->text(), "Level No: 2");
        // All twelve texts must be there in spite of the failure, so filling the edits cannot wait
        // for the settings to be decoded.
        EXPECT_EQ(editTexts(f2()), textsOf(c.level2));
        EXPECT_FALSE(f2().CheckBox25->isChecked());
        EXPECT_EQ(f2().TrackBar1->value(), 3);
        EXPECT_FALSE(f2().CheckBox22->isChecked());
        EXPECT_TRUE(f2().CheckBox23->isChecked());
        EXPECT_EQ(f2().TrackBar2->value(), 3);
        EXPECT_EQ(f2().TrackBar3->value(), 6);
        EXPECT_EQ(f2().TrackBar4->value(), c.stoneSetShown ? 4 : 7);
        // The second case holds a valid 1020 in value 10, yet the slider stays at 12. That pins
        // the order: the stone set is shown before the donuts, and its failure ends the sequence.
        EXPECT_EQ(f2().TrackBar5->value(), 12);
        EXPECT_TRUE(form1->DXTimer1->isEnabled());
        EXPECT_TRUE(before == snapshot());

        // The failed show left the controls live again: the next move stores its code.
        f2().TrackBar5->setValue(3);
        EXPECT_EQ(store().extraValue(2, 10), 1003);
    }
}

TEST_F(LevelSettingsTest, LoweringTheLevelCountBelowTheCurrentLevelShowsTheNewLastLevel) {
    // Level 5's settings differ from level 3's defaults in every control.
    setValues(store(), 5, {1, 2, 21333, 4, 2024, 1012, 5, 8, 9, 1017, 1302, 10001});
    goToLevel(5);
    store().levelName(3) = "Third";
    // Written past the form while level 5 is shown, so the name edit still holds the older text.
    // If lowering the count stored that edit's text, "Fifth" would be lost.
    store().levelName(5) = "Fifth";
    store().extraValue(3, 1) = 777;
    f2().Memo2->setPlainText("Level 5: ok");
    f2().Rckgngig1->setEnabled(true);
    // Position 4 and one click down give a count of 3, which is below the current level 5 and
    // forces the form to move to another level.
    f2().UpDown7->setPosition(4);
    f2().UpDown7->click(UpDown::Button::Prev);

    EXPECT_EQ(f2().MaxLevels(), 3);
    EXPECT_EQ(f2().CurrentLevel(), 3);
    EXPECT_EQ(f2().UpDown6->maximum(), 3);
    EXPECT_EQ(f2().Label17->text(), "Level No: 3");
    EXPECT_EQ(f2().Label18->text(), "Max: 3");
    EXPECT_EQ(f2().Edit26->text(), "Third");
    EXPECT_EQ(f2().valueEdit(1)->text(), "777");
    // The field stacks the levels on top of each other at 24 rows each, so its height follows the
    // count. Names and values of the dropped levels stay in the store.
    EXPECT_EQ(store().levelField.height(), 3 * 24);
    EXPECT_EQ(store().levelName(5), "Fifth");
    EXPECT_EQ(store().levelName(3), "Third");
    EXPECT_TRUE(f2().UpDown6->isEnabled());
    EXPECT_TRUE(form1->DXTimer1->isEnabled());
    // Shown like a level switch: the settings controls, the check report and undo.
    expectDefaultSettingsShown();
    EXPECT_TRUE(f2().Memo2->toPlainText().isEmpty());
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    // A later change builds level 3's code from level 3's own states.
    f2().CheckBox23->setChecked(true);
    EXPECT_EQ(store().extraValue(3, 3), 11000);
    EXPECT_EQ(store().extraValue(5, 3), 21333);
    // The last level is reachable and the arrow stops there.
    f2().UpDown6->click(UpDown::Button::Next);
    EXPECT_EQ(f2().CurrentLevel(), 3);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(LevelSettingsTest, LevelCountOfOneDisablesTheLevelNumber) {
    f2().UpDown7->setPosition(2);
    f2().UpDown7->click(UpDown::Button::Prev);
    EXPECT_EQ(f2().MaxLevels(), 1);
    EXPECT_FALSE(f2().UpDown6->isEnabled());
    EXPECT_EQ(f2().Label18->text(), "Max: 1");
    // Going back to two levels must enable the arrows again, not just raise their maximum.
    f2().UpDown7->click(UpDown::Button::Next);
    EXPECT_TRUE(f2().UpDown6->isEnabled());
    EXPECT_EQ(f2().UpDown6->maximum(), 2);
}

TEST_F(LevelSettingsTest, AnyLevelCountChangeEmptiesTheCellsAndKeepsNamesAndValues) {
    // Next tests a growing count and Prev a shrinking one. The second pass has to plant everything
    // again, because the first has emptied the cells and disabled the menu items.
    for (UpDown::Button button : {UpDown::Button::Next, UpDown::Button::Prev}) {
        store().cell(1, 0, 0) = 304;
        // Column 29 and row 23 are the last cell of a level of 30 by 24, so together with cell 0,
        // 0 of level 1 both ends of the filled area are covered.
        store().cell(50, 29, 23) = 1008;
        store().levelName(7) = "Seven";
        store().extraValue(7, 2) = 99;
        store().copiedValues[0] = "2016";
        f2().Rckgngig1->setEnabled(true);
        for (QAction* item :
             {f2().Leveleinfgen1, f2().Levelmischen1, f2().MitallenLevelnmischen1, f2().Level1})
            item->setEnabled(true);
        const Snapshot before = snapshot();

        f2().UpDown7->click(button);

        const int levels = f2().MaxLevels();
        EXPECT_EQ(store().levelField.height(), levels * 24);
        EXPECT_EQ(store().levelField.columns(), 30);
        EXPECT_TRUE(std::all_of(store().levelField.raw().begin(), store().levelField.raw().end(),
                                [](int32_t v) { return v == 0; }));
        EXPECT_TRUE(before == snapshot());
        EXPECT_EQ(store().copiedValues[0], "2016");
        EXPECT_FALSE(f2().Rckgngig1->isEnabled());
        for (QAction* item :
             {f2().Leveleinfgen1, f2().Levelmischen1, f2().MitallenLevelnmischen1, f2().Level1})
            EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
        EXPECT_EQ(f2().UpDown6->maximum(), levels);
        EXPECT_EQ(f2().Label18->text(), QStringLiteral("Max: %1").arg(levels));
    }
}

TEST_F(LevelSettingsTest, NameLongerThanTwentyCharactersTurnsTheEditRed) {
    const QColor normal = f2().Edit26->palette().color(QPalette::Base);
    // Guards the comparisons below: if the normal colour were already red, the test could not tell
    // the two states apart.
    ASSERT_NE(normal, QColor(255, 0, 0));
    f2().Edit26->setText(QString(21, QLatin1Char('n')));
    EXPECT_EQ(f2().Edit26->palette().color(QPalette::Base), QColor(255, 0, 0));
    // The colour is only a warning. The name is stored at its full 21 characters and not cut to
    // 20.
    EXPECT_EQ(store().levelName(1), std::string(21, 'n'));
    f2().Edit26->setText(QString(20, QLatin1Char('n')));
    EXPECT_EQ(f2().Edit26->palette().color(QPalette::Base), normal);
    EXPECT_EQ(store().levelName(1), std::string(20, 'n'));

    // A long name shown from another level colours the edit too, and is not re-stored.
    store().levelName(2) = std::string(25, 'x');
    goToLevel(2);
    EXPECT_EQ(f2().Edit26->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(store().levelName(1), std::string(20, 'n'));
}

TEST_F(LevelSettingsTest, NameEditDropsLineBreaksAndTheEndOfFileByte) {
    QLineEdit* edit = f2().Edit26;
    edit->setText("Hello");
    edit->setCursorPosition(2);
    // The paste goes in after "He". Of its five characters only x and y survive, so the cursor
    // must end at 2 + 2 = 4 and not be moved by the dropped ones.
    QApplication::clipboard()->setText(QStringLiteral("x\r\ny\x1a"));
    edit->paste();
    EXPECT_EQ(edit->text(), "Hexyllo");
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_EQ(store().levelName(1), "Hexyllo");

    // Text set by code (a loaded level) goes through the same filter.
    edit->setText(QStringLiteral("Cave\nof\rwoe\x1a"));
    EXPECT_EQ(edit->text(), "Caveofwoe");
    EXPECT_EQ(store().levelName(1), "Caveofwoe");

    // Ordinary characters of the code page pass untouched.
    edit->setText(QStringLiteral("Höhle – 2"));
    // Names are stored with one byte per character. F6 is ö and 96 is the en dash in Windows-1252;
    // Latin-1 has no en dash. In the literal, the h and the blank end the hex escapes, since a
    // following hex digit would be read as part of them.
    EXPECT_EQ(store().levelName(1), "H\xF6hle \x96 2");
}

TEST_F(LevelSettingsTest, VersionEditReStoresTheShownName) {
    f2().Edit26->setText("Mine");
    store().levelName(1) = "changed elsewhere";
    // Changing the version edit writes the text of the name edit to the current level once more,
    // so a name put into the store behind the form's back is overwritten.
    f2().Edit28->setText("103");
    EXPECT_EQ(store().levelName(1), "Mine");
}

TEST_F(LevelSettingsTest, ArrowPastTheLastLevelChangesNothing) {
    goToLevel(50);
    f2().Rckgngig1->setEnabled(true); // an undo step of level 50
    f2().Memo2->setPlainText("report");
    // The counter is already at its maximum, so this click is no level switch. Clearing undo and
    // the report here would cost the user the undo step of a level that is still shown.
    f2().UpDown6->click(UpDown::Button::Next);
    EXPECT_EQ(f2().CurrentLevel(), 50);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
    EXPECT_EQ(f2().Memo2->toPlainText(), "report");
    // One step back is a real switch again.
    f2().UpDown6->click(UpDown::Button::Prev);
    EXPECT_EQ(f2().Label17->text(), "Level No: 49");
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
}

// The keys a designer tries in order to change the level reach a control that changes nothing:
// at start and after a level switch, whatever had the focus before.
TEST_F(LevelSettingsTest, KeysAtStartAndAfterALevelSwitchChangeNoValue) {
    showBothWindows(*form1, f2());
    f2().activateWindow();
    // Keyboard focus exists only in an active window, so the keys may be sent only after the
    // window system has activated it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2.get()));
    const auto pressKeys = [this] {
        QWidget* focused = QApplication::focusWidget();
        // A failed assertion leaves just the lambda, which keeps keyClick from being called with a
        // null widget.
        ASSERT_NE(focused, nullptr);
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp,
                            Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Space, Qt::Key_X})
            QTest::keyClick(focused, key);
    };
    // The name is compared along with the values, because the X and blank keys would alter the
    // name edit if it had the focus, while the arrow, page, Home and End keys would move a slider.
    const auto level = [this](int n) {
        std::vector<int32_t> values;
        for (int k = 1; k <= kValueCount; ++k)
            values.push_back(store().extraValue(n, k));
        return std::pair{values, store().levelName(n)};
    };
    const auto first = level(1);
    pressKeys();
    EXPECT_EQ(level(1), first);
    EXPECT_EQ(QApplication::focusWidget(), f2().Memo2);

    // With a slider focused, the level arrows move the keys' target back to rest.
    f2().TrackBar4->setFocus();
    f2().UpDown6->click(UpDown::Button::Next);
    ASSERT_EQ(f2().CurrentLevel(), 2);
    const auto second = level(2);
    pressKeys();
    EXPECT_EQ(level(2), second);
}

TEST_F(LevelSettingsTest, AFocusedSliderShowsItsFocus) {
    showBothWindows(*form1, f2());
    f2().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2.get()));
    // Taken before the slider gets the focus, as the reference for both comparisons.
    const QImage resting = f2().TrackBar4->grab().toImage();
    f2().TrackBar4->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(f2().TrackBar4->hasFocus());
    EXPECT_NE(f2().TrackBar4->grab().toImage(), resting);
    f2().TrackBar4->clearFocus();
    // Without the focus the picture must match the first one again, which shows that the
    // difference came from the focus and not from some other repaint.
    EXPECT_EQ(f2().TrackBar4->grab().toImage(), resting);
}
