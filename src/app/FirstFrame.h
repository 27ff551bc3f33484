#pragma once

class TForm1;

namespace brakkel {

// For measuring the editor's start: when the environment variable
// BRAKKEL_QUIT_AFTER_FIRST_FRAME is set (to anything but empty), the program ends right
// after the canvas window has shown its first frame, and writes one line to standard error:
// the milliseconds since the program's initialisation and its peak memory. Nothing is saved, not
// even the last-work file. Without the variable this does nothing.
void quitAfterFirstFrameIfAsked(TForm1& form1);

} // namespace brakkel
