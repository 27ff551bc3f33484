#pragma once

#include "files/SafeSave.h"
#include "files/TextLines.h"

#include <string>

class TForm2;

namespace brakkel {

// Where a test steps into the editor window's file access: none of this is for the program,
// which leaves every seam empty.
struct EditorSeams {
    // A work folder of the test's own, used instead of the chosen one when set.
    std::string workFolder;
    // The safe save of the work files the window writes (a failing disk).
    SafeSave::Seam files;
    // How the window reads a whole file; empty reads it from the disk (a test counts reads).
    ReadFileFn fileReads;
};

EditorSeams& editorSeams(TForm2& form);

} // namespace brakkel
