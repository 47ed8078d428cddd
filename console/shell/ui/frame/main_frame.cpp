#include "console/shell/ui/frame/main_frame.h"

#include <algorithm>
#include <numeric>

#include <QActionGroup>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>

#include "console/shell/ui/frame/about.h"
#include "console/shell/ui/frame/password_dialogs.h"
#include "console/shell/ui/frame/preferences_dialog.h"
#include "platform/gui/help_window.h"
#include "platform/gui/keyboard_locks.h"
#include "platform/gui/manual.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr std::chrono::milliseconds kTickPeriod{500};
constexpr QSize kFirstSize(1280, 820);
constexpr QSize kRoomForBorders(16, 48);  // which the window manager adds
constexpr int kAgentWindowLines = 18;

constexpr std::pair<MenuCommand, ViewStyle> kViewStyles[] = {
    {MenuCommand::LargeIcons, ViewStyle::LargeIcons},
    {MenuCommand::SmallIcons, ViewStyle::SmallIcons},
    {MenuCommand::List, ViewStyle::List},
    {MenuCommand::Details, ViewStyle::Details},
};

}  // namespace

CCommunWnd::CCommunWnd(ObjectStore& store, SharedSettings& settings) : store_(store), settings_(settings) {
    setWindowTitle(kConsoleName);
    setCentralWidget(workspace_);
    resize(kFirstSize.boundedTo(screen()->availableSize() - kRoomForBorders));

    auto* keyboard_locks = new gui::KeyboardLocks;
    statusBar()->addPermanentWidget(keyboard_locks);
    AddTimerWindow(keyboard_locks, [keyboard_locks] { keyboard_locks->Refresh(); });

    OfferFileCommands();
    OfferViewStyles();
    OfferWindowCommands();
    OfferHelp();
    connect(&store_, &ObjectStore::ObjectRemoved, this, &CCommunWnd::CloseAgentWindow);
}

CCommunWnd::~CCommunWnd() {
    DestroyChildWindows();
}

void CCommunWnd::OfferFileCommands() {
    Offer(MenuCommand::ChangePassword, [this] { ChangePassword(); });
    Offer(MenuCommand::Lock, [this] { CUnlockDlg(controlling_password_, this).Run(); }).setEnabled(false);
    Offer(MenuCommand::Preferences, [this] { CPreferencesDlg(settings_, this).Run(); });
    Offer(MenuCommand::Exit, [this] { close(); });
}

void CCommunWnd::OfferWindowCommands() {
    Offer(MenuCommand::Cascade, [this] { workspace_->cascadeSubWindows(); });
    Offer(MenuCommand::Tile, [this] { workspace_->tileSubWindows(); });
    Offer(MenuCommand::ArrangeIcons, [this] { workspace_->ArrangeIcons(); });
    Offer(MenuCommand::ArrangeAgents, [this] { workspace_->ArrangeAgents(); });
    Offer(MenuCommand::ExpandAgents, [this] { workspace_->ExpandAgents(); });
}

void CCommunWnd::OfferViewStyles() {
    auto* one_of = new QActionGroup(this);
    for (const auto& [command, style] : kViewStyles) {
        QAction& action = Offer(command, [this, chosen = style] {
            if (CAgentWindowFrame* frame = workspace_->ActiveAgentFrame()) frame->SetViewStyle(chosen);
        });
        action.setCheckable(true);
        one_of->addAction(&action);
    }
    connect(workspace_, &QMdiArea::subWindowActivated, this, &CCommunWnd::UpdateViewStyles);
    UpdateViewStyles();
}

void CCommunWnd::OfferHelp() {
    Offer(MenuCommand::HelpContents, [this] { gui::ShowHelp(gui::kManualContents, this); });
    Offer(MenuCommand::HelpSearch, [this] { gui::ShowHelp(gui::kManualContents, this).StartSearch(); });
    Offer(MenuCommand::HelpOnHelp, [this] { gui::ShowHelp("README.md#how-to-use-help", this); });
    Offer(MenuCommand::About, [this] { ShowAbout(this); });
    new QShortcut(QKeySequence(Qt::Key_F1), this, [this] { gui::ShowHelp("console.md#main-window", this); });
}

void CCommunWnd::UpdateViewStyles() {
    const CAgentWindowFrame* frame = workspace_->ActiveAgentFrame();
    for (const auto& [command, style] : kViewStyles) {
        commands_.Action(command).setEnabled(frame != nullptr);
        commands_.Action(command).setChecked(frame != nullptr && frame->GetViewStyle() == style);
    }
}

void CCommunWnd::AddTimerWindow(QObject* receiver, std::function<void()> tick) {
    connect(&tick_, &QTimer::timeout, receiver, std::move(tick));
}

void CCommunWnd::SetControllingPassword(std::string password) {
    controlling_password_ = std::move(password);
    commands_.Action(MenuCommand::Lock).setEnabled(!controlling_password_.empty());
}

void CCommunWnd::AskControllingPassword(const std::function<void(QDialog&)>& opened) {
    const QScopedValueRollback asking(asking_for_password_, true);
    CControllingPasswordDlg dialog(this);
    if (opened) opened(dialog);
    if (dialog.Run()) SetControllingPassword(dialog.Password());
}

