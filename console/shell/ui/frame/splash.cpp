#include "console/shell/ui/frame/splash.h"

#include <QEvent>
#include <QPainter>

#include "console/shell/ui/frame/about.h"
#include "platform/gui/icons.h"

namespace quorvane::console {
namespace {

using namespace std::chrono_literals;

constexpr QColor kCardColour(0x16, 0x27, 0x45);
constexpr QColor kQuietText(0xb9, 0xc8, 0xe0);
constexpr int kCornerRadius = 8;

constexpr auto kSplashLifetime = 10s;
constexpr QSize kSplashSize(480, 210);
constexpr QRect kEmblem(200, 22, 80, 80);
constexpr QRect kNameLine(0, 106, kSplashSize.width(), 40);
constexpr QRect kSmallPrint(0, 148, kSplashSize.width(), 48);
constexpr int kNamePixels = 26;

constexpr auto kClockStep = 100ms;
constexpr int kClockSteps = 80;
constexpr int kHandPositions = 8;
constexpr qreal kFullTurn = 360;
constexpr QSize kWaitSize(kSplashSize.width(), 40);
constexpr int kGapUnderSplash = 6;
constexpr int kClockRadius = 10;
constexpr int kHandLength = 7;
constexpr qreal kClockLineWidth = 1.6;

void DrawCard(QPainter& painter, const QRect& area) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCardColour);
    painter.drawRoundedRect(area, kCornerRadius, kCornerRadius);
    painter.setPen(kQuietText);
}

}  // namespace

Overlay::Overlay(QWidget* parent, QSize size, int below_middle) : QWidget(parent), below_middle_(below_middle) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
    Centre();
    parent->installEventFilter(this);
}

bool Overlay::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize) Centre();
    return false;
}

void Overlay::Centre() {
    move(parentWidget()->rect().center() - rect().center() + QPoint(0, below_middle_));
}

CSplashDlg::CSplashDlg(QWidget* parent) : Overlay(parent, kSplashSize, 0), focused_before_(parent->focusWidget()) {
    connect(&lifetime_, &QTimer::timeout, this, &QWidget::close);
    lifetime_.start(kSplashLifetime);
    show();
    setFocus();
}

// Qt would pass the focus on to some other window, and so bring that to the top.
void CSplashDlg::closeEvent(QCloseEvent*) {
    if (focused_before_ && window()->focusWidget() == this) focused_before_->setFocus();
}

void CSplashDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawCard(painter, rect());
    gui::Icon("quorvane").paint(&painter, kEmblem);
    painter.drawText(kSmallPrint, Qt::AlignCenter, QStringList{kConsolePurpose, ConsoleVersion()}.join('\n'));

    QFont large = font();
    large.setPixelSize(kNamePixels);
    large.setBold(true);
    painter.setFont(large);
    painter.setPen(Qt::white);
    painter.drawText(kNameLine, Qt::AlignCenter, kConsoleName);
}

CWaitDlg::CWaitDlg(QWidget* parent)
    : Overlay(parent, kWaitSize, (kSplashSize.height() + kWaitSize.height()) / 2 + kGapUnderSplash) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&clock_, &QTimer::timeout, this, &CWaitDlg::Advance);
    clock_.start(kClockStep);
    show();
}

void CWaitDlg::Advance() {
    if (++step_ == kClockSteps) close();
    update();
}

void CWaitDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawCard(painter, rect());
    painter.drawText(rect(), Qt::AlignCenter, "Please standby while initializing.");

    painter.setPen(QPen(kQuietText, kClockLineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.translate(QPointF(height(), height()) / 2);
    painter.drawEllipse(QPoint(), kClockRadius, kClockRadius);
    painter.rotate(step_ * kFullTurn / kHandPositions);
    painter.drawLine(0, 0, 0, -kHandLength);
}

}  // namespace quorvane::console
