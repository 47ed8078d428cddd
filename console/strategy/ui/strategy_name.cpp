#include "console/strategy/ui/strategy_name.h"

#include <QValidator>

#include "console/strategy/strategy_base.h"
#include "platform/gui/text.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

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

}  // namespace

void LimitStrategyName(gui::TextField& name) {
    if (name.isReadOnly()) return;
    name.setMaxLength(StrategyBase::kMaxName);
    name.setValidator(new UpperCaseValidator(name));
}

}  // namespace quorvane::console
