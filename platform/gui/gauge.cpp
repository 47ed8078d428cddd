#include "platform/gui/gauge.h"

#include <algorithm>

#include <QPainter>

namespace quorvane::gui {
namespace {

constexpr QSize kPreferredSize(140, 12);
constexpr QColor kTroughColour(0xd5, 0xdb, 0xe4);

}  // namespace

CGauge::CGauge(uint16_t total, uint16_t current, QColor background, QColor bar)
    : background_(background.isValid() ? background : kTroughColour),
      bar_(bar.isValid() ? bar : palette().highlight().color()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SetProgress(total, current);
}

void CGauge::SetProgress(uint16_t total, uint16_t current) {
    total_ = std::max<uint16_t>(total, 1);
    current_ = std::min(current, total_);
    Redraw();
}

QSize CGauge::sizeHint() const {
    return kPreferredSize;
}

void CGauge::paintEvent(QPaintEvent*) {
    QRect done = rect();
    if (height() <= width()) {
        done.setWidth(width() * current_ / total_);
    } else {
        done.setHeight(height() * current_ / total_);
    }
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.fillRect(done, bar_);
}

}  // namespace quorvane::gui
