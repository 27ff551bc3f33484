#include "PeerTileEditor.h"

#include "ScreenProbe.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace peer {

namespace {

using namespace std::chrono_literals;

constexpr int kTile = 15;
constexpr auto kStartTimeout = 60s;
// The tiles of the tileset: the fill's first, then three more so that choosing the first is
// a real choice.
constexpr Colour kTiles[] = {kFillTile, {48, 80, 208}, {224, 192, 32}, {32, 176, 64}};
constexpr int kTileCount = static_cast<int>(std::size(kTiles));

// Calls visit with the screen position of each pixel of the colour in the area.
void forEachPixelOf(xcb_connection_t* x, xcb_window_t root, const e2e::Rect& area, Colour colour,
                    const std::function<void(int, int)>& visit) {
    const std::vector<uint8_t> pixels =
        probe::grab(x, root, area.x, area.y, area.width, area.height);
    if (pixels.size() < static_cast<std::size_t>(area.width) * area.height * 4)
        return;
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column) {
            const uint8_t* p = &pixels[(static_cast<std::size_t>(row) * area.width + column) * 4];
            if (p[0] == colour.blue && p[1] == colour.green && p[2] == colour.red)
                visit(area.x + column, area.y + row);
        }
}

e2e::Rect wholeScreen(xcb_connection_t* x) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
}

// The box of the colour on the whole screen once it has stood still for two polls 100 ms
// apart; nullopt when it did not within the timeout.
std::optional<e2e::Rect> settledBoxOf(xcb_connection_t* x, xcb_window_t root, Colour colour,
                                      std::chrono::milliseconds timeout) {
    std::optional<e2e::Rect> last;
    e2e::Rect box;
    const bool settled = e2e::waitFor(
        [&] {
            box = boxOfColour(x, root, wholeScreen(x), colour);
            const bool same = box.width > 0 && last == box;
            last = box;
            return same;
        },
        timeout, 100ms);
    return settled ? std::optional(box) : std::nullopt;
}

std::string sizeText(const e2e::Rect& r) {
    return std::to_string(r.width) + " x " + std::to_string(r.height);
}

} // namespace

e2e::Rect boxOfColour(xcb_connection_t* x, xcb_window_t root, const e2e::Rect& area,
                      Colour colour) {
    int left = area.right(), top = area.bottom(), right = area.x, bottom = area.y;
    forEachPixelOf(x, root, area, colour, [&](int px, int py) {
        left = std::min(left, px);
        top = std::min(top, py);
        right = std::max(right, px + 1);
        bottom = std::max(bottom, py + 1);
    });
    if (right <= left)
        return {};
    return {left, top, right - left, bottom - top};
}

long pixelsOfColour(xcb_connection_t* x, xcb_window_t root, const e2e::Rect& area, Colour colour) {
    long count = 0;
    forEachPixelOf(x, root, area, colour, [&](int, int) { ++count; });
    return count;
}

TileEditor::TileEditor(e2e::Desktop& desktop, fs::path program, fs::path folder)
    : desktop_(desktop), program_(std::move(program)), folder_(std::move(folder)) {}

void TileEditor::writeMap(int columns, int rows) const {
    QImage tiles(kTile * kTileCount, kTile, QImage::Format_RGB32);
    QPainter painter(&tiles);
    for (int i = 0; i < kTileCount; ++i)
        painter.fillRect(i * kTile, 0, kTile, kTile,
                         QColor(kTiles[i].red, kTiles[i].green, kTiles[i].blue));
    painter.end();
    if (!tiles.save(QString::fromStdString((folder_ / "tiles.png").string()), "PNG"))
        throw std::runtime_error("cannot write the tileset picture");

    std::ofstream map(folder_ / "Bench.tmx");
    char background[8];
    std::snprintf(background, sizeof background, "#%02x%02x%02x", kEmpty.red, kEmpty.green,
                  kEmpty.blue);
    map << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
        << columns << "\" height=\"" << rows << "\" tilewidth=\"" << kTile << "\" tileheight=\""
        << kTile << "\" infinite=\"0\" backgroundcolor=\"" << background
        << "\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
        << " <tileset firstgid=\"1\" name=\"bench\" tilewidth=\"" << kTile << "\" tileheight=\""
        << kTile << "\" tilecount=\"" << kTileCount << "\" columns=\"" << kTileCount << "\">\n"
        << "  <image source=\"tiles.png\" width=\"" << kTile * kTileCount << "\" height=\"" << kTile
        << "\"/>\n"
        << " </tileset>\n"
        << " <layer id=\"1\" name=\"Ground\" width=\"" << columns << "\" height=\"" << rows
        << "\">\n"
        << "  <data encoding=\"csv\">\n";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            map << (column == 0 ? "0" : ",0");
        map << (row + 1 < rows ? ",\n" : "\n");
    }
    map << "</data>\n </layer>\n</map>\n";
    if (!map.flush())
        throw std::runtime_error("cannot write the map");
}

