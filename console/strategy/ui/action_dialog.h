#pragma once

#include <optional>
#include <vector>

#include <QComboBox>
#include <QRadioButton>

#include "console/strategy/filter_rule.h"
#include "console/strategy/ui/agent_access.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// Edits what a rule does with the traffic that it matches. Only OK changes `rule`.
class CActionDlg : public gui::Dialog {
public:
    CActionDlg(FilterRule& rule, ObjectStore& store, const AgentAccess& agents, QWidget* parent);

private:
    struct BitButton {
        uint16_t bit;
        QAbstractButton* button;
    };

    template <typename Button>
    Button* AddBit(uint16_t bit, const QString& text, const QString& icon);
    void AddVerdicts();
    void AddAuthentication();
    void AddEncryption();
    void SetEncryptionMode(bool on);

    void AppendPartner(ObjectId agent);
    ObjectId Partner() const;
    void OnNewAgent();
    void OnEditAgent();

    bool OnOK() override;
    std::optional<uint32_t> ReadAccessTime();
    std::optional<RuleTunnel> ReadTunnel();

    FilterRule& rule_;
    ObjectStore& store_;
    const AgentAccess& agents_;
    const bool authenticates_;

    std::vector<BitButton> bits_;
    QWidget* verdicts_ = new QWidget;
    QRadioButton* pass_ = nullptr;
    gui::NumberField* access_time_ = nullptr;
    QAbstractButton* encryption_ = nullptr;
    QComboBox* algorithm_ = new QComboBox;
    gui::NumberField* lifetime_ = nullptr;
    gui::NumberField* key_lifetime_ = nullptr;
    QComboBox* partner_ = new QComboBox;
};

}  // namespace quorvane::console
