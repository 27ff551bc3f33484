/*
 * Turns mouse presses, moves and releases into lists of cell changes, which go back to the caller
 * to be written, and keeps the overlay that previews them. A press opens a drag or puts down a
 * floating block, a move shifts the drag's end, and a release turns the drag into an operation or
 * a selection. After writing an operation the caller reports the change count through
 * operationApplied(), so that followUndo() can later move the selection along with its cells. The
 * overlay is worked out in update(), and only when something it depends on has changed.
 */
#include "editing/ToolSession.h"

namespace brakkel {

namespace {
constexpr int kLeft = 0;
constexpr int kRight = 1;
} // namespace

// The selection outlives a change of tool. There is no context here to work out a new overlay, so
// the preview and block are emptied by hand.
void ToolSession::setTool(DrawingTool tool) {
    tool_ = tool;
    stroke_ = false;
    drag_.reset();
    paste_.reset();
    overlay_.preview.clear();
    overlay_.block.reset();
    stateChanged();
}

void ToolSession::move(const ToolContext& context, Cell cell) {
    // The mouse reports every pixel; the overlay changes only with the cell.
    if (!(cell == mouse_)) {
        mouse_ = cell;
        if (drag_)
            drag_->current = cell;
        stateChanged();
    }
    // Runs for an unchanged cell too, since the level, the item or the cells may have changed
    // since the last call.
    update(context);
}

std::optional<std::vector<CellChange>> ToolSession::press(const ToolContext& context, int button,
                                                          Cell cell) {
    mouse_ = cell;
    stateChanged();
    // A drag and a floating block do not coexist: startPaste() ends the drag, and the paste branch
    // below returns before one can open. Pressing the drag's own button again leaves it running.
    if (drag_) {
        // The other button cancels: the designer changed their mind half-way.
        if (button != drag_->button)
            drag_.reset();
        update(context);
        return std::nullopt;
    }
    // The block stays afloat after it is put down, so each further left press pastes it again; the
    // right button drops it.
    if (paste_) {
        if (button == kLeft)
            return PasteChanges(context.store, context.level, *paste_, cell, pasteRule_);
        if (button == kRight)
            paste_.reset();
        update(context);
        return std::nullopt;
    }
    switch (toolRow(tool_).gesture) {
    case Gesture::Stroke:
        return std::nullopt;
    case Gesture::Span: {
        if (button != kLeft)
            return std::nullopt;
        // A press inside the selection drags its cells; anywhere else it begins a new selection.
        const auto selected = selection(context);
        const DragKind kind =
            selected && selected->contains(cell) ? DragKind::Move : DragKind::Span;
        drag_ = Drag{kind, button, cell, cell};
        break;
    }
    case Gesture::Shape:
        // Paint with the left button, erase with the right; the middle one does nothing.
        if (button != kLeft && button != kRight)
            return std::nullopt;
        drag_ = Drag{DragKind::Shape, button, cell, cell};
        break;
    }
    update(context);
    return std::nullopt;
}

std::optional<std::vector<CellChange>> ToolSession::release(const ToolContext& context,
                                                            int button) {
    if (!drag_ || button != drag_->button)
        return std::nullopt;
    stateChanged();
    std::optional<std::vector<CellChange>> operation;
    switch (drag_->kind) {
    case DragKind::Shape:
        operation = dragChanges(context);
        break;
    case DragKind::Span:
        select(context, SpanRect(drag_->start, drag_->current));
        break;
    case DragKind::Move:
        if (const auto selected = selection(context)) {
            // The changes and the target must be worked out before select(), because both read the
            // old selection as their source.
            operation = dragChanges(context);
            // The selection goes with its cells.
            const Cell to = moveTarget();
            select(context, {to.column, to.row, selected->columns, selected->rows});
            // A selection moved wholly off the grid is gone after clipping, and then there is
            // nothing for undo to follow. The count of 0 is a placeholder until operationApplied()
            // fills it in.
            if (selection_)
                pendingMove_ = Moved{*selected, selection_->rect, 0, false};
        }
        break;
    }
    drag_.reset();
    update(context);
    return operation;
}

// An operation that is not a move leaves pendingMove_ empty and so clears moved_: only the latest
// operation can be followed.
void ToolSession::operationApplied(uint64_t changeCount) {
    moved_ = pendingMove_;
    pendingMove_.reset();
    if (moved_)
        moved_->count = changeCount;
}

// Serves undo and redo alike, by flipping undone each time. If a move left the count at 7 and undo
// takes it to 8, before matches 7, the selection returns to from and 8 is remembered; a redo
// starting at 8 then brings it back to to.
void ToolSession::followUndo(const ToolContext& context, uint64_t before, uint64_t after) {
    if (!moved_ || moved_->count != before) {
        moved_.reset(); // another step was taken back: the move is no longer the last one
        return;
    }
    const auto selected = selection(context);
    const CellRect& expected = moved_->undone ? moved_->from : moved_->to;
    // Once the designer has selected something else, that selection is left alone.
    if (!selected || !(*selected == expected)) {
        moved_.reset();
        return;
    }
    moved_->undone = !moved_->undone;
    moved_->count = after;
    select(context, moved_->undone ? moved_->from : moved_->to);
}

// Gives up one thing per call, the innermost first; false means that there was nothing to cancel.
bool ToolSession::cancel() {
    if (drag_)
        drag_.reset();
    else if (paste_)
        paste_.reset();
    else if (selection_)
        selection_.reset();
    else
        return false;
    stateChanged();
    return true;
}

void ToolSession::cancelDrag() {
    drag_.reset();
    stroke_ = false;
    overlay_.preview.clear();
    stateChanged();
}

// A selection counts only on the level and grid size it was made on. It is hidden elsewhere, not
// erased, so it is back when that level is shown again.
std::optional<CellRect> ToolSession::selection(const ToolContext& context) const {
    if (!selection_ || selection_->level != context.level ||
        selection_->columns != context.store.columnCount ||
        selection_->rows != context.store.rowCount)
        return std::nullopt;
    return selection_->rect;
}

void ToolSession::select(const ToolContext& context, const CellRect& rect) {
    const CellRect clipped = ClipRect(rect, context.store.columnCount, context.store.rowCount);
    if (clipped.empty())
        selection_.reset();
    else
        selection_ =
            Selection{clipped, context.level, context.store.columnCount, context.store.rowCount};
    stateChanged();
}

void ToolSession::startPaste(const ToolContext& context, CellBlock block, PasteRule rule) {
    drag_.reset();
    paste_ = std::move(block);
    pasteRule_ = rule;
    stateChanged();
    update(context);
}

void ToolSession::flipPaste(const ToolContext& context, bool horizontally) {
    if (!paste_)
        return;
    paste_ = horizontally ? FlipBlockHorizontally(*paste_) : FlipBlockVertically(*paste_);
    stateChanged();
    update(context);
}

// The selection shifts by the drag's distance, wherever inside it the press was: with its corner
// at (4, 2), a drag from (5, 3) to (8, 3) gives (7, 2). Needs an open drag.
Cell ToolSession::moveTarget() const {
    const CellRect rect = selection_ ? selection_->rect : CellRect{};
    return {rect.column + drag_->current.column - drag_->start.column,
            rect.row + drag_->current.row - drag_->start.row};
}

// Feeds both the preview and the release, so what is shown is what gets written. Needs an open
// drag; a span changes no cells.
std::vector<CellChange> ToolSession::dragChanges(const ToolContext& context) const {
    const Drag& drag = *drag_;
    if (drag.kind == DragKind::Move) {
        const auto selected = selection(context);
        return selected ? MoveChanges(context.store, context.level, *selected, moveTarget())
                        : std::vector<CellChange>{};
    }
    if (drag.kind != DragKind::Shape)
        return {};
    const ToolCells cellSet = toolRow(tool_).cells;
    const std::vector<Cell> cells =
        cellSet ? cellSet(context.store, context.level, drag.start, drag.current)
                : std::vector<Cell>{};
    const uint8_t mode = drag.button == kRight ? kPaintModeErase : kPaintModePaint;
    return PaintChanges(context.store, context.level, cells, mode, context.options);
}

// The change count stands in for the cells themselves. Mouse, drag, block and selection are not
// among these inputs, so a method that changes one of them must call stateChanged() before
// update().
ToolSession::OverlayInputs ToolSession::inputsOf(const ToolContext& context) {
    const LevelStore& store = context.store;
    return {context.changeCount, context.level,        store.columnCount, store.rowCount,
            store.activeItem,    store.foregroundUnit, context.options};
}

void ToolSession::update(const ToolContext& context) {
    const OverlayInputs inputs = inputsOf(context);
    if (overlayInputs_ == inputs)
        return;
    overlayInputs_.reset(); // stays stale if working it out fails
    computeOverlay(context);
    overlayInputs_ = inputs;
}

void ToolSession::computeOverlay(const ToolContext& context) {
    ++computations_;
    overlay_ = {};
    if (drag_) {
        overlay_.preview = dragChanges(context);
        if (drag_->kind == DragKind::Span)
            overlay_.selection = ClipRect(SpanRect(drag_->start, drag_->current),
                                          context.store.columnCount, context.store.rowCount);
        else if (drag_->kind == DragKind::Move)
            if (const auto selected = selection(context)) {
                const Cell to = moveTarget();
                overlay_.selection = CellRect{to.column, to.row, selected->columns, selected->rows};
            }
    } else {
        overlay_.selection = selection(context);
    }
    if (paste_) {
        // The block hangs from the mouse by its top-left cell, and its frame is not clipped to the
        // grid.
        overlay_.preview = PasteChanges(context.store, context.level, *paste_, mouse_, pasteRule_);
        overlay_.block = CellRect{mouse_.column, mouse_.row, paste_->columns, paste_->rows};
    }
    // A span lying wholly off the grid is empty after clipping and is shown as no selection.
    if (overlay_.selection && overlay_.selection->empty())
        overlay_.selection.reset();
}

} // namespace brakkel
