#pragma once

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

#include "console/logs/statistics/report_criteria.h"
#include "console/logs/statistics/ui/service_picker.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

class CSelectionCriteriaDlg : public gui::Dialog {
public:
    CSelectionCriteriaDlg(ReportCriteria criteria, QWidget* parent);

    // As chosen, after OK.
    const ReportCriteria& Criteria() const { return criteria_; }

protected:
    bool OnOK() override;

private:
    struct DateFields {
        gui::NumberField* day;
        gui::NumberField* month;
        gui::NumberField* year;
    };

    void AddKinds();
    void AddDates(gui::Form& group);
    void AddHosts(gui::Form& group);
    void AddDetails();
    void FillProtocols();
    static DateFields AddDateRow(QGridLayout& grid, const QString& name, const DateTime& date);
    static bool ReadDate(const DateFields& fields, DateTime& date);
    bool ReadDates();
    std::vector<uint16_t> ChosenProtocols() const;

    ReportCriteria criteria_;
    QRadioButton* detailed_ = nullptr;
    QCheckBox* by_date_ = nullptr;
    DateFields start_{};
    DateFields end_{};
    QCheckBox* by_host_ = nullptr;
    gui::TextField* from_host_ = nullptr;
    gui::TextField* through_host_ = nullptr;
    QListWidget* protocols_ = nullptr;
    ServicePicker* services_ = nullptr;
    QCheckBox* show_icmp_ = nullptr;
    QCheckBox* show_domain_ = nullptr;
    QCheckBox* show_nbname_ = nullptr;
};

}  // namespace quorvane::console
