#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <QCheckBox>

#include "platform/gui/fields.h"
#include "platform/gui/form.h"

namespace quorvane::console {

struct SettingRange {
    std::string_view name;  // as the refusal calls the field
    uint16_t lowest = 1;
    uint16_t highest = UINT16_MAX;
};

// Widgets tied to the 16-bit settings that they show. A widget that is disabled is neither checked nor stored: its
// setting keeps its value.
class SettingFields {
public:
    gui::NumberField* Number(uint16_t& setting, SettingRange range, int digits = 5);
    // On for any value but 0.
    QCheckBox* Switch(const QString& text, uint16_t& setting) { return Tie(new QCheckBox(text), setting, 0); }
    // One bit of a word.
    template <typename Button = QCheckBox>
    Button* Flag(const QString& text, uint16_t& word, uint16_t bit) {
        return Tie(new Button(text), word, bit);
    }

    void LoadSettings();
    // Refuses the first number, in the order of their making, that is out of its range; then nothing is stored.
    bool StoreSettings();

private:
    struct TiedNumber {
        gui::NumberField* field;
        uint16_t* setting;
        SettingRange range;
    };
    struct TiedButton {
        QAbstractButton* button;
        uint16_t* setting;
        uint16_t bit;  // 0 for a switch

        void Load() const;
        void Store() const;
    };

    template <typename Button>
    Button* Tie(Button* button, uint16_t& setting, uint16_t bit) {
        buttons_.emplace_back(TiedButton{button, &setting, bit}).Load();
        return button;
    }

    std::vector<TiedNumber> numbers_;
    std::vector<TiedButton> buttons_;
};

// Keeps `dependent` enabled exactly while `button` is checked.
void EnableWith(QAbstractButton* button, QWidget* dependent);

// Adds `button` to `form`, and under it an indented form that is enabled with it.
gui::Form* AddDependentForm(gui::Form& form, QAbstractButton* button);

}  // namespace quorvane::console
