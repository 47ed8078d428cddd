#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorvane::gui {

// One line of Latin-1 text, so that its limit counts stored bytes.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    explicit TextField(int max_bytes, std::string_view value = {});

    std::string Value() const;
    void SetValue(std::string_view value);
};

// A text that is masked while it is typed.
class PasswordField : public TextField {
    Q_OBJECT

public:
    explicit PasswordField(int max_bytes) : TextField(max_bytes) { setEchoMode(Password); }
};

// Several lines of Latin-1 text. A line break is stored, and counted, as CR LF.
class NotesField : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NotesField(int max_bytes, std::string_view value = {});

    std::string Value() const;
    void SetValue(std::string_view value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void KeepWithinLimits();

    size_t max_bytes_;
    QString accepted_;
};

// An unsigned decimal number. It corrects nothing, so that the dialog can say what is wrong.
class NumberField : public QLineEdit {
    Q_OBJECT

public:
    explicit NumberField(int max_digits, std::optional<uint32_t> value = {});

    // Nothing unless the text is a number from `min` to `max`.
    std::optional<uint32_t> Value(uint32_t min = 0, uint32_t max = UINT32_MAX) const;
    void SetValue(uint32_t value) { setText(QString::number(value)); }
};

}  // namespace quorvane::gui
