#include "app/DXTimer.h"

#include <QGuiApplication>
#include <algorithm>

namespace brakkel {

DXTimer::DXTimer(QObject* parent) : QObject(parent) {
    wait_.setSingleShot(true);
    wait_.setTimerType(Qt::PreciseTimer); // a coarse timer may add 5% of the wait
    connect(&wait_, &QTimer::timeout, this, &DXTimer::tick);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        // Becoming active again shows what changed meanwhile; the frame skips itself when
        // nothing did.
        if (isRunning())
            pending_ = true;
        schedule();
    });
    schedule();
}

void DXTimer::request() {
    pending_ = true;
    schedule();
}

void DXTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    schedule();
}

bool DXTimer::isRunning() const {
    return enabled_ && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DXTimer::schedule() {
    if (!pending_ || !isRunning()) {
        wait_.stop();
        return;
    }
    if (wait_.isActive())
        return;
    // Queued even when no wait is left, so that the changes of one handler, and the handlers
    // connected after construction, are served by one tick from the event loop.
    const qint64 left =
        sinceTick_.isValid() ? std::max<qint64>(0, interval_ - sinceTick_.elapsed()) : 0;
    wait_.start(static_cast<int>(left));
}

void DXTimer::tick() {
    if (!pending_ || !isRunning())
        return;
    pending_ = false;
    sinceTick_.start();
    emit timer();
}

} // namespace brakkel
