// Handlers whose commands are still being built. Each block moves to the file of its
// subsystem when that subsystem lands; until then the command does nothing.
#include "app/Unit1.h"
#include "app/Unit2.h"

// --- Mouse painting (canvas window) ---
void TForm1::DXDraw1MouseMove(int, int) {}
void TForm1::DXDraw1MouseDown(int, int, int) {}
void TForm1::DXDraw1MouseUp(int, int, int) {}
void TForm1::DXDraw1Enter() {}
void TForm1::DXDraw1Exit() {}
void TForm1::FormKeyDown(QKeyEvent*) {}
void TForm1::PaintCell() {}
void TForm1::TakeUndoSnapshot() {}

// --- Item palette ---
void TForm2::UpDown5Click() {}
void TForm2::UpDown8Click() {}
void TForm2::Image1Click(QObject*) {}
void TForm2::UpDown9Click() {}
void TForm2::Shape1MouseDown(QObject*, Qt::MouseButton) {}

// --- Undo, clipboard, whole-level edits ---
void TForm2::Rckgngig1Click() {}
void TForm2::RestoreUndo() {}
void TForm2::EraseLevel1Click() {}
void TForm2::LevelmitaktiverKachelfllen1Click() {}
void TForm2::Levelkopieren1Click() {}
void TForm2::Leveleinfgen1Click() {}
void TForm2::Levelmischen1Click() {}
void TForm2::MitallenLevelnmischen1Click() {}
void TForm2::Level1Click() {}
void TForm2::Button1Click() {}
void TForm2::Button2Click() {}
void TForm2::Button3Click() {}
void TForm2::Button4Click() {}

// --- Level navigation and settings ---
void TForm2::ShowLevelSettings() {}
void TForm2::UpDown6Click() {}
void TForm2::UpDown7Click() {}
void TForm2::TrackBar1Change() {}
void TForm2::TrackBar3Change() {}
void TForm2::TrackBar4Change() {}
void TForm2::TrackBar5Change() {}
void TForm2::CheckBox22Click() {}
void TForm2::CheckBox25Click() {}
void TForm2::CheckBox24Click() {}
void TForm2::tbDustSpeedChange() {}

// --- Grid geometry ---
void TForm2::UpDown1Click() {}
void TForm2::UpDown2Click() {}
void TForm2::UpDown3Click() {}
void TForm2::UpDown4Click() {}
void TForm2::Button5Click() {}
void TForm2::Button6Click() {}
void TForm2::CheckBox2Click() {}

// --- Raw value editor ---
void TForm2::Edit1Change(QObject*) {}
void TForm2::Label19Click() {}
void TForm2::Button9Click() {}

// --- Keys, help and about ---
void TForm2::howtouse1Click() {}
void TForm2::about1Click() {}
void TForm2::showstatus1Click() {}
void TForm2::FormKeyDown(QKeyEvent*) {}

// --- Work files ---
void TForm2::laden1Click() {}
void TForm2::speichern2Click() {}
void TForm2::speichern1Click() {}
void TForm2::Beenden1Click() {}
void TForm2::SaveLastWorkAndQuit() {}
void TForm2::einzelnenLevelladen1Click() {}
void TForm2::einzelnenLevelspeichern1Click() {}
void TForm2::SaveWorkFile(const QString&) {}
void TForm2::LoadWorkFile(const QString&) {}
