#pragma once

#include <QStatusBar>

#include "console/shell/object_type.h"
#include "console/shell/ui/frame/child_frame.h"

namespace quorvane::console {

enum class ViewStyle { LargeIcons, SmallIcons, List, Details };

// The window of one agent: its pane, under that the view of its users, and a status bar. The agent link derives from
// it and fills it. Closing destroys it.
class CAgentWindowFrame : public CChildFrame {
    Q_OBJECT

public:
    explicit CAgentWindowFrame(ObjectId agent);

    ObjectId AgentId() const { return agent_; }
    QStatusBar& StatusBar() { return *status_bar_; }

    ViewStyle GetViewStyle() const { return view_style_; }
    void SetViewStyle(ViewStyle style);

    // The frame's size without the view: up to the compact edge, or with the whole pane.
    QSize CompactSize() const;
    QSize ExpandedSize() const;

signals:
    // The window was asked for while it was open, perhaps because the agent was edited.
    void Reopened();
    void ViewStyleChanged(quorvane::console::ViewStyle style);

protected:
    // Takes both widgets. The pane keeps its height and is cut off where the frame is too small for it; the view gets
    // the rest. `compact_edge` is the rightmost widget of the pane that the compact form still shows.
    void SetPanes(QWidget* pane, QWidget* view, QWidget* compact_edge = nullptr);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePanes() const;
    QSize SizeForPaneWidth(int width) const;

    ObjectId agent_;
    ViewStyle view_style_ = ViewStyle::Details;
    QWidget* client_ = new QWidget;
    QStatusBar* status_bar_ = new QStatusBar;
    QWidget* pane_ = nullptr;
    QWidget* view_ = nullptr;
    QWidget* compact_edge_ = nullptr;
};

}  // namespace quorvane::console
