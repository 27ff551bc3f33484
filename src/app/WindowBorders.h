#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

namespace brakkel {

// Tells when a window manager has put its borders (title bar and edges) around one of the
// watched top-level windows, or changed them. Placing windows by their outer size is only
// right once the manager has said how thick its borders are; it says so on X11 by setting
// _NET_FRAME_EXTENTS on the client window, usually after the window was first placed. Where
// no manager draws borders (or the platform is not X11) nothing is ever reported and the
// first placement stands.
class BorderWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // bordered runs from the event loop, after the toolkit has taken in the new borders.
    explicit BorderWatch(std::function<void()> bordered, QObject* parent = nullptr);
    ~BorderWatch() override;

    void watch(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> bordered_;
    QList<QPointer<QWidget>> windows_;
    quint32 frameExtentsAtom_ = 0;
    bool pending_ = false;
};

// The windows of other running editors that a window manager shows (X11 only; elsewhere
// none): where their frames stand on the screen, borders included, and how high their title
// bars are. Windows of this program are left out.
struct OtherEditorWindow {
    QRect frame;
    int titleBar = 0;
};
QList<OtherEditorWindow> otherEditorWindows();

// Asks an X11 window manager (_MOTIF_WM_HINTS) for a title bar and border and nothing else:
// no close, minimise or maximise button, no resizing, moving only. The toolkit's own hints for
// this window still ask for resizing and leave the decorations to the manager's taste.
void askForBareBorders(QWidget* window);

} // namespace brakkel
