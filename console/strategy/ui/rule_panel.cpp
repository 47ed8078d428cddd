#include "console/strategy/ui/rule_panel.h"

#include <algorithm>

#include <QShortcut>

#include "console/shell/ui/net_objects_dialog.h"
#include "console/shell/ui/service_list_dialog.h"
#include "console/strategy/ui/action_dialog.h"
#include "console/strategy/ui/activity_time_dialog.h"
#include "console/strategy/ui/comment_dialog.h"

namespace quorvane::console {
namespace {

constexpr int kCommandGap = 14;

ObjectId NamedObject(const FilterRule& rule, RuleColumn column) {
    if (column == RuleColumn::Service) return rule.service.object;
    return column == RuleColumn::Source ? rule.source.object : rule.destination.object;
}

}  // namespace

RulePanel::RulePanel(CFilter& strategy, const AgentAccess& agents, QLayout* more)
    : store_(strategy.Store()),
      agents_(agents),
      rules_(new RuleModel(strategy, this)),
      grid_(new RuleGrid(*rules_, {7, 19, 19, 14, 45, 14, 15})) {
    grid_->SetCurrentCell(0, static_cast<int>(RuleColumn::Source));
    setFocusProxy(grid_);

    auto* commands = gui::Row({
        AddCommand("Add &before", Qt::CTRL | Qt::SHIFT | Qt::Key_N,
                   [this] { InsertRuleRow(NewRule(), Place::Before); }),
        AddCommand("Add &after", QKeySequence::New, [this] { InsertRuleRow(NewRule(), Place::After); }),
    });
    commands->addSpacing(kCommandGap);
    commands->addLayout(gui::Row({
        cut_ = AddCommand("C&ut", QKeySequence::Cut, [this] { CutRule(); }),
        AddCommand("Cop&y", QKeySequence::Copy, [this] { CopyRuleToClipboard(); }),
        paste_before_ = AddCommand("Pas&te before", Qt::CTRL | Qt::SHIFT | Qt::Key_V,
                                   [this] { PasteClipboardRule(Place::Before); }),
        paste_after_ = AddCommand("Past&e after", QKeySequence::Paste, [this] { PasteClipboardRule(Place::After); }),
        gui::kStretch,
    }));
    commands->addLayout(more);

    QVBoxLayout* column = gui::Column({grid_});
    column->setContentsMargins({});
    setLayout(column);
    column->addLayout(commands);
    UpdateCommands();

    connect(grid_, &RuleGrid::CellDoubleClicked, this,
            [this](int row, int cell) { OnGridDblClick(row, static_cast<RuleColumn>(cell)); });
    connect(&store_, &ObjectStore::ObjectRemoved, this, [this] {
        if (clipboard_) ForgetMissingObjects(store_, *clipboard_);
    });
}

// The key works while the grid has the focus, and the grid gets the focus back from the button.
QPushButton* RulePanel::AddCommand(const QString& text, const QKeySequence& key, const std::function<void()>& command) {
    QPushButton* button = gui::Button(text, this, [this, command] {
        grid_->setFocus();
        command();
        UpdateCommands();
        emit Edited();
    });
    button->setToolTip(key.toString(QKeySequence::NativeText));
    new QShortcut(key, grid_, button, &QPushButton::click, Qt::WidgetShortcut);
    return button;
}

void RulePanel::FillRuleGrid(std::vector<FilterRule> rules) {
    rules_->Reset(std::move(rules));
    grid_->SetCurrentCell(0, static_cast<int>(RuleColumn::Source));
    clipboard_.reset();
    UpdateCommands();
}

void RulePanel::UpdateCommands() {
    cut_->setEnabled(rules_->rowCount() > 1);
    paste_before_->setEnabled(clipboard_.has_value());
    paste_after_->setEnabled(clipboard_.has_value());
}

void RulePanel::InsertRuleRow(FilterRule rule, Place place) {
    const int row = grid_->CurrentRow() + (place == Place::After ? 1 : 0);
    rules_->InsertRule(row, std::move(rule));
    grid_->SetCurrentCell(row, static_cast<int>(RuleColumn::Source));
    grid_->scrollTo(grid_->currentIndex());
}

void RulePanel::CutRule() {
    const int row = grid_->CurrentRow();
    const int column = grid_->CurrentColumn();
    CopyRuleToClipboard();
    rules_->RemoveRule(row);
    grid_->SetCurrentCell(std::min(row, rules_->rowCount() - 1), column);
}

void RulePanel::CopyRuleToClipboard() {
    clipboard_ = rules_->GetRule(grid_->CurrentRow());
}

void RulePanel::PasteClipboardRule(Place place) {
    InsertRuleRow(*clipboard_, place);
}

void RulePanel::OnGridDblClick(int row, RuleColumn column) {
    if (column == RuleColumn::Number) return;
    emit Edited();
    FilterRule rule = rules_->GetRule(row);
    switch (column) {
        case RuleColumn::Time: CActivityTimeDlg(rule.time, this).Run(); break;
        case RuleColumn::Action: CActionDlg(rule, store_, agents_, this).Run(); break;
        case RuleColumn::Comment:
            rule.comment = EditComment(rule.comment, FilterRule::kMaxComment, this).value_or(rule.comment);
            break;
        default: return OpenPicker(row, column);
    }
    rules_->SetRule(row, std::move(rule));
    emit Edited();
}

void RulePanel::OpenPicker(int row, RuleColumn column) {
    CObjectListDlg* picker = nullptr;
    if (column == RuleColumn::Service) {
        picker = new CServiceListDlg(store_, this, kPickerButtons);
    } else {
        const NetObjectKinds kinds =
            NetObjectKinds(kAllNetObjects).setFlag(NetObjectKind::Users, column == RuleColumn::Source);
        picker = new CNetObjectsDlg(store_, this, kinds, kPickerButtons);
    }
    picker->List().Select(NamedObject(rules_->GetRule(row), column));
    // The pick arrives after the picker has closed, when the rule may already have moved.
    picker->OpenAsPicker(this, [this, column, rule = QPersistentModelIndex(rules_->index(row, 0))](ObjectId id) {
        if (rule.isValid()) OnObjectChosen(rule.row(), column, id);
    });
}

void RulePanel::OnObjectChosen(int row, RuleColumn column, ObjectId id) {
    FilterRule rule = rules_->GetRule(row);
    if (column == RuleColumn::Service) {
        rule.service = {id};
    } else {
        (column == RuleColumn::Source ? rule.source : rule.destination) = {id};
    }
    FitActionToSource(store_, rule);
    rules_->SetRule(row, std::move(rule));
    emit Edited();
}

}  // namespace quorvane::console
