#include "app/DXTimer.h"

#include <QGuiApplication>

namespace brakkel {

DXTimer::DXTimer(QObject* parent) : QObject(parent) {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &DXTimer::timer);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &DXTimer::update);
    update();
}

void DXTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

void DXTimer::update() {
    const bool run = enabled_ && QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (run && !timer_.isActive()) {
        timer_.start();
        if (!started_) {
            started_ = true;
            // Queued, so the handlers connected after construction get it too; the period
            // stays as it is, and a timer stopped meanwhile stays silent.
            QTimer::singleShot(0, this, [this] {
                if (timer_.isActive())
                    emit timer();
            });
        }
    } else if (!run)
        timer_.stop();
}

} // namespace brakkel
