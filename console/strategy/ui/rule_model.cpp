#include "console/strategy/ui/rule_model.h"

#include <QColor>
#include <QTextDocument>

#include "console/strategy/rule_text.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

// Translucent, so that they suit light and dark windows alike.
constexpr QColor kPassTint{46, 160, 67, 36};
constexpr QColor kRefuseTint{218, 54, 51, 36};
constexpr QColor kMissingTint{240, 170, 0, 60};

constexpr uint16_t kVerdictBits = kActionPass | kActionReject | kActionIgnore;

QString ObjectIcon(const ObjectStore& store, ObjectId id) {
    return gui::ToQString(GetObjectTypeIcon(store.GetObjectType(id)));
}

QString PartyIcon(ObjectStore& store, const RuleParty& party) {
    if (party.address) return "host";
    const bool user_group = store.GetObjectType(party.object) == ObjectType::Group && NamesUsers(store, party);
    return user_group ? "user_group" : ObjectIcon(store, party.object);
}

QString GetActionIcon(uint16_t action) {
    if ((action & kVerdictBits) == kActionReject) return "reject";
    if ((action & kVerdictBits) != kActionPass) return "ignore";
    if (action & kActionAuthenticate) return "authenticate";
    return action & kActionEncrypt ? "encryption" : "pass";
}

QString CellIcon(ObjectStore& store, const FilterRule& rule, RuleColumn column) {
    switch (column) {
        case RuleColumn::Source: return PartyIcon(store, rule.source);
        case RuleColumn::Destination: return PartyIcon(store, rule.destination);
        case RuleColumn::Service: return rule.service.IsChosen() ? "service" : "";
        case RuleColumn::Time: return "time";
        case RuleColumn::Action: return GetActionIcon(rule.action);
        default: return {};
    }
}

QVariant CellTint(const FilterRule& rule, RuleColumn column) {
    const auto unless = [](bool chosen) { return chosen ? QVariant() : kMissingTint; };
    switch (column) {
        case RuleColumn::Source: return unless(rule.source.IsChosen());
        case RuleColumn::Destination: return unless(rule.destination.IsChosen());
        case RuleColumn::Service: return unless(rule.service.IsChosen());
        case RuleColumn::Action: return (rule.action & kActionPass) != 0 ? kPassTint : kRefuseTint;
        default: return {};
    }
}

}  // namespace

RuleModel::RuleModel(CFilter& strategy, QObject* parent) : QAbstractTableModel(parent), strategy_(strategy) {
    Reset(strategy.Rules());
    connect(&strategy.Store(), &ObjectStore::ObjectRemoved, this, &RuleModel::OnObjectRemoved);
}

void RuleModel::Reset(std::vector<FilterRule> rules) {
    beginResetModel();
    strategy_.Rules() = std::move(rules);
    if (strategy_.Rules().empty()) strategy_.Rules().push_back(NewRule());
    for (FilterRule& rule : strategy_.Rules()) {
        ForgetMissingObjects(strategy_.Store(), rule);
        if (rule.action == 0) rule.action = kActionPass;
    }
    endResetModel();
}

// Objects can be deleted from the pickers, and the next new one may get the same id.
void RuleModel::OnObjectRemoved() {
    for (FilterRule& rule : strategy_.Rules()) ForgetMissingObjects(strategy_.Store(), rule);
    RowsChanged(0, rowCount() - 1);
}

void RuleModel::SetRule(int row, FilterRule rule) {
    strategy_.Rules()[row] = std::move(rule);
    RowsChanged(row, row);
}

void RuleModel::InsertRule(int row, FilterRule rule) {
    beginInsertRows({}, row, row);
    strategy_.Rules().insert(strategy_.Rules().begin() + row, std::move(rule));
    endInsertRows();
}

void RuleModel::RemoveRule(int row) {
    beginRemoveRows({}, row, row);
    strategy_.Rules().erase(strategy_.Rules().begin() + row);
    endRemoveRows();
}

void RuleModel::RowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, kRuleColumns - 1));
}

int RuleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(strategy_.Rules().size());
}

int RuleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kRuleColumns;
}

QVariant RuleModel::data(const QModelIndex& cell, int role) const {
    const FilterRule& rule = GetRule(cell.row());
    const auto column = static_cast<RuleColumn>(cell.column());
    const auto text = [&] { return gui::ToQString(GetCellText(strategy_.Store(), rule, cell.row(), column)); };
    switch (role) {
        case Qt::DisplayRole: return text().replace("\r\n", " ");
        case Qt::ToolTipRole: return text().isEmpty() ? QString() : Qt::convertFromPlainText(text().remove('\r'));
        case Qt::DecorationRole: return gui::Icon(CellIcon(strategy_.Store(), rule, column));
        case Qt::BackgroundRole: return CellTint(rule, column);
        case Qt::TextAlignmentRole: return column == RuleColumn::Number ? QVariant(Qt::AlignCenter) : QVariant();
        default: return {};
    }
}

QVariant RuleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return gui::ToQString(GetColumnName(static_cast<RuleColumn>(section)));
}

}  // namespace quorvane::console
