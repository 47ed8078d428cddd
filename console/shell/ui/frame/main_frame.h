#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "console/shell/object_store.h"
#include "console/shell/settings.h"
#include "console/shell/ui/frame/command_bars.h"
#include "console/shell/ui/frame/workspace.h"

namespace quorvane::console {

// The console's main window. The other areas hang their commands and windows into it.
class CCommunWnd : public QMainWindow {
    Q_OBJECT

public:
    // Gives null if the agent cannot be loaded.
    using AgentFrameFactory = std::function<CAgentWindowFrame*(ObjectId agent)>;

    CCommunWnd(ObjectStore& store, SharedSettings& settings);
    ~CCommunWnd() override;

    ObjectStore& Store() { return store_; }
    SharedSettings& Settings() { return settings_; }
    Workspace& Windows() { return *workspace_; }

    // Puts a command into its menu and onto the tool bar.
    QAction& Offer(MenuCommand command, std::function<void()> handler) {
        return commands_.Offer(command, std::move(handler));
    }

    // Each takes a view into its window, which appears with the saved windows, and offers the command that shows it.
    CChildFrame& AddAlertsWindow(QWidget* view);
    CChildFrame& AddLogsWindow(QWidget* view);

    void SetAgentFrameFactory(AgentFrameFactory factory) { make_agent_frame_ = std::move(factory); }
    // Opens an agent's window, or brings up the one it has. Null if the id is no agent's.
    CAgentWindowFrame* OpenAgentWindow(ObjectId agent);
    // Happens by itself when an agent is deleted.
    void CloseAgentWindow(ObjectId agent);

    // Calls `tick` twice a second for as long as the receiver lives.
    void AddTimerWindow(QObject* receiver, std::function<void()> tick);

    // The one password by which this console controls agents. It is empty at start and never stored.
    const std::string& GetControllingPassword() const { return controlling_password_; }
    void SetControllingPassword(std::string password);
    // Insists on a password. Other agents' log-ins go on meanwhile, and must not ask a second time.
    // `opened` gets the dialog, for a caller that may have to end it.
    void AskControllingPassword(const std::function<void(QDialog&)>& opened = {});
    bool IsAskingForPassword() const { return asking_for_password_; }

    // Shows the main window and its children where they were left, and starts the tick.
    void ShowSavedWindows();
    // Saves without a question and closes, as at log-off.
    void EndSession();
    // For the exit: the children go before whatever their contents refer to.
    void DestroyChildWindows();

signals:
    // The administrator has chosen a new one, which the controlled agents are to be sent.
    void ControllingPasswordChanged();
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OfferFileCommands();
    void OfferWindowCommands();
    void OfferViewStyles();
    void OfferHelp();
    void UpdateViewStyles();
    void ChangePassword();

    CChildFrame* AddRecordWindow(QWidget* view, const QString& title, MenuCommand shown_by);
    void ShowRecordWindows(const ConsoleLayout& saved);
    void OpenSavedAgentWindows(const ConsoleLayout& saved);
    CAgentWindowFrame* CreateAgentWindow(ObjectId agent, const std::optional<WindowLayout>& layout);

    bool ConfirmExit();
    ConsoleLayout CurrentLayout() const;
    void SaveState();
    void Finish();

    ObjectStore& store_;
    SharedSettings& settings_;
    CommandBars commands_{*this};
    Workspace* workspace_ = new Workspace;
    QPointer<CChildFrame> alerts_;
    QPointer<CChildFrame> logs_;
    AgentFrameFactory make_agent_frame_;
    QTimer tick_{this};
    std::string controlling_password_;
    bool asking_for_password_ = false;
};

}  // namespace quorvane::console
