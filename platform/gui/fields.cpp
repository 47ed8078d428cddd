#include "platform/gui/fields.h"

#include <algorithm>

#include <QRegularExpressionValidator>

#include "platform/gui/text.h"

namespace quorvane::gui {
namespace {

constexpr int kNotesLines = 4;
constexpr int kNotesColumns = 40;
constexpr int kNarrowestNumber = 4;
constexpr int kPaddingDigits = 2;

bool IsLatin1(const QString& text) {
    return std::ranges::all_of(text, [](QChar character) { return character.row() == 0; });
}

}  // namespace

TextField::TextField(int max_bytes, std::string_view value) {
    static const QRegularExpression kPrintableLatin1(R"([\x20-\x7e\xa0-\xff]*)");
    setMaxLength(max_bytes);
    setValidator(new QRegularExpressionValidator(kPrintableLatin1, this));
    SetValue(value);
}

std::string TextField::Value() const {
    return ToLatin1(text());
}

void TextField::SetValue(std::string_view value) {
    setText(ToQString(value));
}

NotesField::NotesField(int max_bytes, std::string_view value) : max_bytes_(max_bytes) {
    setTabChangesFocus(true);
    SetValue(value);
    connect(this, &QPlainTextEdit::textChanged, this, &NotesField::KeepWithinLimits);
}

std::string NotesField::Value() const {
    return ToLatin1(toPlainText().replace("\n", "\r\n"));
}

void NotesField::SetValue(std::string_view value) {
    accepted_ = ToQString(value).replace("\r\n", "\n");
    setPlainText(accepted_);
}

QSize NotesField::sizeHint() const {
    return {fontMetrics().averageCharWidth() * kNotesColumns, fontMetrics().lineSpacing() * (kNotesLines + 1)};
}

// An edit that breaks a limit is taken back whole. Shortening is always allowed: a stored text may be too long.
void NotesField::KeepWithinLimits() {
    const QString typed = toPlainText();
    const qsizetype growth = typed.size() - accepted_.size();
    if (IsLatin1(typed) && (Value().size() <= max_bytes_ || growth <= 0)) {
        accepted_ = typed;
        return;
    }
    const qsizetype position = std::clamp<qsizetype>(textCursor().position() - growth, 0, accepted_.size());
    const QSignalBlocker quiet(this);
    setPlainText(accepted_);
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(position));
    setTextCursor(cursor);
}

NumberField::NumberField(int max_digits, std::optional<uint32_t> value) {
    setMaxLength(max_digits);
    setAlignment(Qt::AlignRight);
    setFixedWidth(fontMetrics().horizontalAdvance('0') * (std::max(max_digits, kNarrowestNumber) + kPaddingDigits));
    if (value) SetValue(*value);
}

std::optional<uint32_t> NumberField::Value(uint32_t min, uint32_t max) const {
    bool is_number = false;
    const uint32_t value = text().toUInt(&is_number);
    return is_number && value >= min && value <= max ? std::optional(value) : std::nullopt;
}

}  // namespace quorvane::gui
