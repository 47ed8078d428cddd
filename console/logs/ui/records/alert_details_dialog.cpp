#include "console/logs/ui/records/alert_details_dialog.h"

#include <QLineEdit>

#include "console/logs/ui/records/record_looks.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kAddressCharacters = 42;

QLabel* Value(const std::string& text) {
    return gui::Label(gui::ToQString(text));
}

// A field, so that the address can be copied and a long name scrolled.
QLineEdit* Address(const std::string& text) {
    auto* field = new QLineEdit(gui::ToQString(text));
    field->setReadOnly(true);
    field->setCursorPosition(0);
    field->setMinimumWidth(kAddressCharacters * field->fontMetrics().averageCharWidth());
    return field;
}

QLabel* Action(RecordIcon icon) {
    QLabel* picture = gui::IconLabel(IconName(icon), gui::kSmallIconSize);
    picture->setToolTip(IconMeaning(icon));
    return picture;
}

}  // namespace

CAlertDetailsDlg::CAlertDetailsDlg(const RecordDetails& details, QWidget* parent)
    : Dialog(details.is_alert ? "Alert Details" : "Log detailes",
             details.is_alert ? "logs.md#alert-details" : "logs.md#log-details", parent, kClose) {
    gui::Form* form = AddForm();
    form->Add("Agent:", Value(details.agent));
    form->Add("Time:", Value(details.time));
    form->Add("Message:", Value(details.message));
    form->Add("Action:", Action(details.action));
    form->Add("Protocol:", Value(details.protocol));
    form->Add("Source IP address:", Address(details.source));
    form->Add("Source IP port:", Value(details.source_port));
    form->Add("Destination IP address:", Address(details.destination));
    form->Add("Destination IP port:", Value(details.destination_port));

    QPushButton* close = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    close->setDefault(true);
    close->setFocus();
}

}  // namespace quorvane::console
