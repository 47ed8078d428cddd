#include "console/logs/statistics/ui/criteria_dialog.h"

#include <netinet/in.h>

#include <algorithm>

#include <QGridLayout>

#include "console/shell/code_names.h"
#include "platform/address.h"
#include "platform/gui/read_integer.h"
#include "platform/gui/text.h"
#include "platform/text.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

constexpr uint32_t kLastDay = 31;
constexpr uint32_t kLastMonth = 12;
constexpr uint32_t kFirstYear = 1995;
constexpr uint32_t kLastYear = 3000;
constexpr int kHostLength = 31;
constexpr int kListLines = 6;

// The list has "(All)" before these.
constexpr uint16_t kProtocols[] = {kProtocolTcp, kProtocolUdp, kProtocolIcmp};

QCheckBox* CheckBox(const QString& text, bool checked) {
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    return box;
}

void EnableWith(QAbstractButton* button, QWidget* widget) {
    widget->setEnabled(button->isChecked());
    QObject::connect(button, &QAbstractButton::toggled, widget, &QWidget::setEnabled);
}

// Adds a check box and, under it, a layout whose fields count only while it is checked.
QCheckBox* AddFilter(gui::Form& group, const QString& text, bool checked, QLayout* fields) {
    QCheckBox* box = group.Add(CheckBox(text, checked));
    QWidget* holder = group.Add(new QWidget);
    fields->setContentsMargins({});
    holder->setLayout(fields);
    EnableWith(box, holder);
    return box;
}

bool ReadHost(gui::TextField* field, uint32_t& host) {
    const std::optional<uint32_t> address = ParseLenientAddress(Trim(field->Value()));
    if (!address || *address == INADDR_NONE) return gui::Refuse(field, "Invalid IP address");
    host = *address;
    return true;
}

}  // namespace

CSelectionCriteriaDlg::CSelectionCriteriaDlg(ReportCriteria criteria, QWidget* parent)
    : Dialog("Selection criteria", "statistics.md#selection-criteria", parent), criteria_(std::move(criteria)) {
    AddKinds();
    auto* ranges = new QHBoxLayout;
    Body().addLayout(ranges);
    AddDates(*gui::AddGroup(*ranges, "Dates"));
    AddHosts(*gui::AddGroup(*ranges, "Hosts"));
    AddDetails();
}

void CSelectionCriteriaDlg::AddKinds() {
    gui::Form& group = *AddGroup("Report");
    QRadioButton* activity = group.Add(new QRadioButton("Ho&st activity report"));
    detailed_ = group.Add(new QRadioButton("D&etailed connections report"));
    (criteria_.kind == ReportKind::HostActivity ? activity : detailed_)->setChecked(true);
}

void CSelectionCriteriaDlg::AddDates(gui::Form& group) {
    auto* grid = new QGridLayout;
    by_date_ = AddFilter(group, "&Filter by date", criteria_.by_date, grid);
    int column = 0;
    for (const char* heading : {"", "Day", "Month", "Year"}) grid->addWidget(gui::Label(heading), 0, column++);
    grid->setColumnStretch(column, 1);
    start_ = AddDateRow(*grid, "From date", criteria_.start_date);
    end_ = AddDateRow(*grid, "Through date", criteria_.end_date);
}

CSelectionCriteriaDlg::DateFields CSelectionCriteriaDlg::AddDateRow(QGridLayout& grid, const QString& name,
                                                                    const DateTime& date) {
    const int row = grid.rowCount();
    int column = 0;
    grid.addWidget(gui::Label(name + ":"), row, column++);
    const auto add = [&](const char* part, int digits, uint16_t value) {
        auto* field = new gui::NumberField(digits, value);
        field->setObjectName(name + " " + part);
        field->setAccessibleName(field->objectName());
        grid.addWidget(field, row, column++);
        return field;
    };
    return {add("day", 2, date.day), add("month", 2, date.month), add("year", 4, date.year)};
}

