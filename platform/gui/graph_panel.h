#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include <QWidget>

namespace quorvane::gui {

// Up to five curves of recent values, as filled areas on a black plot. The newest value is at the left.
class CGraphPanel : public QWidget {
    Q_OBJECT

public:
    using Curve = std::deque<uint32_t>;

    // A curve spans `capacity` steps, and so keeps one point more.
    CGraphPanel(int curves, int capacity);

    // One value for each curve.
    void AddPoints(std::span<const uint32_t> values);
    void ClearPoints();
    const std::vector<Curve>& Curves() const { return curves_; }
    static QColor CurveColour(size_t curve);

    QSize sizeHint() const override;

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    uint32_t GreatestValue() const;
    void DrawAxes(QPainter& painter, const QRectF& plot) const;
    void DrawCurves(QPainter& painter, const QRectF& plot, uint32_t greatest) const;

    std::vector<Curve> curves_;
    size_t capacity_;
};

}  // namespace quorvane::gui
