/*
 * Works with the X server over Qt's own xcb connection to follow window frames, find other running
 * editors and ask for plain borders. BorderWatch filters native events for frame extent changes on
 * the windows given to watch() and answers them with one delayed callback. otherEditorWindows()
 * reads the window manager's client list and measures the windows of an editor's class that this
 * process does not own. All of it rests on x11Connection(): where that gives null, no filter is
 * installed, the list stays empty and no hints are written.
 */
#include "app/WindowBorders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace brakkel {

namespace {

// The connection belongs to Qt, so callers must not close it. Null on platforms other than xcb.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 has a missing atom created, so XCB_ATOM_NONE means that the
// request failed, not that the window manager lacks the property.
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
// A bit of the decorations field, so it can share the value 2 with kHintDecorations, which belongs
// to the flags field.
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
    // The application object may already be gone when the watch is destroyed.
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
    // The top bit marks an event sent by another client: 156 & ~0x80 gives 28, the property notify
    // code.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->atom != frameExtentsAtom_)
        return false;
    for (const QPointer<QWidget>& window : windows_) {
        // internalWinId() only reads the id, where winId() would create a native window as a side
        // effect.
        if (!window || !window->testAttribute(Qt::WA_WState_Created) ||
            window->internalWinId() != notify->window)
            continue;
        // The toolkit reads the new extents when it handles this same event, after the
        // filter; the callback must see them, so it runs later. Several windows framed at
        // once are placed once.
        if (!pending_) {
            pending_ = true;
            // With this as context, the call is dropped if the watch is destroyed first. pending_
            // is cleared before the callback, so a change arriving during it schedules another
            // run.
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                bordered_();
            });
        }
        break;
    }
    return false; // the toolkit needs the event as well
}

namespace {

// A property of 32-bit items (window ids, cardinals); empty when it is not there.
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type, uint32_t maxItems) {
    std::vector<uint32_t> items;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, type, 0, maxItems);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return items;
    if (reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes make 4 items. They are copied out before the reply is
        // freed.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// The class half of WM_CLASS ("instance\0class\0").
QByteArray windowClass(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    // "a\0B\0" splits into "a", "B" and an empty part, so the class is at index 1.
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 ? parts[1] : QByteArray();
}

} // namespace

// Rectangles are in root coordinates and X pixels, frame included; the second member is the
// frame's top height.
QList<OtherEditorWindow> otherEditorWindows() {
    QList<OtherEditorWindow> found;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return found;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t clientList = internAtom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t extentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    if (clientList == XCB_ATOM_NONE)
        return found;
    QList<WId> own;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_WState_Created))
            own.append(window->internalWinId());
    const QByteArray editorClass = windowClass(connection, own.isEmpty() ? root : own.first());
    for (const uint32_t window : cardinals(connection, root, clientList, XCB_ATOM_WINDOW, 4096)) {
        if (own.contains(window))
            continue;
        const QByteArray cls = windowClass(connection, window);
        // The isEmpty() test keeps windows without a class from matching when this editor's own
        // class could not be read.
        if (cls != "LevelEditor" && (editorClass.isEmpty() || cls != editorClass))
            continue;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        // Window managers usually reparent windows into a frame, which makes the geometry's own x
        // and y relative to that frame. Translating the corner 0,0 gives the place on the root.
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        // A window can close after the list was read; its replies are then null and it is skipped.
        // Freeing null is harmless.
        if (geometry && place) {
            const std::vector<uint32_t> e =
                extentsAtom == XCB_ATOM_NONE
                    ? std::vector<uint32_t>{}
                    : cardinals(connection, window, extentsAtom, XCB_ATOM_CARDINAL, 4);
            const int left = e.size() == 4 ? static_cast<int>(e[0]) : 0;
            const int right = e.size() == 4 ? static_cast<int>(e[1]) : 0;
            const int top = e.size() == 4 ? static_cast<int>(e[2]) : 0;
            const int bottom = e.size() == 4 ? static_cast<int>(e[3]) : 0;
            // A 538 x 161 client at 100,130 with extents 1, 1, 28, 1 gives a frame at 99,102 of
            // 540 x 190. Without extents it is the client area alone.
            found.append({QRect(place->dst_x - left, place->dst_y - top,
                                geometry->width + left + right, geometry->height + top + bottom),
                          top});
        }
        std::free(geometry);
        std::free(place);
    }
    return found;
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
    // Replaces any hints already on the window. winId() creates the native window if there is none
    // yet. Move is the only function asked for, so resizing and closing are left out.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), hintsAtom, hintsAtom, 32,
                        hints.size(), hints.data());
    // No reply is awaited here, so without the flush the request could stay in xcb's buffer.
    xcb_flush(connection);
}

} // namespace brakkel
