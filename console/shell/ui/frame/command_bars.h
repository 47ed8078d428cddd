#pragma once

#include <functional>
#include <map>

#include <QAction>
#include <QMainWindow>

namespace quorvane::console {

enum class MenuCommand {
    ChangePassword,
    Lock,
    Preferences,
    Exit,
    Agents,
    FirewallStrategies,
    NatStrategies,
    NetworkObjects,
    Services,
    ShowStatistics,
    StatisticsSettings,
    BackupStatistics,
    ShowToolbar,
    ShowAlerts,
    ShowLogs,
    LargeIcons,
    SmallIcons,
    List,
    Details,
    Cascade,
    Tile,
    ArrangeIcons,
    ArrangeAgents,
    ExpandAgents,
    HelpContents,
    HelpSearch,
    HelpOnHelp,
    About,
};

// The menus and the tool bar. They know every command's text, picture and place; a command appears once some part of
// the console offers to carry it out.
class CommandBars {
public:
    explicit CommandBars(QMainWindow& window);

    QAction& Offer(MenuCommand command, std::function<void()> handler);
    QAction& Action(MenuCommand command) const { return *actions_.at(command); }

private:
    void BuildMenus(QMainWindow& window);
    void BuildToolBar(QMainWindow& window);

    std::map<MenuCommand, QAction*> actions_;
};

}  // namespace quorvane::console
