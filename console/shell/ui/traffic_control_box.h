#pragma once

#include <QCheckBox>
#include <QRadioButton>

#include "console/shell/address_objects.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// The part of the host editor that limits the host's traffic.
class TrafficControlBox : public QWidget {
    Q_OBJECT

public:
    explicit TrafficControlBox(const TrafficControl& traffic);

    // False after a refusal. While traffic control is off, a bad number just leaves the old one.
    bool ReadTrafficSettings(TrafficControl& traffic);

private:
    void LayOut();
    void ShowTrafficAction(uint16_t actions);
    void EnableTrafficControls();
    uint16_t ChosenActions() const;

    QCheckBox* enabled_ = new QCheckBox("&Enable traffic control");
    QWidget* settings_ = new QWidget;
    gui::NumberField* limit_;
    QRadioButton* pass_with_alert_ = new QRadioButton("&Pass with alert");
    QRadioButton* pass_with_log_ = new QRadioButton("Pass &with log");
    QRadioButton* suspend_ = new QRadioButton("&Suspend for");
    gui::NumberField* minutes_;
    QCheckBox* alert_ = new QCheckBox("&Alert");
    QCheckBox* log_ = new QCheckBox("&Log");
};

}  // namespace quorvane::console
