#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace brakkel {

// The canvas frame timer. It ticks when a frame has been asked for (request()), while it is
// enabled and the application is the active one, and at most once per interval: a request
// that comes an interval or more after the last tick ticks at once, as soon as the event
// loop runs; a sooner one ticks when the interval is over. Requests made meanwhile, while it
// is paused or while another application is active, wait and are served together by one tick.
// Nothing ticks while nothing is asked for, so an idle editor does no work at all.
// The first frame is asked for at construction: it comes as soon as the event loop runs with
// the application active, so the canvas shows it the moment its window is up.
class DXTimer : public QObject {
    Q_OBJECT
public:
    explicit DXTimer(QObject* parent = nullptr);

    void request();
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The shortest time between two ticks.
    void setInterval(int ms) { interval_ = ms; }
    int interval() const { return interval_; }
    // Enabled and the application active: a request ticks.
    bool isRunning() const;
    // A request is waiting for its tick.
    bool isPending() const { return pending_; }

signals:
    void timer();

private:
    void schedule();
    void tick();

    QTimer wait_;
    QElapsedTimer sinceTick_;
    int interval_ = 50;
    bool enabled_ = true;
    bool pending_ = true;
};

} // namespace brakkel
