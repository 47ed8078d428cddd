#pragma once

#include <QListWidget>
#include <QRadioButton>

#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"
#include "utils/arpedit/arp_settings.h"

namespace quorvane::arpedit {

// Edits the ARP processor's settings. A change of the ranges is written at once, the two addresses with "Ok".
class CTarveditDlg : public gui::Dialog {
public:
    CTarveditDlg(std::filesystem::path file, ArpSettings settings);

private:
    void AddRangeGroup();
    void WarnOfInvalidAddresses() const;
    std::optional<AddressRange> TypedRange();
    void OnAdd();
    void OnRemove();
    void OnRemoveAll();
    bool OnOK() override;
    bool Store(const ArpSettings& changed);
    void ShowRanges();

    std::filesystem::path file_;
    ArpSettings settings_;  // as the file has them

    gui::TextField* default_gateway_;
    gui::TextField* router_;
    gui::TextField* start_;
    gui::TextField* end_;
    QRadioButton* included_;
    QListWidget* list_;
    QPushButton* remove_all_;
};

}  // namespace quorvane::arpedit
