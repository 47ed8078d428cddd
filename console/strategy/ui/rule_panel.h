#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPushButton>

#include "console/strategy/rule_text.h"
#include "console/strategy/ui/agent_access.h"
#include "console/strategy/ui/rule_grid.h"
#include "console/strategy/ui/rule_model.h"

namespace quorvane::console {

// The grid of a strategy's rules, with the commands that add, cut, copy and paste rules and the dialogs that edit
// their cells.
class RulePanel : public QWidget {
    Q_OBJECT

public:
    // `more` stands at the right of the row commands.
    RulePanel(CFilter& strategy, const AgentAccess& agents, QLayout* more);

    // Starts again from these rules, with nothing to paste.
    void FillRuleGrid(std::vector<FilterRule> rules);

signals:
    // A command was given or a cell's dialog opened; and again whenever that has changed a rule.
    void Edited();

private:
    enum class Place { Before, After };

    QPushButton* AddCommand(const QString& text, const QKeySequence& key, const std::function<void()>& command);
    void InsertRuleRow(FilterRule rule, Place place);
    void CutRule();
    void CopyRuleToClipboard();
    void PasteClipboardRule(Place place);
    void UpdateCommands();

    void OnGridDblClick(int row, RuleColumn column);
    void OpenPicker(int row, RuleColumn column);
    void OnObjectChosen(int row, RuleColumn column, ObjectId id);

    ObjectStore& store_;
    const AgentAccess& agents_;
    RuleModel* rules_;
    RuleGrid* grid_;
    std::optional<FilterRule> clipboard_;
    QPushButton* cut_;
    QPushButton* paste_before_;
    QPushButton* paste_after_;
};

}  // namespace quorvane::console
