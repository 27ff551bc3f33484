#include "app/FirstFrame.h"

#include "app/DXDraw.h"
#include "app/DXTimer.h"
#include "app/Unit1.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace brakkel {

namespace {
// Taken while the program initialises, before main: the libraries are loaded by then.
const auto kProgramStart = std::chrono::steady_clock::now();
} // namespace

void quitAfterFirstFrameIfAsked(TForm1& form1) {
    if (qEnvironmentVariableIsEmpty("BRAKKEL_QUIT_AFTER_FIRST_FRAME"))
        return;
    // Connected after the canvas window's own handler, so it runs once that frame is drawn.
    QObject::connect(form1.DXTimer1, &DXTimer::timer, &form1, [&form1] {
        static bool done = false;
        if (done)
            return;
        done = true;
        form1.DXDraw1->repaint(); // the frame on the screen, not only on the surface
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - kProgramStart;
        std::fprintf(stderr, "first frame after %.1f ms, peak memory %ld KB\n", elapsed.count(),
                     usage.ru_maxrss);
        QCoreApplication::exit(0);
    });
}

} // namespace brakkel
