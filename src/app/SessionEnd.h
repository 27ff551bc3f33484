#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace brakkel {

// Carries the end of the editor's run from outside into the event loop: SIGTERM, SIGHUP and
// SIGINT (the system shutting down, the terminal going away, Ctrl+C) and the desktop
// session's request to save before it ends. Each runs `leave` once, on the user-interface
// thread, between two events, as "Quit" would.
//
// The signals are blocked and read from a signalfd, so no handler runs inside whatever the
// thread was doing. They must be blocked before any other thread starts, for a thread that
// leaves them open would take them with their default action: call blockEndSignals() first
// thing in main().
class SessionEnd : public QObject {
public:
    explicit SessionEnd(std::function<void()> leave, QObject* parent = nullptr);
    ~SessionEnd() override;

    static void blockEndSignals();
    // The descriptor the signals arrive on, -1 when the system offers none.
    int signalDescriptor() const { return signalFd_; }

private:
    void readSignal();
    void leaveOnce();

    std::function<void()> leave_;
    bool left_ = false;
    int signalFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace brakkel
