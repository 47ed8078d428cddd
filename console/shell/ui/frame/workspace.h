#pragma once

#include <vector>

#include <QMdiArea>

#include "console/shell/ui/frame/agent_frame.h"

namespace quorvane::console {

// The area of the main window in which the child frames lie, and the ways to arrange them.
class Workspace : public QMdiArea {
    Q_OBJECT

public:
    Workspace();

    // The open agent windows.
    std::vector<CAgentWindowFrame*> AgentFrames(WindowOrder order = CreationOrder) const;
    // Both give null if there is none.
    CAgentWindowFrame* FindAgentFrame(ObjectId agent) const;
    CAgentWindowFrame* ActiveAgentFrame() const;

    void ArrangeIcons();
    void ArrangeAgents();
    void ExpandAgents();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void TileInRows(const std::vector<CAgentWindowFrame*>& frames, QSize (CAgentWindowFrame::*size_of)() const);
};

}  // namespace quorvane::console