void CCommunWnd::ChangePassword() {
    CChangePasswordDlg dialog(controlling_password_, this);
    if (!dialog.Run()) return;
    SetControllingPassword(dialog.NewPassword());
    emit ControllingPasswordChanged();
}

CChildFrame& CCommunWnd::AddAlertsWindow(QWidget* view) {
    return *(alerts_ = AddRecordWindow(view, "Alerts view", MenuCommand::ShowAlerts));
}

CChildFrame& CCommunWnd::AddLogsWindow(QWidget* view) {
    return *(logs_ = AddRecordWindow(view, "Logs view", MenuCommand::ShowLogs));
}

CChildFrame* CCommunWnd::AddRecordWindow(QWidget* view, const QString& title, MenuCommand shown_by) {
    auto* frame = new CChildFrame;
    frame->setWidget(view);
    frame->setWindowTitle(title);
    frame->setWindowIcon(Offer(shown_by, [frame] { frame->BringUp(); }).icon());
    workspace_->addSubWindow(frame);
    frame->hide();
    return frame;
}

CAgentWindowFrame* CCommunWnd::OpenAgentWindow(ObjectId agent) {
    CAgentWindowFrame* frame = workspace_->FindAgentFrame(agent);
    if (frame == nullptr) return CreateAgentWindow(agent, std::nullopt);
    frame->setWindowTitle(gui::ToQString(store_.GetObjectName(agent)));
    frame->BringUp();
    emit frame->Reopened();
    return frame;
}

void CCommunWnd::CloseAgentWindow(ObjectId agent) {
    if (CAgentWindowFrame* frame = workspace_->FindAgentFrame(agent)) frame->close();
}

CAgentWindowFrame* CCommunWnd::CreateAgentWindow(ObjectId agent, const std::optional<WindowLayout>& layout) {
    if (!make_agent_frame_ || store_.GetObjectType(agent) != ObjectType::Agent) return nullptr;
    CAgentWindowFrame* frame = make_agent_frame_(agent);
    if (frame == nullptr) return nullptr;
    frame->setWindowTitle(gui::ToQString(store_.GetObjectName(agent)));
    workspace_->addSubWindow(frame);
    ShowWithLayout(*frame, layout.value_or(WindowLayout{}));
    if (!frame->isMinimized()) frame->BringUp();
    return frame;
}

void CCommunWnd::ShowSavedWindows() {
    const ConsoleLayout saved = LoadWindowLayout(store_);
    ShowWithLayout(*this, saved.main.value_or(WindowLayout{}));
    ShowRecordWindows(saved);
    OpenSavedAgentWindows(saved);
    tick_.start(kTickPeriod);
}

// At first they lie under the room for one agent, each over the whole width, which their columns need.
void CCommunWnd::ShowRecordWindows(const ConsoleLayout& saved) {
    const QSize room = workspace_->viewport()->size();
    const int top = std::min(fontMetrics().lineSpacing() * kAgentWindowLines, room.height() / 2);
    const int middle = std::midpoint(top, room.height());
    const WindowLayout upper{.top = top, .right = room.width(), .bottom = middle};
    const WindowLayout lower{.top = middle, .right = room.width(), .bottom = room.height()};
    if (alerts_) ShowWithLayout(*alerts_, saved.alerts.value_or(upper));
    if (logs_) ShowWithLayout(*logs_, saved.logs.value_or(lower));
}

void CCommunWnd::OpenSavedAgentWindows(const ConsoleLayout& saved) {
    if (!saved.agents) {
        for (const ObjectEntry& agent : store_.ListObjects(ObjectType::Agent)) OpenAgentWindow(agent.id);
        return;
    }
    for (const auto& [agent, layout] : *saved.agents) {
        if (workspace_->FindAgentFrame(agent) == nullptr) CreateAgentWindow(agent, layout);
    }
}

void CCommunWnd::closeEvent(QCloseEvent* event) {
    event->setAccepted(ConfirmExit());
    if (event->isAccepted()) Finish();
}

void CCommunWnd::EndSession() {
    SaveState();
    hide();
    Finish();
}

bool CCommunWnd::ConfirmExit() {
    if (!AskYesNo("Are you sure you want to exit the Manager?")) return false;
    SaveState();
    return true;
}

ConsoleLayout CCommunWnd::CurrentLayout() const {
    ConsoleLayout layout{.main = LayoutOf(*this), .agents = std::vector<AgentWindowLayout>()};
    if (alerts_) layout.alerts = LayoutOf(*alerts_);
    if (logs_) layout.logs = LayoutOf(*logs_);
    for (const CAgentWindowFrame* frame : workspace_->AgentFrames(QMdiArea::StackingOrder))
        layout.agents->push_back({frame->AgentId(), LayoutOf(*frame)});
    return layout;
}

// The store reports a failure itself, and writes its object table with every change.
void CCommunWnd::SaveState() {
    store_.Change({[this] { return isMinimized() ? Result::Ok : SaveWindowLayout(store_, CurrentLayout()); },
                   [this] { return settings_.SaveSettings(store_); }});
}

void CCommunWnd::Finish() {
    tick_.stop();
    emit Closed();
}

void CCommunWnd::DestroyChildWindows() {
    workspace_->disconnect(this);
    qDeleteAll(workspace_->subWindowList());
}

}  // namespace quorvane::console
