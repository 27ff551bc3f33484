#pragma once

#include <QObject>
#include <QTimer>

namespace brakkel {

// The canvas frame timer: fires every interval while it is enabled and the application is
// the active one; it pauses while another application is active. The very first tick comes as
// soon as the event loop runs with the application active, not one interval later, so the
// canvas shows its first frame the moment its window is up.
class DXTimer : public QObject {
    Q_OBJECT
public:
    explicit DXTimer(QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setInterval(int ms) { timer_.setInterval(ms); }
    int interval() const { return timer_.interval(); }
    bool isRunning() const { return timer_.isActive(); }

signals:
    void timer();

private:
    void update();

    QTimer timer_;
    bool enabled_ = true;
    bool started_ = false;
};

} // namespace brakkel
