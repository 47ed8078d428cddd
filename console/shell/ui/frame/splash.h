#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

// What is seen at start-up. Both lie over the main window as its children, so they never cover a dialog, and both
// delete themselves.
namespace quorvane::console {

// Stays at a fixed distance from the middle of its parent.
class Overlay : public QWidget {
protected:
    Overlay(QWidget* parent, QSize size, int below_middle);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Centre();

    int below_middle_;
};

// The product's picture. A key or a click ends it, or ten seconds do.
class CSplashDlg : public Overlay {
    Q_OBJECT

public:
    explicit CSplashDlg(QWidget* parent);

private:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }

    QTimer lifetime_{this};
    QPointer<QWidget> focused_before_;
};

// A clock that turns while the agents are first being called. It takes no input.
class CWaitDlg : public Overlay {
    Q_OBJECT

public:
    explicit CWaitDlg(QWidget* parent);

private:
    void Advance();
    void paintEvent(QPaintEvent* event) override;

    QTimer clock_{this};
    int step_ = 0;
};

}  // namespace quorvane::console
