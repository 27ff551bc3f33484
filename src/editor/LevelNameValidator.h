#pragma once

#include <QValidator>

namespace brakkel {

// Keeps line breaks and the end-of-file byte out of a level name: the work file writes one
// name per line and stops reading at byte 26, so such a name would shift every following
// line or end the file early. The characters are dropped from whatever is typed, pasted or
// set, and the cursor stays after the character it followed.
class LevelNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace brakkel
