#pragma once

#include "app/DXTimer.h"

namespace brakkel {

// Stops the canvas frame while a command re-creates the store or switches the level, so
// that no frame is drawn from a half-updated store; starts it again when the work is done,
// also when the work failed, and asks for a frame of what the work left. Pauses nest: the
// timer returns to the state it had.
class FramePause {
public:
    explicit FramePause(DXTimer& timer) : timer_(timer), wasEnabled_(timer.isEnabled()) {
        timer_.setEnabled(false);
    }
    ~FramePause() {
        timer_.setEnabled(wasEnabled_);
        timer_.request();
    }
    FramePause(const FramePause&) = delete;
    FramePause& operator=(const FramePause&) = delete;

private:
    DXTimer& timer_;
    bool wasEnabled_;
};

} // namespace brakkel
