#pragma once

#include <cstdint>

#include <QWidget>

namespace quorvane::gui {

// A bar in two colours that fills from the left, or from the top when it is higher than wide.
class CGauge : public QWidget {
    Q_OBJECT

public:
    // A colour that is not given is the theme's.
    explicit CGauge(uint16_t total = 1, uint16_t current = 0, QColor background = {}, QColor bar = {});

    // The total is at least 1, and the current part at most the total.
    void SetProgress(uint16_t total, uint16_t current);
    uint16_t Total() const { return total_; }
    uint16_t Current() const { return current_; }
    void Redraw() { repaint(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint16_t total_ = 1;
    uint16_t current_ = 0;
    QColor background_;
    QColor bar_;
};

}  // namespace quorvane::gui
