#include "console/shell/ui/frame/agent_frame.h"

#include <algorithm>

#include <QEvent>

#include "platform/gui/form.h"
#include "platform/gui/icons.h"

namespace quorvane::console {
namespace {

constexpr int kFirstViewHeight = 170;
constexpr int kPastCompactEdge = 4;

}  // namespace

CAgentWindowFrame::CAgentWindowFrame(ObjectId agent) : agent_(agent) {
    setAttribute(Qt::WA_DeleteOnClose);
    status_bar_->setSizeGripEnabled(false);
    QVBoxLayout* column = gui::Column({client_, status_bar_});
    column->setContentsMargins({});
    column->setSpacing(0);
    column->setStretchFactor(client_, 1);
    auto* content = new QWidget;
    content->setLayout(column);
    setWidget(content);
    setWindowIcon(gui::Icon("agent"));
}

void CAgentWindowFrame::SetViewStyle(ViewStyle style) {
    if (style == view_style_) return;
    view_style_ = style;
    emit ViewStyleChanged(style);
}

QSize CAgentWindowFrame::CompactSize() const {
    const int narrowest = pane_->minimumSizeHint().width();
    if (compact_edge_ == nullptr) return SizeForPaneWidth(narrowest);

    // A pane that is cut off is laid out at its narrowest, so that is where the edge is measured.
    pane_->resize(narrowest, pane_->height());
    const int edge = compact_edge_->mapTo(pane_, QPoint(compact_edge_->width(), 0)).x();
    PlacePanes();
    return SizeForPaneWidth(edge + kPastCompactEdge);
}

QSize CAgentWindowFrame::ExpandedSize() const {
    return SizeForPaneWidth(pane_->sizeHint().width());
}

void CAgentWindowFrame::SetPanes(QWidget* pane, QWidget* view, QWidget* compact_edge) {
    pane_ = pane;
    view_ = view;
    compact_edge_ = compact_edge;
    for (QWidget* part : {pane, view}) {
        part->setParent(client_);
        part->show();
    }
    client_->installEventFilter(this);
    resize(ExpandedSize() + QSize(0, kFirstViewHeight));
}

// An agent's window really closes, where the other frames only hide.
void CAgentWindowFrame::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);  // NOLINT(bugprone-parent-virtual-call)
}

bool CAgentWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != client_) return CChildFrame::eventFilter(watched, event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) PlacePanes();
    return false;
}

void CAgentWindowFrame::PlacePanes() const {
    const int pane_height = pane_->sizeHint().height();
    pane_->setGeometry(0, 0, std::max(client_->width(), pane_->minimumSizeHint().width()), pane_height);
    view_->setGeometry(0, pane_height, client_->width(), std::max(client_->height() - pane_height, 0));
}

QSize CAgentWindowFrame::SizeForPaneWidth(int width) const {
    return QSize(width, pane_->sizeHint().height() + status_bar_->sizeHint().height()).grownBy(contentsMargins());
}

}  // namespace quorvane::console
