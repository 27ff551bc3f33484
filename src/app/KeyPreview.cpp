#include "app/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace brakkel {

KeyPreview::KeyPreview(QWidget* window, std::function<void(QKeyEvent*)> handler,
                       std::function<bool()> keysOnly)
    : QObject(window), window_(window), handler_(std::move(handler)),
      keysOnly_(std::move(keysOnly)) {
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    // Claiming the shortcut override makes the toolkit deliver the combination as a key.
    if (event->type() == QEvent::ShortcutOverride && keysOnly_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_ && keysOnly_()) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key travels from the focus widget up to its window; take it at its first stop only.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : widget->window();
    if (widget != first || widget->window() != window_)
        return false;
    handler_(static_cast<QKeyEvent*>(event));
    return false;
}

} // namespace brakkel
