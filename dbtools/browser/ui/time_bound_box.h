#pragma once

#include <vector>

#include <QRadioButton>
#include <QSpinBox>

#include "dbtools/browser/record_filter.h"

namespace quorvane::dbtools {

// One end of a filter's time range: either open, or a local date and time.
class TimeBoundBox : public QWidget {
public:
    TimeBoundBox(const QString& title, const QString& open_text);

    void Show(const CRecordFilter::Bound& bound);
    void ReadInto(CRecordFilter::Bound& bound) const;

private:
    QRadioButton* open_;
    QRadioButton* limited_ = new QRadioButton("Events On:");
    std::vector<QSpinBox*> fields_;
};

}  // namespace quorvane::dbtools
