#include "console/shell/ui/frame/command_bars.h"

#include <vector>

#include <QMenuBar>
#include <QToolBar>

#include "platform/gui/icons.h"

namespace quorvane::console {
namespace {

using enum MenuCommand;

constexpr int kToolIconSize = 24;

struct Entry {
    MenuCommand command;
    const char* text;
    const char* icon;
    const char* status_tip;
    const char* shortcut = "";
};

struct Menu {
    const char* title;
    std::vector<std::vector<Entry>> groups;
};

const Menu kMenus[] = {
    {"&File",
     {{{ChangePassword, "&Change password", "key", "Change the password by which agents are controlled."},
       {Lock, "&Lock", "lock", "Lock the Manager until the controlling password is entered.", "Ctrl+L"}},
      {{Preferences, "&Preferences ...", "settings", "Choose which connections are shown and kept."}},
      {{Exit, "E&xit", "exit", "Save the window layout and the settings, and quit.", "Ctrl+Q"}}}},
    {"&Manage",
     {{{Agents, "&Agents", "agent", "Add, change and display agents."}},
      {{NetworkObjects, "&Network objects", "network", "Edit hosts, networks, ranges, groups and users."},
       {Services, "S&ervices", "service", "Edit the services that rules can name."}}}},
    {"&Strategies",
     {{{FirewallStrategies, "&Firewall strategies", "firewall", "Edit and install firewall strategies."},
       {NatStrategies, "&NAT strategies", "nat", "Edit address translation strategies."}}}},
    {"S&tatistics",
     {{{ShowStatistics, "&Show statistics", "statistics", "Report on the collected connections."},
       {StatisticsSettings, "Se&ttings", "settings", "Choose how often connections are collected."},
       {BackupStatistics, "&Backup", "database", "Backup connections report."}}}},
    {"&View",
     {{{ShowToolbar, "Show toolbar", "", "Show or hide the tool bar."}},
      {{ShowAlerts, "Show alerts window", "alert", "Show the alerts that agents have sent."},
       {ShowLogs, "Show logs window", "log", "Show the entries read from the agents' logs."}},
      {{LargeIcons, "Large icons", "view_large_icons", "Show the agent's users as large icons."},
       {SmallIcons, "Small icons", "view_small_icons", "Show the agent's users as small icons."},
       {List, "List", "view_list", "Show the agent's users as a list."},
       {Details, "Details", "view_details", "Show the agent's users with their figures."}}}},
    {"&Window",
     {{{Cascade, "&Cascade", "cascade", "Arrange the windows so that they overlap."},
       {Tile, "&Tile", "tile", "Arrange the windows side by side."},
       {ArrangeIcons, "Arrange &Icons", "arrange_icons", "Line up the minimized windows at the bottom."}},
      {{ArrangeAgents, "Arrange Agents", "arrange_agents", "Tile the agent windows in their compact form."},
       {ExpandAgents, "Expand  agents", "expand_agents", "Tile the agent windows at their full width."}}}},
    {"&Help",
     {{{HelpContents, "Contents", "help", "Open the manual.", "Ctrl+F1"},
       {HelpSearch, "Search for Help On...", "search", "Search the manual.", "Shift+F1"},
       {HelpOnHelp, "How to Use Help", "", "Read how the manual is used."}},
      {{About, "&About", "information", "Show the program's version."}}}},
};

const std::vector<MenuCommand> kToolGroups[] = {
    {Agents, FirewallStrategies, NatStrategies, NetworkObjects, Services},
    {ShowStatistics, ShowAlerts, ShowLogs},
    {LargeIcons, SmallIcons, List, Details},
    {Cascade, Tile, ArrangeIcons, ArrangeAgents, ExpandAgents},
    {About},
};

QAction* AddHiddenAction(QMenu& menu, const Entry& entry) {
    QAction* action = menu.addAction(gui::Icon(entry.icon), entry.text);
    action->setStatusTip(entry.status_tip);
    action->setShortcut(QKeySequence(entry.shortcut));
    action->setVisible(false);
    QObject::connect(action, &QAction::visibleChanged, &menu, [&menu] { menu.menuAction()->setVisible(true); });
    return action;
}

}  // namespace

CommandBars::CommandBars(QMainWindow& window) {
    BuildMenus(window);
    BuildToolBar(window);
}

QAction& CommandBars::Offer(MenuCommand command, std::function<void()> handler) {
    QAction& action = Action(command);
    QObject::connect(&action, &QAction::triggered, std::move(handler));
    action.setVisible(true);
    return action;
}

void CommandBars::BuildMenus(QMainWindow& window) {
    for (const Menu& layout : kMenus) {
        QMenu& menu = *window.menuBar()->addMenu(layout.title);
        menu.menuAction()->setVisible(false);
        for (const std::vector<Entry>& group : layout.groups) {
            if (!menu.actions().isEmpty()) menu.addSeparator();
            for (const Entry& entry : group) actions_[entry.command] = AddHiddenAction(menu, entry);
        }
    }
}

void CommandBars::BuildToolBar(QMainWindow& window) {
    QToolBar* bar = window.addToolBar("Tool bar");
    bar->setIconSize({kToolIconSize, kToolIconSize});
    for (const std::vector<MenuCommand>& group : kToolGroups) {
        if (!bar->actions().isEmpty()) bar->addSeparator();
        for (const MenuCommand command : group) bar->addAction(&Action(command));
    }

    QAction& shown = Offer(ShowToolbar, [bar] { bar->setVisible(bar->isHidden()); });
    shown.setCheckable(true);
    shown.setChecked(true);
    QObject::connect(bar->toggleViewAction(), &QAction::toggled, &shown, &QAction::setChecked);
}

}  // namespace quorvane::console
