#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace brakkel {

// Lets a window see every key pressed in it before its controls do, without consuming it.
// While `keysOnly` says so, a key combination is a plain key in the window, never a menu
// shortcut: the manual takes every key as the one that returns from it.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* window, std::function<void(QKeyEvent*)> handler,
               std::function<bool()> keysOnly = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(QKeyEvent*)> handler_;
    std::function<bool()> keysOnly_;
};

} // namespace brakkel
