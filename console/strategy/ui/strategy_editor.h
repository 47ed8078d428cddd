#pragma once

#include "console/shell/ui/object_editor.h"
#include "console/strategy/strategy_base.h"

namespace quorvane::console {

// What the editors of firewall and NAT strategies have in common: the heading with name, author and dates. The name of
// a new strategy is held to eight characters, in capitals.
class StrategyEditor : public ObjectEditor {
protected:
    struct Heading {
        const char* name;
        const char* author;
        const char* created;
        const char* updated;
        const char* date_format;  // for fmt, of one calendar time
        int max_author;
    };

    StrategyEditor(StrategyBase& strategy, const QString& title, QString help, const Heading& heading, QWidget* parent);

    gui::TextField* AuthorField() const { return author_; }
    void ShowDates();
    // Left to itself a window takes two thirds of the screen at most, which would cut the grid's texts short.
    void ResizeForGrid();

private:
    const StrategyBase& dated_;
    const char* date_format_;
    gui::TextField* author_;
    QLabel* created_ = gui::Label();
    QLabel* updated_ = gui::Label();
};

}  // namespace quorvane::console
