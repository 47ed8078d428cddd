#include "console/strategy/ui/action_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <fmt/format.h>

#include "console/shell/agent_keys.h"
#include "console/shell/ui/agent_editor.h"
#include "console/strategy/ui/setting_fields.h"
#include "console/strategy/vpn_partners.h"
#include "platform/gui/icons.h"
#include "platform/gui/read_integer.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr uint32_t kShortestAccess = 4;
constexpr uint32_t kLongestAccess = 1440;
constexpr int kAccessDigits = 4;

constexpr uint32_t kShortestLifetime = 3;
constexpr uint32_t kLongestLifetime = 600;
constexpr uint16_t kDefaultLifetime = 30;
constexpr int kLifetimeDigits = 3;

// An algorithm's number is its place in this list, counted from 1.
constexpr const char* kAlgorithms[] = {"RSA/RC2", "RSA/RC4", ""};

}  // namespace

CActionDlg::CActionDlg(FilterRule& rule, ObjectStore& store, const AgentAccess& agents, QWidget* parent)
    : Dialog("Action", "strategies.md#action", parent),
      rule_(rule),
      store_(store),
      agents_(agents),
      authenticates_(NamesUsers(store, rule.source)) {
    AddVerdicts();
    AddAuthentication();
    AddEncryption();
    Body().addStretch();
}

template <typename Button>
Button* CActionDlg::AddBit(uint16_t bit, const QString& text, const QString& icon) {
    auto* button = new Button(text);
    button->setIcon(gui::Icon(icon));
    button->setChecked((rule_.action & bit) != 0);
    bits_.push_back({bit, button});
    return button;
}

void CActionDlg::AddVerdicts() {
    pass_ = AddBit<QRadioButton>(kActionPass, "&Pass", "pass");
    verdicts_->setLayout(gui::Row({pass_, AddBit<QRadioButton>(kActionIgnore, "&Ignore", "ignore"),
                                   AddBit<QRadioButton>(kActionReject, "&Reject", "reject"), gui::kStretch}));
    verdicts_->layout()->setContentsMargins({});
    verdicts_->setEnabled(!authenticates_);

    gui::Form* form = AddGroup("Traffic that matches the rule");
    form->Add(verdicts_);
    form->addRow(gui::Row({AddBit<QCheckBox>(kActionAlert, "&Alert", "alert"),
                           AddBit<QCheckBox>(kActionLog, "&Log", "log"), gui::kStretch}));
}

// The button only shows what the source has decided. It stands apart from the verdicts, as it goes together with Pass.
void CActionDlg::AddAuthentication() {
    auto* authenticate = new QRadioButton("A&uthenticate");
    authenticate->setIcon(gui::Icon("authenticate"));
    authenticate->setChecked(authenticates_);
    authenticate->setEnabled(authenticates_);
    connect(authenticate, &QRadioButton::clicked, [authenticate] { authenticate->setChecked(true); });

    const uint32_t minutes = rule_.access_minutes != 0 ? rule_.access_minutes : FilterRule::kDefaultAccessMinutes;
    access_time_ = new gui::NumberField(kAccessDigits, authenticates_ ? minutes : kShortestAccess);
    AddDependentForm(*AddGroup("Users"), authenticate)->Add("with an access for", access_time_, "min.");
}

void CActionDlg::AddEncryption() {
    const bool encrypts = rule_.Encrypts() && !authenticates_;
    const RuleTunnel shown = encrypts ? rule_.tunnel : RuleTunnel{kDefaultLifetime, kDefaultLifetime, 1};
    encryption_ = AddBit<QCheckBox>(kActionEncrypt, "&Encryption", "encryption");
    encryption_->setChecked(encrypts);
    encryption_->setEnabled(!authenticates_);
    connect(encryption_, &QCheckBox::toggled, this, &CActionDlg::SetEncryptionMode);
    if (encrypts) SetEncryptionMode(true);

    gui::Form* form = AddDependentForm(*AddGroup("VPN"), encryption_);
    for (const char* name : kAlgorithms) algorithm_->addItem(name);
    form->Add("with algoritm", algorithm_)
        ->setCurrentIndex(std::clamp(shown.algorithm - 1, 0, algorithm_->count() - 1));
    lifetime_ = form->Add("Time to live of security\n association",
                          new gui::NumberField(kLifetimeDigits, shown.lifetime_minutes), "min.");
    key_lifetime_ = form->Add("Time to live of security \nassociation private key",
                              new gui::NumberField(kLifetimeDigits, shown.key_lifetime_minutes), "min.");
    form->Add("Partner agent", partner_);
    form->addRow(QString(), gui::Row({gui::Button("&New agent", this, &CActionDlg::OnNewAgent),
                                      gui::Button("E&dit", this, &CActionDlg::OnEditAgent)}));

    std::vector<ObjectEntry> agents = store_.ListObjects(ObjectType::Agent);
    std::ranges::sort(agents, {}, [](const ObjectEntry& agent) { return LowerCase(agent.name); });
    for (const ObjectEntry& agent : agents) AppendPartner(agent.id);
    if (encrypts)
        partner_->setCurrentIndex(partner_->findText(gui::ToQString(shown.partner_name), Qt::MatchFixedString));
}

