// File → "Earlier work…": opens the list of the work the editor kept, or brings it up again.
#include "editor/Unit2.h"
#include "history/EarlierWork.h"

void TForm2::EarlierWork1Click() {
    // Created on first use: an editor that never opens it reads no copies.
    if (!earlierWork)
        earlierWork = new brakkel::EarlierWork(*this, this);
    earlierWork->open();
}
