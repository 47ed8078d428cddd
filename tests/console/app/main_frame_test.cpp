#include "console/shell/ui/frame/main_frame.h"

#include <QListWidget>
#include <QScrollBar>
#include <QToolBar>

#include "console/shell/agent.h"
#include "platform/gui/form.h"
#include "platform/gui/graph_panel.h"
#include "platform/gui/help_window.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;

// The main window places agent frames without knowing what they show.
class PlainAgentFrame : public CAgentWindowFrame {
public:
    explicit PlainAgentFrame(ObjectId agent) : CAgentWindowFrame(agent) {
        auto* graph = new gui::CGraphPanel(1, 10);
        graph->setMinimumWidth(200);
        pane->setLayout(gui::Row({graph, gui::Label("Figures that only the expanded form shows")}));
        SetPanes(pane, view, graph);
    }

    QWidget* pane = new QWidget;
    QWidget* view = new QListWidget;
};

class MainFrameTest : public GuiTest {
protected:
    MainFrameTest() {
        EXPECT_EQ(store_.OpenObjectStore(), Result::Ok);
        for (const char* name : {"gw", "Alerts view", "branch"}) {
            CAgent agent(store_);
            agent.SetName(name);
            EXPECT_EQ(agent.ApplyChanges(), Result::Ok);
        }
        Start();
    }

    void Start() {
        frame_.emplace(store_, settings_);
        frame_->SetAgentFrameFactory([](ObjectId agent) { return new PlainAgentFrame(agent); });
        alerts_ = &frame_->AddAlertsWindow(new QListWidget);
        logs_ = &frame_->AddLogsWindow(new QListWidget);
        frame_->ShowSavedWindows();
        Show(*frame_);
    }

    void Restart() {
        frame_->EndSession();
        Start();
    }

    std::vector<ObjectId> OpenAgents() {
        std::vector<ObjectId> agents;
        for (const CAgentWindowFrame* frame : frame_->Windows().AgentFrames()) agents.push_back(frame->AgentId());
        return agents;
    }

    PlainAgentFrame& Agent(ObjectId id) {
        return dynamic_cast<PlainAgentFrame&>(*frame_->Windows().FindAgentFrame(id));
    }

    ObjectStore store_;
    SharedSettings settings_;
    std::optional<CCommunWnd> frame_;
    CChildFrame* alerts_ = nullptr;
    CChildFrame* logs_ = nullptr;
};

TEST_F(MainFrameTest, WindowsComeBackAsTheyWereLeft) {
    EXPECT_THAT(OpenAgents(), ElementsAre(1, 2, 3));
    Screenshot(*frame_, "main_frame");
    frame_->setGeometry(30, 40, 700, 500);
    Agent(2).setGeometry(-20, 15, 400, 300);
    Agent(3).showMinimized();
    Agent(1).close();
    alerts_->setGeometry(50, 60, 300, 200);
    logs_->showMaximized();

    Restart();
    EXPECT_THAT(OpenAgents(), testing::UnorderedElementsAre(2, 3));
    EXPECT_EQ(frame_->geometry(), QRect(30, 40, 700, 500));
    EXPECT_EQ(Agent(2).geometry(), QRect(-20, 15, 400, 300));
    EXPECT_TRUE(Agent(3).isMinimized());
    EXPECT_EQ(alerts_->geometry(), QRect(50, 60, 300, 200));
    EXPECT_TRUE(logs_->isMaximized());

    Agent(2).close();
    frame_->showMinimized();
    Restart();
    EXPECT_EQ(OpenAgents().size(), 2) << "a minimized console saves no layout";

    Agent(2).close();
    Agent(3).close();
    Restart();
    EXPECT_THAT(OpenAgents(), testing::IsEmpty());
}