// Only what passes can be encrypted.
void CActionDlg::SetEncryptionMode(bool on) {
    if (on) pass_->setChecked(true);
    verdicts_->setEnabled(!on);
}

void CActionDlg::AppendPartner(ObjectId agent) {
    partner_->addItem(gui::Icon("agent"), gui::ToQString(store_.GetObjectName(agent)), agent);
    partner_->setCurrentIndex(partner_->count() - 1);
}

ObjectId CActionDlg::Partner() const {
    return partner_->currentIndex() < 0 ? kNoObject : partner_->currentData().value<ObjectId>();
}

void CActionDlg::OnNewAgent() {
    const ObjectId agent = RunObjectEditor<AgentEditor>(CAgent(store_), kNoObject, this);
    if (agent == kNoObject) return;
    AppendPartner(agent);
    agents_.open(agent);
}

void CActionDlg::OnEditAgent() {
    CAgent agent(store_);
    if (Partner() == kNoObject || !LoadForEditing(agent, Partner())) return;
    AgentEditor editor(agent, this);
    editor.SetVpnIdOnly();
    if (editor.Run()) agents_.open(agent.GetId());
}

std::optional<uint32_t> CActionDlg::ReadAccessTime() {
    const std::optional<uint32_t> minutes = access_time_->Value(kShortestAccess, kLongestAccess);
    if (!minutes)
        gui::Refuse(access_time_,
                    fmt::format("Please enter a value in range of {} to {}", kShortestAccess, kLongestAccess));
    return minutes;
}

std::optional<RuleTunnel> CActionDlg::ReadTunnel() {
    for (gui::NumberField* field : {lifetime_, key_lifetime_}) {
        if (field->Value(kShortestLifetime, kLongestLifetime)) continue;
        gui::RefuseInteger(field, kShortestLifetime, kLongestLifetime);
        return std::nullopt;
    }
    while (ReadAgentEntity(store_, Partner()).empty()) {
        const std::string question =
            fmt::format("Agent \"{}\" has no VPN Id. Would you like to enter it?", store_.GetObjectName(Partner()));
        if (ShowMessage({question, MessageIcon::Stop, MessageButtons::YesNo}) != Answer::Yes) return std::nullopt;
        OnEditAgent();
    }
    const PartnerEntry partner = ReadPartner(store_, Partner());
    return RuleTunnel{.lifetime_minutes = static_cast<uint16_t>(*lifetime_->Value()),
                      .key_lifetime_minutes = static_cast<uint16_t>(*key_lifetime_->Value()),
                      .algorithm = static_cast<uint16_t>(algorithm_->currentIndex() + 1),
                      .partner_address = partner.address,
                      .partner_name = partner.name,
                      .partner_vpn_id = partner.vpn_id};
}

bool CActionDlg::OnOK() {
    if (authenticates_) {
        const std::optional<uint32_t> minutes = ReadAccessTime();
        if (!minutes) return false;
        rule_.access_minutes = *minutes;
    } else if (encryption_->isChecked()) {
        const std::optional<RuleTunnel> tunnel = ReadTunnel();
        if (!tunnel) return false;
        rule_.tunnel = *tunnel;
    }
    rule_.action = authenticates_ ? kActionAuthenticate : 0;
    for (const auto& [bit, button] : bits_)
        if (button->isChecked()) rule_.action |= bit;
    return true;
}

}  // namespace quorvane::console
