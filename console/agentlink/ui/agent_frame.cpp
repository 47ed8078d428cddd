#include "console/agentlink/ui/agent_frame.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include "console/agentlink/ui/agent_window.h"
#include "console/agentlink/ui/connection_view.h"
#include "console/agentlink/ui/login_windows.h"
#include "platform/gui/form.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

struct PaneShape {
    StatusPane pane;
    const char* name;
    int stretch;
};

constexpr PaneShape kStatusPanes[] = {
    {StatusPane::Activity, "Activity", 8},
    {StatusPane::Result, "Result", 3},
    {StatusPane::Report, "Report", 4},
    {StatusPane::Role, "Role", 2},
};

constexpr int kLeastUsersHeight = 120;

}  // namespace

AgentFrame::AgentFrame(CAgent agent, LinkServices services, CCommunWnd& main)
    : CAgentWindowFrame(agent.GetId()),
      session_(new AgentSession(std::move(agent), services, std::make_unique<LoginWindows>(main))),
      pane_(new CAgentWindow(*session_)),
      view_(new CRealTimeConnectionView(*session_, main.Settings())) {
    // Children go in the order in which they came, so the session outlasts the widgets that show it.
    session_->setParent(this);
    BuildStatusBar();
    SetPanes(pane_, view_, pane_->TrafficBox());

    // A time-out may put up a message, and a timer stands still, for every agent, until its own handler has returned.
    main.AddTimerWindow(session_,
                        [this] { QMetaObject::invokeMethod(session_, &AgentSession::Tick, Qt::QueuedConnection); });
    connect(&main, &CCommunWnd::ControllingPasswordChanged, session_,
            [this, &main] { session_->SendControllingPassword(main.GetControllingPassword()); });
    connect(this, &AgentFrame::Reopened, session_, &AgentSession::ReloadAgent);
    connect(this, &AgentFrame::ViewStyleChanged, view_, &CRealTimeConnectionView::SetStyle);
    connect(session_, &AgentSession::StateChanged, this, &AgentFrame::ShowRole);
    connect(pane_, &CAgentWindow::MonitorUsersClicked, this, &AgentFrame::ToggleUsers);
    connect(pane_, &CAgentWindow::NewUserClicked, view_, &CRealTimeConnectionView::NewUser);
    connect(pane_, &CAgentWindow::CommandsClicked, this, &AgentFrame::CommandsRequested);
    connect(pane_, &CAgentWindow::WizardClicked, this, &AgentFrame::WizardRequested);
    connect(view_, &CRealTimeConnectionView::ReportRequested, this, &AgentFrame::ReportRequested);
}

bool AgentFrame::event(QEvent* event) {
    const bool handled = CAgentWindowFrame::event(event);
    // It starts without the users. Its borders are known only once it is inside the main window.
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        ensurePolished();
        resize(ExpandedSize());
    }
    if (event->type() == QEvent::Resize) pane_->SetUsersShown(AreUsersShown());
    return handled;
}

void AgentFrame::BuildStatusBar() {
    for (const PaneShape& shape : kStatusPanes) {
        QLabel* label = gui::Label();
        label->setObjectName(shape.name);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        StatusBar().addWidget(label, shape.stretch);

        const auto show = [this, label, pane = shape.pane] { label->setText(gui::ToQString(session_->Status(pane))); };
        connect(session_, &AgentSession::StatusChanged, label, show);
        show();
    }
}

void AgentFrame::ShowRole() {
    setWindowIcon(gui::Icon(session_->IsConnected() && session_->IsCommander() ? "command" : "agent"));
}

void AgentFrame::ToggleUsers() {
    const bool hide = AreUsersShown();
    if (isMaximized()) showNormal();
    const int without_users = ExpandedSize().height();
    const int down_to_the_bottom = std::max(parentWidget()->height() - y(), without_users + kLeastUsersHeight);
    resize(width(), hide ? without_users : down_to_the_bottom);
}

}  // namespace quorvane::console