void TileEditor::writeSettings() const {
    // No news and no update check: nothing but the map changes on the screen, and nothing is
    // asked of the network.
    fs::create_directories(folder_ / "config" / "mapeditor.org");
    std::ofstream settings(folder_ / "config" / "mapeditor.org" / "tiled.conf");
    settings << "[Install]\nCheckForUpdates=false\nDisplayNews=false\n";
    if (!settings.flush())
        throw std::runtime_error("cannot write the settings");
}

e2e::Rect TileEditor::start(int columns, int rows, int viewWidth, int viewHeight) {
    if (columns * kTile <= viewWidth || rows * kTile <= viewHeight)
        throw std::runtime_error("the map of " + std::to_string(columns) + " x " +
                                 std::to_string(rows) + " tiles does not fill a view of " +
                                 std::to_string(viewWidth) + " x " + std::to_string(viewHeight) +
                                 " pixels");
    fs::create_directories(folder_);
    writeMap(columns, rows);
    writeSettings();
    for (const char* dir : {"home", "data", "cache", "state"})
        fs::create_directories(folder_ / dir);
    fs::create_directories(folder_ / "runtime");
    fs::permissions(folder_ / "runtime", fs::perms::owner_all);
    process_.start({program_.string(), (folder_ / "Bench.tmx").string()},
                   {"DISPLAY=" + desktop_.display(), "QT_QPA_PLATFORM=xcb",
                    "HOME=" + (folder_ / "home").string(),
                    "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                    "XDG_DATA_HOME=" + (folder_ / "data").string(),
                    "XDG_CACHE_HOME=" + (folder_ / "cache").string(),
                    "XDG_STATE_HOME=" + (folder_ / "state").string(),
                    "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string()},
                   folder_ / "tiled.log");

    const unsigned long window =
        probe::framedWindow(desktop_, "^tiled$", "Bench.tmx", 100, kStartTimeout);
    if (window == 0)
        throw std::runtime_error("the peer's window did not appear; see " +
                                 (folder_ / "tiled.log").string());

    xcb_connection_t* x = xcb_connect(desktop_.display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const e2e::Rect screen = wholeScreen(x);
    const auto fail = [&](const std::string& what) {
        xcb_disconnect(x);
        throw std::runtime_error(what);
    };
    // The pointer in a corner that no window of the sizes here reaches: no hover over the map.
    const e2e::Point away{screen.width - 1, screen.height - 1};
    desktop_.activate(window);
    desktop_.moveTo(away);

    // The tile in the tileset's view is the only place of its colour until the map has it.
    const std::optional<e2e::Rect> tile = settledBoxOf(x, root, kFillTile, kStartTimeout);
    if (!tile)
        fail("the peer never drew its tileset");
    desktop_.click({tile->x + tile->width / 2, tile->y + tile->height / 2});
    desktop_.key("f"); // Bucket Fill
    desktop_.moveTo(away);
    desktop_.key("Tab");    // Clear View: docks and tool bars hidden, the map view as large
    desktop_.key("ctrl+0"); // Normal Size: 100% (the map opens fitted into the view)

    std::optional<e2e::Rect> view = settledBoxOf(x, root, kEmpty, kStartTimeout);
    if (!view)
        fail("the peer never drew the map");
    // Twice: the first size may leave the view a pixel or two off where the manager rounds.
    for (int attempt = 0; attempt < 2 && (view->width != viewWidth || view->height != viewHeight);
         ++attempt) {
        const e2e::Rect client = desktop_.clientRect(window);
        const e2e::Rect before = *view;
        desktop_.xdotool({"windowmove", "--sync", std::to_string(window), "0", "0"});
        desktop_.xdotool({"windowsize", std::to_string(window),
                          std::to_string(client.width + viewWidth - view->width),
                          std::to_string(client.height + viewHeight - view->height)});
        e2e::waitFor(
            [&] {
                desktop_.nudgeWindowManager();
                view = settledBoxOf(x, root, kEmpty, 5s);
                return view && !(*view == before);
            },
            20s);
        if (!view)
            fail("the peer's map went away when its window was sized");
    }
    if (pixelsOfColour(x, root, *view, kFillTile) != 0)
        fail("the peer's map view is not empty");
    xcb_disconnect(x);
    if (view->width < viewWidth - 2 || view->height < viewHeight - 2)
        throw std::runtime_error("the peer's map view took only " + sizeText(*view) +
                                 " pixels, not " + std::to_string(viewWidth) + " x " +
                                 std::to_string(viewHeight));
    return *view;
}

} // namespace peer
