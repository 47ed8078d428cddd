#pragma once

#include <functional>

#include <QDialog>
#include <QLabel>

namespace quorvane::dbtools {

// A small window without a caption that stays on top for as long as it lives. It can be dragged aside, and the next
// one comes up where the last one was left.
class CStandbyDlg : public QDialog {
public:
    CStandbyDlg(const QString& text, QWidget* owner);
    ~CStandbyDlg() override;

    // Runs `work` on another thread and turns the icon until it is done. The owner takes no input meanwhile.
    void WaitFor(const std::function<void()>& work);

    void reject() override {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Step();

    QLabel* icon_ = new QLabel;
    int step_ = 0;
    QPoint grip_;
};

}  // namespace quorvane::dbtools
