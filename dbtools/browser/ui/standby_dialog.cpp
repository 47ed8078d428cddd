#include "dbtools/browser/ui/standby_dialog.h"

#include <optional>
#include <thread>

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/gui/form.h"
#include "platform/gui/icons.h"

namespace quorvane::dbtools {
namespace {

constexpr int kStepsPerTurn = 8;
constexpr std::chrono::milliseconds kStepTime{100};
constexpr int kMargin = 20;

std::optional<QPoint> last_position;

}  // namespace

CStandbyDlg::CStandbyDlg(const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setLayout(gui::Row({icon_, gui::Label(text)}));
    frame->layout()->setContentsMargins(QMargins() + kMargin);
    setLayout(gui::Row({frame}));
    layout()->setContentsMargins({});
    setWindowModality(Qt::WindowModal);
    Step();
    if (last_position) move(*last_position);
    show();
}

CStandbyDlg::~CStandbyDlg() {
    last_position = pos();
}

void CStandbyDlg::WaitFor(const std::function<void()>& work) {
    QTimer steps;
    connect(&steps, &QTimer::timeout, this, &CStandbyDlg::Step);
    steps.start(kStepTime);
    QEventLoop loop;
    const std::jthread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
}

void CStandbyDlg::Step() {
    constexpr int kHalf = gui::kLargeIconSize / 2;
    QPixmap picture(gui::kLargeIconSize, gui::kLargeIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(kHalf, kHalf);
    painter.rotate(360.0 / kStepsPerTurn * (step_++ % kStepsPerTurn));
    gui::Icon("refresh").paint(&painter, picture.rect().translated(-kHalf, -kHalf));
    painter.end();
    icon_->setPixmap(picture);
}

void CStandbyDlg::mousePressEvent(QMouseEvent* event) {
    grip_ = event->position().toPoint();
}

void CStandbyDlg::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - grip_);
}

}  // namespace quorvane::dbtools
