#include "editing/ToolTable.h"

#include <algorithm>
#include <stdexcept>

namespace brakkel {

namespace {

std::vector<Cell> lineCells(const LevelStore&, int, Cell press, Cell mouse) {
    return LineCells(press, mouse);
}

std::vector<Cell> outlineCells(const LevelStore&, int, Cell press, Cell mouse) {
    return RectangleOutlineCells(press, mouse);
}

std::vector<Cell> boxCells(const LevelStore&, int, Cell press, Cell mouse) {
    return FilledRectangleCells(press, mouse);
}

// The fill follows the mouse: the region under it when the button comes up.
std::vector<Cell> regionCells(const LevelStore& store, int level, Cell, Cell mouse) {
    return RegionCells(store, level, mouse);
}

constexpr ToolRow kTools[] = {
    {DrawingTool::Freehand, Gesture::Stroke, nullptr, CursorBadge::Pencil, "Freihand1", "Freehand",
     "Ctrl+1"},
    {DrawingTool::Line, Gesture::Shape, lineCells, CursorBadge::Line, "Linie1", "Line", "Ctrl+2"},
    {DrawingTool::Rectangle, Gesture::Shape, outlineCells, CursorBadge::Outline, "Rechteck1",
     "Rectangle", "Ctrl+3"},
    {DrawingTool::FilledRectangle, Gesture::Shape, boxCells, CursorBadge::FilledBox,
     "GefuelltesRechteck1", "Filled rectangle", "Ctrl+4"},
    {DrawingTool::FillArea, Gesture::Shape, regionCells, CursorBadge::Bucket, "Flaechefuellen1",
     "Fill area", "Ctrl+5"},
    {DrawingTool::Select, Gesture::Span, nullptr, CursorBadge::DashedBox, "Auswahl1", "Select",
     "Ctrl+6"},
};

} // namespace

std::span<const ToolRow> drawingTools() {
    return kTools;
}

const ToolRow& toolRow(DrawingTool tool) {
    const auto index = static_cast<std::size_t>(tool);
    if (index >= std::size(kTools) || kTools[index].tool != tool)
        throw std::out_of_range("no such drawing tool");
    return kTools[index];
}

int autoscrollStep(int pos, int size, int margin) {
    // Within the margin the step grows from 1 to the margin; past the edge it goes on
    // growing with the distance, up to eight margins a step.
    const int limit = 8 * margin;
    if (pos < margin)
        return -std::min(margin - pos, limit);
    if (pos >= size - margin)
        return std::min(pos - (size - margin) + 1, limit);
    return 0;
}

} // namespace brakkel
