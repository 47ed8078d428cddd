#include "console/shell/ui/frame/workspace.h"

#include <algorithm>

namespace quorvane::console {
namespace {

constexpr QColor kBackground(0xd9, 0xdf, 0xe8);

// Hands out places from left to right, and starts a new row where one is full.
class RowFiller {
public:
    explicit RowFiller(int width) : width_(width) {}

    QRect Place(QSize size) {
        if (next_.x() > 0 && next_.x() + size.width() > width_) next_ = {0, row_bottom_};
        const QRect place(next_, size);
        next_.rx() += size.width();
        row_bottom_ = std::max(row_bottom_, place.y() + size.height());
        return place;
    }

private:
    int width_;
    QPoint next_;
    int row_bottom_ = 0;
};

}  // namespace

Workspace::Workspace() {
    setBackground(kBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setOption(DontMaximizeSubWindowOnActivation);  // each window keeps the state it was saved in
}

std::vector<CAgentWindowFrame*> Workspace::AgentFrames(WindowOrder order) const {
    std::vector<CAgentWindowFrame*> frames;
    for (QMdiSubWindow* window : subWindowList(order)) {
        auto* frame = qobject_cast<CAgentWindowFrame*>(window);
        if (frame != nullptr && !frame->isHidden()) frames.push_back(frame);  // a closed one is only deleted later
    }
    return frames;
}

CAgentWindowFrame* Workspace::FindAgentFrame(ObjectId agent) const {
    const std::vector<CAgentWindowFrame*> frames = AgentFrames();
    const auto found = std::ranges::find(frames, agent, &CAgentWindowFrame::AgentId);
    return found == frames.end() ? nullptr : *found;
}

CAgentWindowFrame* Workspace::ActiveAgentFrame() const {
    return qobject_cast<CAgentWindowFrame*>(currentSubWindow());
}

void Workspace::ArrangeIcons() {
    RowFiller rows(viewport()->width());
    for (QMdiSubWindow* window : subWindowList()) {
        if (!window->isMinimized() || window->isHidden()) continue;
        const QRect place = rows.Place(window->size());
        window->move(place.x(), viewport()->height() - place.y() - place.height());
    }
}

void Workspace::ArrangeAgents() {
    std::vector<CAgentWindowFrame*> topmost_first = AgentFrames(StackingOrder);
    std::ranges::reverse(topmost_first);
    TileInRows(topmost_first, &CAgentWindowFrame::CompactSize);
}

void Workspace::ExpandAgents() {
    TileInRows(AgentFrames(StackingOrder), &CAgentWindowFrame::ExpandedSize);
}

void Workspace::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    ArrangeIcons();
}

void Workspace::TileInRows(const std::vector<CAgentWindowFrame*>& frames, QSize (CAgentWindowFrame::*size_of)() const) {
    RowFiller rows(viewport()->width());
    for (CAgentWindowFrame* frame : frames) {
        if (frame->isMinimized()) continue;
        if (frame->isMaximized()) frame->showNormal();
        frame->setGeometry(rows.Place((frame->*size_of)()));
    }
}

}  // namespace quorvane::console
