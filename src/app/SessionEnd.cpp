/*
 * Brings termination signals and the desktop's end-of-session request to one leave function, which
 * runs at most once. Blocked signals wait in a descriptor that the event loop watches, so leaving
 * runs as ordinary code and not inside a signal handler.
 */
#include "app/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace brakkel {

namespace {
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    return set;
}
} // namespace

void SessionEnd::blockEndSignals() {
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SessionEnd::SessionEnd(std::function<void()> leave, QObject* parent)
    : QObject(parent), leave_(std::move(leave)) {
    blockEndSignals();
    const sigset_t set = endSignals();
    // The descriptor delivers only signals that are blocked; an unblocked one would still end the
    // process by its default action.
    signalFd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(signalFd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readSignal(); });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { leaveOnce(); }, Qt::DirectConnection);
}

SessionEnd::~SessionEnd() {
    // The notifier goes first, so that the event loop never watches a closed descriptor.
    notifier_.reset();
    if (signalFd_ >= 0)
        ::close(signalFd_);
}

void SessionEnd::readSignal() {
    signalfd_siginfo info{};
    bool any = false;
    // Empties the descriptor, so SIGTERM and SIGHUP together make one call. Non-blocking mode lets
    // the last read fail instead of hanging.
    while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        any = true;
    if (any)
        leaveOnce();
}

void SessionEnd::leaveOnce() {
    // A second signal while leaving, or the session asking again, changes nothing.
    if (left_)
        return;
    left_ = true;
    leave_();
}

} // namespace brakkel
