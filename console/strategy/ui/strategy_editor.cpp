#include "console/strategy/ui/strategy_editor.h"

#include <algorithm>

#include <QScreen>
#include <QValidator>
#include <fmt/chrono.h>

#include "platform/clock.h"
#include "platform/gui/text.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr int kHeadingGap = 24;

class UpperCaseValidator : public QValidator {
public:
    explicit UpperCaseValidator(QLineEdit& field) : QValidator(&field), characters_(*field.validator()) {}

    State validate(QString& text, int& position) const override {
        const State state = characters_.validate(text, position);
        if (state != Invalid) text = gui::ToQString(UpperCase(gui::ToLatin1(text)));
        return state;
    }

private:
    const QValidator& characters_;
};

void LimitStrategyName(gui::TextField& name) {
    if (name.isReadOnly()) return;
    name.setMaxLength(std::max<int>(StrategyBase::kMaxName, name.text().size()));  // a name it holds is kept whole
    name.setValidator(new UpperCaseValidator(name));
}

}  // namespace

StrategyEditor::StrategyEditor(StrategyBase& strategy, const QString& title, QString help, const Heading& heading,
                               QWidget* parent)
    : ObjectEditor(strategy, title, std::move(help), parent),
      dated_(strategy),
      date_format_(heading.date_format),
      author_(new gui::TextField(heading.max_author, strategy.GetAuthor())) {
    auto* names = new gui::Form;
    auto* dates = new gui::Form;
    auto* row = new QHBoxLayout;
    Body().addLayout(row);
    row->addLayout(names);
    row->addSpacing(kHeadingGap);
    row->addStretch();
    row->addLayout(dates);

    LimitStrategyName(*AddNameField(*names, heading.name));
    names->Add(heading.author, author_);
    dates->Add(heading.created, created_);
    dates->Add(heading.updated, updated_);
    for (QLabel* date : {created_, updated_})
        date->setMinimumHeight(author_->sizeHint().height());  // level with the fields
}

void StrategyEditor::ShowDates() {
    const auto text = [this](uint32_t time) {
        return gui::ToQString(fmt::format(fmt::runtime(date_format_), LocalTime(time)));
    };
    created_->setText(text(dated_.GetCreationDate()));
    updated_->setText(text(dated_.GetUpdateDate()));
}

void StrategyEditor::ResizeForGrid() {
    resize(sizeHint().boundedTo(screen()->availableSize()));
}

}  // namespace quorvane::console
