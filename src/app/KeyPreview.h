#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace brakkel {

// Lets a window see every key pressed in it before its controls do, without consuming it.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* window, std::function<void(QKeyEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(QKeyEvent*)> handler_;
};

} // namespace brakkel
