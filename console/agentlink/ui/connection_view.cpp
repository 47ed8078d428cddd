#include "console/agentlink/ui/connection_view.h"

#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QTreeView>

#include "console/agentlink/temp_rule.h"
#include "console/agentlink/ui/connection_dialog.h"
#include "console/agentlink/ui/host_dialogs.h"
#include "platform/gui/application.h"
#include "platform/gui/icons.h"

namespace quorvane::console {
namespace {

constexpr int kColumnCharacters[] = {22, 15, 13, 13, 13};
constexpr QSize kLargeIconCell(130, 66);
constexpr QSize kSmallIconCell(170, 22);

}  // namespace

CRealTimeConnectionView::CRealTimeConnectionView(AgentSession& session, const SharedSettings& settings)
    : session_(session),
      settings_(settings),
      hosts_(session.Connections(), settings),
      details_(new QTreeView),
      icons_(new QListView),
      host_menu_(new QMenu(this)) {
    sorted_.setSourceModel(&hosts_);
    sorted_.setSortRole(HostsModel::kSortRole);
    SetUpViews();
    BuildHostMenu();
}

void CRealTimeConnectionView::SetStyle(ViewStyle style) {
    if (style == ViewStyle::Details) return setCurrentWidget(details_);
    const bool large = style == ViewStyle::LargeIcons;
    const int icon_size = large ? gui::kLargeIconSize : gui::kSmallIconSize;
    icons_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    icons_->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setIconSize({icon_size, icon_size});
    icons_->setGridSize(large ? kLargeIconCell : kSmallIconCell);
    icons_->setWrapping(true);
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    setCurrentWidget(icons_);
}

void CRealTimeConnectionView::NewUser() {
    CNewUserDlg(session_.Connections(), window()).Run();
}

void CRealTimeConnectionView::SetUpViews() {
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{details_, icons_}) {
        addWidget(view);
        view->setModel(&sorted_);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& position) { ShowHostMenu(view->viewport()->mapToGlobal(position)); });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { OpenConnections(index.data(HostsModel::kAddressRole).toUInt()); });
    }
    icons_->setSelectionModel(details_->selectionModel());

    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->setAllColumnsShowFocus(true);
    for (int column = 0; const int characters : kColumnCharacters) {
        details_->setColumnWidth(column++, characters * fontMetrics().horizontalAdvance('0'));
    }
    details_->header()->setSectionsClickable(true);
    connect(details_->header(), &QHeaderView::sectionClicked, this, &CRealTimeConnectionView::SortBy);
}

void CRealTimeConnectionView::BuildHostMenu() {
    const auto add = [this](const QString& icon, const QString& text, const std::function<void(uint32_t)>& command) {
        return host_menu_->addAction(gui::Icon(icon), text, this, [this, command] {
            if (const std::optional<uint32_t> host = SelectedHost()) command(*host);
        });
    };
    host_menu_->addAction(gui::Icon("add"), "&New user", this, &CRealTimeConnectionView::NewUser);
    add("edit", "&Edit user", [this](uint32_t host) { EditUser(host); });
    add("delete", "&Delete user", [this](uint32_t host) { session_.Connections().RemoveHost(host); });
    host_menu_->addAction("Delete &all users", this, [this] { session_.Connections().DeleteAllHosts(); });
    host_menu_->addSeparator();
    suspend_ = add("suspend", "&Suspend user", [this](uint32_t host) { SuspendUser(host); });
    add("report", "&Connection report", [this](uint32_t host) { emit ReportRequested(host); });
}

// Names read best from A to Z, and figures with the largest first.
void CRealTimeConnectionView::SortBy(int column) {
    const Qt::SortOrder order = column == HostsModel::kUser ? Qt::AscendingOrder : Qt::DescendingOrder;
    sorted_.sort(column, order);
    details_->header()->setSortIndicator(column, order);
    details_->header()->setSortIndicatorShown(column != HostsModel::kServices);
}

std::optional<uint32_t> CRealTimeConnectionView::SelectedHost() const {
    const QModelIndexList selected = details_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front().data(HostsModel::kAddressRole).toUInt();
}

void CRealTimeConnectionView::ShowHostMenu(const QPoint& position) {
    if (!SelectedHost()) return;
    suspend_->setEnabled(session_.IsCommander() && session_.IsConnected());
    host_menu_->popup(position);
}

void CRealTimeConnectionView::OpenConnections(uint32_t host) {
    QPointer<QWidget>& dialog = detail_windows_[host];
    if (!dialog || dialog->isHidden()) dialog = new CConnectionDlg(session_, settings_, host, this);
    gui::BringToFront(*dialog);
}

void CRealTimeConnectionView::EditUser(uint32_t host) {
    const QPointer hosts(&session_.Connections());
    const HostNames names = hosts->NamesOf(host);
    CHostEditorDlg editor(host, names, window());
    if (editor.Run() && hosts) hosts->SetNames(host, {names.ip_name, editor.GetLogicalName()});
}

void CRealTimeConnectionView::SuspendUser(uint32_t host) {
    const QPointer session(&session_);
    CSuspendUserDlg dialog(window());
    if (!dialog.Run() || !session) return;
    session->Run(BuildUserSuspension(host, dialog.GetMinutes()), session->ShowingFailureOf("Suspend user"));
}

}  // namespace quorvane::console
