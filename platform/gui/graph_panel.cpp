#include "platform/gui/graph_panel.h"

#include <algorithm>
#include <array>

#include <QMouseEvent>
#include <QPainter>

namespace quorvane::gui {
namespace {

constexpr std::array kCurveColours = {Qt::cyan, Qt::green, Qt::red, Qt::yellow, Qt::blue};
constexpr QSize kPreferredSize(200, 100);
constexpr int kMargin = 10;
constexpr int kTickLength = 5;
constexpr int kVerticalTicks = 4;

}  // namespace

CGraphPanel::CGraphPanel(int curves, int capacity)
    : curves_(std::clamp<int>(curves, 0, kCurveColours.size())), capacity_(std::max(capacity, 1)) {
    ClearPoints();
}

void CGraphPanel::AddPoints(std::span<const uint32_t> values) {
    for (size_t index = 0; index < curves_.size(); ++index) {
        Curve& curve = curves_[index];
        if (curve.size() > capacity_) curve.pop_back();
        curve.push_front(index < values.size() ? values[index] : 0);
    }
    update();
}

void CGraphPanel::ClearPoints() {
    for (Curve& curve : curves_) curve = {0};
    update();
}

QColor CGraphPanel::CurveColour(size_t curve) {
    return kCurveColours.at(curve);
}

QSize CGraphPanel::sizeHint() const {
    return kPreferredSize;
}

void CGraphPanel::paintEvent(QPaintEvent*) {
    const QRectF plot = QRectF(rect()).adjusted(kMargin, fontMetrics().height(), -kMargin, -kMargin);
    const uint32_t greatest = GreatestValue();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (greatest != 0) DrawCurves(painter, plot, greatest);
    painter.setPen(Qt::white);
    DrawAxes(painter, plot);
    painter.drawText(kMargin, fontMetrics().ascent(), QString::number(greatest));
}

void CGraphPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

uint32_t CGraphPanel::GreatestValue() const {
    uint32_t greatest = 0;
    for (const Curve& curve : curves_) greatest = std::max(greatest, std::ranges::max(curve));
    return greatest;
}

void CGraphPanel::DrawAxes(QPainter& painter, const QRectF& plot) const {
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (size_t tick = 0; tick < capacity_; ++tick) {
        const QPointF foot(plot.right() - plot.width() * tick / capacity_, plot.bottom());
        painter.drawLine(foot, foot + QPointF(0, kTickLength));
    }
    for (int tick = 0; tick < kVerticalTicks; ++tick) {
        const QPointF foot(plot.left(), plot.top() + plot.height() * tick / kVerticalTicks);
        painter.drawLine(foot, foot - QPointF(kTickLength, 0));
    }
}

// The areas stay one pixel clear of both axes.
void CGraphPanel::DrawCurves(QPainter& painter, const QRectF& plot, uint32_t greatest) const {
    const qreal base = plot.bottom() - 1;
    for (size_t index = 0; index < curves_.size(); ++index) {
        const Curve& curve = curves_[index];
        const auto place = [&](size_t point) {
            return QPointF(plot.left() + 1 + plot.width() * point / capacity_,
                           std::min(base, plot.bottom() - plot.height() * curve[point] / greatest));
        };
        painter.setPen(CurveColour(index));
        painter.setBrush(CurveColour(index));
        painter.drawPoint(place(0));
        for (size_t point = 1; point < curve.size(); ++point) {
            if (curve[point - 1] == 0 && curve[point] == 0) continue;
            const QPointF newer = place(point - 1);
            const QPointF older = place(point);
            painter.drawPolygon(QPolygonF({QPointF(newer.x(), base), newer, older, QPointF(older.x(), base)}));
        }
    }
}

}  // namespace quorvane::gui
