#include "console/agentlink/ui/command_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "console/agentlink/ui/command_panes.h"
#include "console/agentlink/ui/temp_rule_pane.h"
#include "console/shell/messages.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

// In the order of the mode list.
constexpr Facility kModes[] = {Facility::Firewall, Facility::Nat};

struct AgentCommandEntry {
    Facility mode;
    const char* text;
    Request code;
    const char* icon;
};

constexpr AgentCommandEntry kCommands[] = {
    {Facility::Firewall, "Install Strategy", Request::LoadFwFilter, "install"},
    {Facility::Firewall, "Install Temporary Rule", Request::LoadTempRules, "time"},
    {Facility::Firewall, "Reset Firewall Counters", Request::ClearStatistics, "refresh"},
    {Facility::Firewall, "Clear Log File", Request::ClearLog, "delete"},
    {Facility::Firewall, "Suspend Operations", Request::DisableFirewall, "suspend"},
    {Facility::Firewall, "Resume Operations", Request::EnableFirewall, "resume"},
    {Facility::Firewall, "Set Encryption Key", Request::SetCryptionKey, "key"},
    {Facility::Nat, "Install NAT Strategy", Request::LoadNatMainSettings, "install"},
    {Facility::Nat, "Reset NAT Counters", Request::ClearNatCounters, "refresh"},
    {Facility::Nat, "Clear Log File", Request::ClearLog, "delete"},
    {Facility::Nat, "Set Encryption Key", Request::SetCryptionKey, "key"},
};

constexpr int kCodeRole = Qt::UserRole;
constexpr QSize kParametersSize(400, 290);  // room for the largest pane, so that choosing one moves nothing
constexpr int kCommandsWidth = 210;
constexpr int kReasonLines = 2;

CCommandPane* NewPane(const QString& text, Request code, const AgentSession& session, const CommandPreset& preset) {
    switch (code) {
        case Request::LoadFwFilter: return new CStrategyPane(session);
        case Request::LoadNatMainSettings: return new CNatStrategyPane(session);
        case Request::LoadTempRules: return new CTempRulePane(session, preset);
        case Request::SetCryptionKey: return new CKeyPane(session);
        default: return new PlainCommandPane(session, text, code);
    }
}

}  // namespace

CCommandDlg::CCommandDlg(AgentSession* session, std::optional<CommandPreset> preset, QWidget* parent)
    : Dialog("Commands", "agents.md#commands", parent, kCancel), session_(session), preset_(std::move(preset)) {
    BuildBody();
    execute_ = AddButton("E&xecute", this, &CCommandDlg::OnExecute);
    execute_->setDefault(true);

    mode_->setCurrentIndex(session && !session->HasFirewall() && session->Offers(Facility::Nat));
    FillCommandList();
    connect(commands_, &QListWidget::currentRowChanged, this, &CCommandDlg::MakePane);
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
        FillCommandList();
        commands_->setCurrentRow(0);
    });
    if (preset_) commands_->setCurrentRow(0);
    SetRunning(false);
    if (session && commands_->count() == 0) ReportMessage(Report::Information, "Unknown command.");
}

void CCommandDlg::BuildBody() {
    mode_ = new QComboBox;
    mode_->addItems({"Firewall", "NAT"});
    commands_ = new QListWidget;
    commands_->setObjectName("Command");
    commands_->setFixedWidth(kCommandsWidth);
    auto* choice = new gui::Form;
    choice->Add("&Mode:", mode_);
    auto* left = new QVBoxLayout;
    left->addLayout(choice);
    left->addWidget(commands_);

    parameters_ = gui::Group("Parameters");
    parameters_->setLayout(new QVBoxLayout);
    parameters_->setMinimumSize(kParametersSize);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(parameters_, 1);
    Body().addLayout(columns, 1);

    const auto named = [](const char* name, QLabel* label) {
        label->setObjectName(name);
        return label;
    };
    status_ = named("Status", gui::Label());
    outcome_ = named("Outcome", gui::Label());
    outcome_->setStyleSheet("font-weight: bold");
    reason_ = named("Reason", gui::Paragraph());
    reason_->setMinimumHeight(kReasonLines * fontMetrics().lineSpacing());
    reason_->setAlignment(Qt::AlignTop);
    gauge_ = new gui::CGauge;
    Body().addLayout(gui::Row({status_, outcome_, gui::kStretch, gauge_}));
    Body().addWidget(reason_);
}

bool CCommandDlg::IsModeOffered() const {
    return session_ && session_->Offers(kModes[mode_->currentIndex()]);
}

void CCommandDlg::FillCommandList() {
    commands_->clear();
    if (!session_) return;
    for (const AgentCommandEntry& entry : kCommands) {
        if (entry.mode != kModes[mode_->currentIndex()] || (preset_ && entry.code != Request::LoadTempRules)) continue;
        auto* item = new QListWidgetItem(gui::Icon(entry.icon), entry.text, commands_);
        item->setData(kCodeRole, static_cast<int>(entry.code));
    }
}

void CCommandDlg::MakePane() {
    ++run_;
    delete std::exchange(pane_, nullptr);
    if (const QListWidgetItem* item = commands_->currentItem(); item && session_) {
        const auto code = static_cast<Request>(item->data(kCodeRole).toInt());
        pane_ = NewPane(item->text(), code, *session_, preset_.value_or(CommandPreset{}));
        parameters_->layout()->addWidget(pane_);
        pane_->show();
    }
    parameters_->setTitle(pane_ ? pane_->Caption() : "Parameters");
    outcome_->clear();
    reason_->clear();
    SetRunning(false);
}

void CCommandDlg::OnExecute() {
    // What has been sent cannot be called back: aborting only stops the waiting.
    if (running_) return SetRunning(false);

    ++run_;
    const CCommandPane::Sender send = pane_->Execute();
    if (!send) return;
    if (!session_) return OnResult(CommandResult::LinkLost());
    outcome_->clear();
    reason_->clear();
    SetRunning(true);
    const CommandDone unattended = session_->ShowingFailureOf(gui::ToLatin1(commands_->currentItem()->text()));
    send(*session_, [self = QPointer(this), run = run_, unattended](const CommandResult& result) {
        if (self && self->isVisible() && self->run_ == run) return self->OnResult(result);
        unattended(result);
    });
}

void CCommandDlg::OnResult(const CommandResult& result) {
    SetRunning(false);
    outcome_->setText(result.Succeeded() ? "Succeded" : "Failed");
    reason_->setText(gui::ToQString(result.reason));
    strategy_to_mend_ = pane_->OnResult(result);
    if (strategy_to_mend_ != kNoObject) reject();
}

void CCommandDlg::SetRunning(bool running) {
    running_ = running;
    const bool ready = pane_ && IsModeOffered();
    execute_->setText(running ? "&Abort" : "E&xecute");
    execute_->setEnabled(running || ready);
    status_->setText(running ? "In progress..." : ready ? "Ready" : "Select a command");
    gauge_->setVisible(running);
    mode_->setEnabled(!running && !preset_);
    commands_->setEnabled(!running && IsModeOffered());
    parameters_->setEnabled(!running);
}

}  // namespace quorvane::console
