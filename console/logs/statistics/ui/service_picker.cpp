#include "console/logs/statistics/ui/service_picker.h"

#include <cstdlib>

#include "console/shell/db_request.h"
#include "platform/gui/form.h"
#include "platform/gui/read_integer.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kServiceLength = 32;
constexpr int kDecimal = 10;

}  // namespace

ServicePicker::ServicePicker(const std::vector<uint16_t>& ports)
    : service_(new gui::TextField(kServiceLength)), remove_(gui::Button("< &Remove", this, &ServicePicker::OnRemove)) {
    QLabel* service_label = gui::Label("Ser&vice or port:");
    service_label->setBuddy(service_);
    QLabel* list_label = gui::Label("Services:");
    list_label->setBuddy(list_);
    list_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    list_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addLayout(gui::Column({service_label, service_, gui::Button("&Add >", this, &ServicePicker::OnAdd), remove_,
                                   gui::kStretch}),
                      1);
    layout->addLayout(gui::Column({list_label, list_}), 1);

    for (const uint16_t port : ports)
        Append(port, gui::ToQString(FindServiceName(port).value_or(std::to_string(port))));
    ShowState();
}

void ServicePicker::OnAdd() {
    const std::string text = service_->Value();
    const long number = std::strtol(text.c_str(), nullptr, kDecimal);
    if (number < 0 || number > UINT16_MAX) {
        gui::RefuseInteger(service_, 1, UINT16_MAX);
    } else if (const auto port = number != 0 ? static_cast<uint16_t>(number) : FindServicePort(text)) {
        Append(*port, service_->text());
        service_->clear();
        ShowState();
    }
}

void ServicePicker::OnRemove() {
    if (list_->selectedItems().isEmpty()) return;
    const int line = list_->row(list_->selectedItems().front());
    ports_.erase(ports_.begin() + line);
    delete list_->takeItem(line);
    ShowState();
}

void ServicePicker::Append(uint16_t port, const QString& text) {
    if (ports_.empty()) list_->clear();
    ports_.push_back(port);
    list_->addItem(text);
}

void ServicePicker::ShowState() {
    remove_->setEnabled(!ports_.empty());
    if (ports_.empty()) list_->addItem(kAll);
}

}  // namespace quorvane::console
