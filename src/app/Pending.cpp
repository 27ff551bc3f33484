// Handlers whose commands are still being built. Each block moves to the file of its
// subsystem when that subsystem lands; until then the command does nothing.
#include "app/Unit1.h"
#include "app/Unit2.h"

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
