// "Check this level" and the commands that write the final levelset the game loads.
#include "app/Unit1.h"
#include "editor/Unit2.h"

#include "editor/CheckWatch.h"
#include "final/FinalLevelset.h"
#include "final/LevelCheck.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

using namespace brakkel;

namespace {

void showMessage(UserDialogs& dialogs, const FinalLevelsetMessage& message) {
    dialogs.message(QString::fromStdString(message.text), QString::fromStdString(message.caption),
                    message.icon == FinalLevelsetMessage::Icon::Information
                        ? MessageIcon::Information
                        : MessageIcon::Error);
}

} // namespace

void TForm2::Button7Click() {
    // The name warning goes by what the edit shows, not by the stored name.
    const std::string report =
        levelCheckReport(Form1.store, CurrentLevel(), Edit26->text().toStdString());
    Memo2->setPlainText(QString::fromStdString(report));
    checkWatch->levelChecked(CurrentLevel());
}

void TForm2::WriteFinalLevelset(int unitWidth, bool withLevelInfo) {
    FinalLevelsetInput input = FinalLevelsetInput::fromStore(
        Form1.store, CheckBox21->isChecked() ? CurrentLevel() : MaxLevels());
    input.nameLength = tbDustSpeed->value();
    input.unitWidth = unitWidth;
    input.withLevelInfo = withLevelInfo;
    input.versionText = Edit28->text().toStdString();

    // The ranges are checked before a name is asked for.
    if (const auto warning = finalLevelsetLimitMessage(input)) {
        showMessage(dialogs, *warning);
        return;
    }

    // The set ends at the current level. A designer who reopened a file stands on level 1 and
    // would ship that one alone: levels with content after the end are named first.
    const std::vector<int> leftOut = levelsLeftOut(Form1.store, input.levelCount, MaxLevels());
    if (!leftOut.empty() &&
        !dialogs.confirmDefaultNo(
            QString::fromStdString(levelsLeftOutText(Form1.store, leftOut, input.levelCount) + " " +
                                   std::string(kLeftOutQuestion)),
            QString::fromStdString(std::string(kLeftOutCaption))))
        return;

    SaveDialog1.initialDir = LevelsFolder();
    if (unitWidth == 1) {
        SaveDialog1.title = "Level-Set (8 Bit) speichern";
        SaveDialog1.defaultExt = "*.L08";
        SaveDialog1.filter = "Level-Set 8Bit (*.L08)|*.L08";
    } else {
        SaveDialog1.title = "save final Levelset (*.LEV)";
        SaveDialog1.defaultExt = "*.LEV";
        SaveDialog1.filter = "Levelset (*.LEV)|*.LEV";
    }
    SaveDialog1.fileName = "New_Levelset";
    if (!dialogs.execute(SaveDialog1))
        return;

    // The key comes from the name the file will carry, extension included.
    const std::string path = withDefaultExtension(SaveDialog1.fileName.toStdString(), unitWidth);
    const FinalLevelsetMessage result = saveFinalLevelset(input, path, QXRTNoAccess1);
    showMessage(dialogs, result);
    // The closing box keeps its words; which levels went into the file is said beside it.
    if (result.icon == FinalLevelsetMessage::Icon::Information)
        dialogs.notice(finalRangeNotice(input.levelCount, QFile::decodeName(path.c_str())),
                       QString::fromStdString(std::string(kLeftOutCaption)),
                       MessageIcon::Information);
}

QString TForm2::finalRangeNotice(int levelCount, const QString& path) {
    return QStringLiteral("Levels 1 to %1 were written to %2.")
        .arg(levelCount)
        .arg(QFileInfo(path).fileName());
}

void TForm2::finalesLevelsetmitLevelInfospeichern16Bit1Click() {
    WriteFinalLevelset(2, true);
}

void TForm2::finalesLevelsetspeichern8Bit1Click() {
    WriteFinalLevelset(1, true);
}

void TForm2::finalesLevelsetspeichern16Bit1Click() {
    WriteFinalLevelset(2, false);
}

void TForm2::Finaleslevelsetspeichern1Click() {
    WriteFinalLevelset(1, false);
}
