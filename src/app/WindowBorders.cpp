#include "app/WindowBorders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace brakkel {

namespace {

xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The Motif window manager hints, as every X11 manager reads them.
constexpr uint32_t kHintFunctions = 1u << 0;
constexpr uint32_t kHintDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationTitle = 1u << 3;

} // namespace

BorderWatch::BorderWatch(std::function<void()> bordered, QObject* parent)
    : QObject(parent), bordered_(std::move(bordered)) {
    if (xcb_connection_t* connection = x11Connection()) {
        frameExtentsAtom_ = internAtom(connection, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

BorderWatch::~BorderWatch() {
    if (frameExtentsAtom_ != XCB_ATOM_NONE && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void BorderWatch::watch(QWidget* window) {
    windows_.append(window);
}

bool BorderWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (frameExtentsAtom_ == XCB_ATOM_NONE || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->atom != frameExtentsAtom_)
        return false;
    for (const QPointer<QWidget>& window : windows_) {
        if (!window || !window->testAttribute(Qt::WA_WState_Created) ||
            window->internalWinId() != notify->window)
            continue;
        // The toolkit reads the new extents when it handles this same event, after the
        // filter; the callback must see them, so it runs later. Several windows framed at
        // once are placed once.
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                bordered_();
            });
        }
        break;
    }
    return false; // the toolkit needs the event as well
}

void askForBareBorders(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t hintsAtom = internAtom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    // flags, functions, decorations, input mode, status
    const std::array<uint32_t, 5> hints{kHintFunctions | kHintDecorations, kFunctionMove,
                                        kDecorationBorder | kDecorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), hintsAtom, hintsAtom, 32,
                        hints.size(), hints.data());
    xcb_flush(connection);
}

} // namespace brakkel
