#pragma once

#include <vector>

#include <QListWidget>
#include <QPushButton>

#include "platform/gui/fields.h"

namespace quorvane::console {

// A list of ports, added by number or by service name. While it is empty it shows "(All)".
class ServicePicker : public QWidget {
public:
    static constexpr char kAll[] = "(All)";

    explicit ServicePicker(const std::vector<uint16_t>& ports);

    const std::vector<uint16_t>& Ports() const { return ports_; }

private:
    void OnAdd();
    void OnRemove();
    void Append(uint16_t port, const QString& text);
    void ShowState();

    std::vector<uint16_t> ports_;
    gui::TextField* service_;
    QListWidget* list_ = new QListWidget;
    QPushButton* remove_;
};

}  // namespace quorvane::console
