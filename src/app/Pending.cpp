// Handlers whose commands are still being built. Each block moves to the file of its
// subsystem when that subsystem lands; until then the command does nothing.
#include "app/Unit1.h"
#include "app/Unit2.h"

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
