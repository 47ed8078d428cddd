#pragma once

#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "console/logs/record_kinds.h"
#include "console/shell/object_store.h"
#include "dbtools/browser/record_filter.h"
#include "dbtools/browser/ui/time_bound_box.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::dbtools {

// What the alert filter's dialog and the log filter's differ in.
struct FilterLooks {
    struct Kind {
        const char* label;
        console::RecordIcon icon;
        uint16_t bit;
    };

    const char* title;
    const char* help;
    const char* kinds_title;
    std::vector<Kind> kinds;
    const char* source_label;
    const char* destination_label;
};

extern const FilterLooks kAlertFilterLooks;
extern const FilterLooks kLogFilterLooks;

class FilterDialog : public gui::Dialog {
public:
    using ReadTimeRange = std::function<std::optional<console::TimeRange>()>;

    FilterDialog(const FilterLooks& looks, CRecordFilter& filter, console::ObjectStore& store,
                 ReadTimeRange read_time_range, QWidget* parent);

    // Default resets the filter at once, so it may have changed although the dialog was cancelled.
    bool FilterChanged() const { return changed_; }

protected:
    bool OnOK() override;

private:
    QGroupBox* MakeAgentsBox(const console::ObjectStore& store);
    QGroupBox* MakeKindsBox(const FilterLooks& looks);
    QGroupBox* MakeAddressBox(const FilterLooks& looks);
    QGroupBox* MakeServiceBox(console::ObjectStore& store);
    void ShowFilter();
    void OnDefault();
    std::vector<std::string> ChosenAgents() const;

    CRecordFilter& filter_;
    ReadTimeRange read_time_range_;
    bool changed_ = false;

    TimeBoundBox* from_ = new TimeBoundBox("View From", "First Event");
    TimeBoundBox* through_ = new TimeBoundBox("View Through", "Last Event");
    QListWidget* agents_ = new QListWidget;
    std::vector<std::pair<uint16_t, QCheckBox*>> kinds_;
    gui::TextField* source_;
    gui::TextField* destination_;
    QRadioButton* by_name_ = new QRadioButton("&Name:");
    QRadioButton* by_port_ = new QRadioButton("&Port:");
    QComboBox* services_ = new QComboBox;
    gui::NumberField* port_;
    QComboBox* protocols_ = new QComboBox;
};

}  // namespace quorvane::dbtools
