#pragma once

// The editor's own settings, kept between runs apart from the work files: only the choices
// that belong to the designer rather than to a levelset.
namespace brakkel {

bool undoHistorySetting(); // off until the designer turns it on
void setUndoHistorySetting(bool on);

} // namespace brakkel