void CSelectionCriteriaDlg::AddHosts(gui::Form& group) {
    auto* form = new gui::Form;
    by_host_ = AddFilter(group, "Filter &by host address", criteria_.by_host, form);
    const auto field = [&](uint32_t host) {
        return new gui::TextField(kHostLength, criteria_.by_host || host != 0 ? hostadtoa(host) : "");
    };
    from_host_ = form->Add("From host:", field(criteria_.from_host));
    through_host_ = form->Add("Through host:", field(criteria_.through_host));
}

void CSelectionCriteriaDlg::AddDetails() {
    QGroupBox* group = gui::Group("Connections");
    Body().addWidget(group, 1);
    EnableWith(detailed_, group);

    protocols_ = new QListWidget;
    QLabel* label = gui::Label("&Protocols:");
    label->setBuddy(protocols_);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    services_ = new ServicePicker(criteria_.services);
    show_icmp_ = CheckBox("Show &ICMP connections", criteria_.show_icmp);
    show_domain_ = CheckBox("Show &domain connections", criteria_.show_domain);
    show_nbname_ = CheckBox("Show &nbname connections", criteria_.show_nbname);

    auto* grid = new QGridLayout(group);
    grid->addLayout(gui::Column({label, protocols_}), 0, 0);
    grid->addWidget(services_, 0, 1);
    grid->addLayout(gui::Column({show_icmp_, show_domain_, show_nbname_}), 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(0, 1);
    FillProtocols();
}

void CSelectionCriteriaDlg::FillProtocols() {
    protocols_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    protocols_->setMinimumHeight(kListLines * fontMetrics().lineSpacing());
    protocols_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    (new QListWidgetItem(ServicePicker::kAll, protocols_))->setSelected(criteria_.protocols.empty());
    for (const uint16_t protocol : kProtocols) {
        auto* item = new QListWidgetItem(gui::ToQString(GetProtocolName(protocol)), protocols_);
        item->setSelected(std::ranges::count(criteria_.protocols, protocol) != 0);
    }
}

bool CSelectionCriteriaDlg::OnOK() {
    criteria_.by_date = by_date_->isChecked();
    criteria_.by_host = by_host_->isChecked();
    if (criteria_.by_date && !ReadDates()) return false;
    if (criteria_.by_host &&
        !(ReadHost(from_host_, criteria_.from_host) && ReadHost(through_host_, criteria_.through_host)))
        return false;

    criteria_.kind = detailed_->isChecked() ? ReportKind::DetailedConnections : ReportKind::HostActivity;
    criteria_.protocols = ChosenProtocols();
    criteria_.services = services_->Ports();
    criteria_.show_icmp = show_icmp_->isChecked();
    criteria_.show_domain = show_domain_->isChecked();
    criteria_.show_nbname = show_nbname_->isChecked();
    return true;
}

bool CSelectionCriteriaDlg::ReadDate(const DateFields& fields, DateTime& date) {
    return gui::ReadInteger(fields.day, 1, kLastDay, date.day) &&
           gui::ReadInteger(fields.month, 1, kLastMonth, date.month) &&
           gui::ReadInteger(fields.year, kFirstYear, kLastYear, date.year);
}

bool CSelectionCriteriaDlg::ReadDates() {
    if (!ReadDate(start_, criteria_.start_date) || !ReadDate(end_, criteria_.end_date)) return false;
    return DateLessOrEqual(criteria_.start_date, criteria_.end_date) ||
           gui::Refuse(start_.day, "The start date is later than the end date.");
}

std::vector<uint16_t> CSelectionCriteriaDlg::ChosenProtocols() const {
    std::vector<uint16_t> chosen;
    if (protocols_->item(0)->isSelected()) return chosen;
    int line = 0;
    for (const uint16_t protocol : kProtocols)
        if (protocols_->item(++line)->isSelected()) chosen.push_back(protocol);
    return chosen;
}

}  // namespace quorvane::console