TEST_F(MainFrameTest, AnAgentHasOneWindowWhichGoesWithIt) {
    int reopened = 0;
    const QPointer first = &Agent(1);
    QObject::connect(first, &CAgentWindowFrame::Reopened, [&] { ++reopened; });
    first->showMinimized();
    EXPECT_EQ(frame_->OpenAgentWindow(1), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(reopened, 1);

    frame_->EndSession();
    store_.RemoveObject(1);
    EXPECT_TRUE(WaitFor([&] { return first.isNull(); }));
    Start();
    EXPECT_THAT(OpenAgents(), testing::UnorderedElementsAre(2, 3));
    EXPECT_EQ(frame_->OpenAgentWindow(0), nullptr);
}

TEST_F(MainFrameTest, TheAlertsWindowOnlyHides) {
    const QWidget* view = alerts_->widget();
    alerts_->close();
    EXPECT_FALSE(alerts_->isVisible());
    Trigger(*frame_, "Show alerts window");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(frame_->Windows().currentSubWindow(), alerts_);
}

TEST_F(MainFrameTest, AgentsAreTiledWithoutTheirViews) {
    frame_->resize(600, 600);
    ASSERT_TRUE(WaitFor([&] { return frame_->Windows().width() == 600; }));
    EXPECT_TRUE(WaitFor([&] { return frame_->Windows().horizontalScrollBar()->isVisible(); }));
    Trigger(*frame_, "Arrange Agents");
    Screenshot(*frame_, "arranged_agents");
    const QSize compact = Agent(3).size();
    EXPECT_EQ(Agent(3).pos(), QPoint(0, 0));
    EXPECT_EQ(Agent(2).pos(), QPoint(compact.width(), 0));
    EXPECT_EQ(Agent(1).pos(), QPoint(0, compact.height()));
    EXPECT_EQ(Agent(1).view->height(), 0);
    EXPECT_EQ(Agent(1).pane->visibleRegion().boundingRect().height(), Agent(1).pane->height());

    Agent(2).showMinimized();
    Agent(2).move(100, 100);
    Trigger(*frame_, "Arrange Icons");
    Trigger(*frame_, "Expand agents");
    EXPECT_GT(Agent(1).width(), compact.width());
    EXPECT_FALSE(Agent(1).geometry().intersects(Agent(3).geometry()));
    EXPECT_EQ(Agent(2).geometry().bottomLeft(), frame_->Windows().viewport()->rect().bottomLeft());
}

TEST_F(MainFrameTest, ViewStylesFollowTheActiveAgent) {
    Agent(1).BringUp();
    Trigger(*frame_, "Large icons");
    EXPECT_EQ(Agent(1).GetViewStyle(), ViewStyle::LargeIcons);
    Agent(2).BringUp();
    EXPECT_TRUE(Command(*frame_, "Details").isChecked());
    alerts_->BringUp();
    EXPECT_FALSE(Command(*frame_, "Details").isEnabled());
}

TEST_F(MainFrameTest, TheTickOutlivesADeadReceiver) {
    auto dead = std::make_unique<QObject>();
    QObject alive;
    bool ticked = false;
    frame_->AddTimerWindow(dead.get(), [] { ADD_FAILURE(); });
    frame_->AddTimerWindow(&alive, [&] { ticked = true; });
    dead.reset();
    EXPECT_TRUE(WaitFor([&] { return ticked; }));
}

TEST_F(MainFrameTest, ToolBarAndHelpCommandsWork) {
    Trigger(*frame_, "Show toolbar");
    EXPECT_FALSE(Find<QToolBar>(*frame_).isVisible());
    Trigger(*frame_, "Show toolbar");
    EXPECT_TRUE(Find<QToolBar>(*frame_).isVisible());

    Trigger(*frame_, "How to Use Help");
    auto& help = Find<gui::HelpWindow>(*frame_);
    EXPECT_EQ(help.CurrentSection(), "README.md#how-to-use-help");
    Trigger(*frame_, "Search for Help On...");
    EXPECT_TRUE(HasFocus(help, "search"));
    help.Open("console.md#preferences");
    Screenshot(help, "help_preferences");
    DriveDialog([&] { Trigger(*frame_, "About"); }, [](QDialog& about) { Screenshot(about, "about"); });
}

}  // namespace
}  // namespace quorvane::console
