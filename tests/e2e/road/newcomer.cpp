#include "tests/e2e/road/newcomer.h"

#include <iostream>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/address.h"
#include "platform/odbc/connection.h"
#include "tests/support/rule_editing/rule_editing.h"

namespace quorvane::test {
namespace {

using enum console::RuleColumn;
using testing::ElementsAre;
using testing::HasSubstr;

QWidget& MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) != nullptr) return *window;
    }
    throw std::runtime_error("The console has no main window.");
}

// Works the console's dialogs as they come up by themselves, each from the event loop that the one before left running.
class Prompts {
public:
    Prompts() {
        QObject::connect(&watch_, &QTimer::timeout, [this] { Answer(QApplication::activeModalWidget()); });
        watch_.start(10);
    }

    QStringList told;  // the texts of the message boxes
    bool key_changed = false;

private:
    void Answer(QWidget* dialog) {
        if (dialog == nullptr) return;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            told << box->text();
            const bool is_question = box->button(QMessageBox::Yes) != nullptr;
            box->button(is_question ? QMessageBox::Yes : QMessageBox::Ok)->click();
        } else if (!WidgetsNamed(*dialog, "Controlling password").empty()) {
            Type(*dialog, "Controlling password", "secret1");
            Click(*dialog, "OK");
        } else if (!WidgetsNamed(*dialog, "New key").empty()) {
            for (const char* field : {"New key", "Confirm key"}) Type(*dialog, field, "abcd1234");
            Click(*dialog, "OK");
            key_changed = true;
        } else if (!WidgetsNamed(*dialog, "Reason").empty() && Find(*dialog, "Install").isEnabled()) {
            Click(*dialog, "Install");
        }
    }

    QTimer watch_;
};

void InList(const QString& command, const Drive& drive) {
    DriveDialog([&] { Trigger(MainWindow(), command); }, drive);
}

void AddHost(QDialog& list, const QString& name, const QString& address) {
    Click(list, "New");
    DriveDialog([&] { Click(list, "New Host"); },
                [&](QDialog& editor) {
                    Type(editor, "Name", name);
                    Type(editor, "Host address or IP name", address);
                    Click(editor, "OK");
                });
}

void InstallStrategy(QDialog& editor) {
    Type(editor, "Name", "FIRST");
    Pick(editor, 0, Source, "inside");
    Pick(editor, 0, Destination, "outside");
    Pick(editor, 0, Service, "ANY");
    ClickInCell(editor, 0, Action, {"Alert"});
    Screenshot(editor, "strategy");
    Click(editor, "OK");
}

// The first curl line that the demo printed, run as printed by someone who has no sudo: the demo runs as root here.
QString FetchAsPrinted() {
    QFile file(qEnvironmentVariable("QUORVANE_DEMO_PRINTED"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString line;
    for (const QString& printed : QString::fromUtf8(file.readAll()).split('\n')) {
        if (printed.contains(" curl ")) {
            line = printed.trimmed();
            break;
        }
    }
    EXPECT_FALSE(line.isEmpty());
    const QTemporaryDir commands;
    for (const char* command : {"ip", "curl"}) {
        QFile::link(QStandardPaths::findExecutable(command), commands.filePath(command));
    }
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", commands.path());
    for (const char* proxy : {"http_proxy", "all_proxy", "ALL_PROXY"}) environment.remove(proxy);  // none in the lab
    shell.setProcessEnvironment(environment);
    shell.start("/bin/sh", {"-c", line});
    EXPECT_TRUE(WaitFor([&] { return shell.state() == QProcess::NotRunning; }));
    return shell.readAllStandardOutput() + shell.readAllStandardError();
}

void ExpectStoredAlert() {
    odbc::Connection database;
    ASSERT_FALSE(database.Open("Alerts and logs data base"));
    const odbc::Result stored = database.Execute({"SELECT AGENTID, INTRADDR, TARGPORT FROM alerts ORDER BY ID"});
    ASSERT_FALSE(stored.rows.empty());
    EXPECT_EQ(stored.rows[0].Text(0), "gateway");
    EXPECT_EQ(stored.rows[0].U32(1), Ipv4(10, 0, 0, 5));
    EXPECT_EQ(stored.rows[0].U16(2), 80);
}

}  // namespace

void WalkToFirstAlert() {
    Prompts prompts;
    ASSERT_TRUE(WaitFor([&] { return prompts.key_changed; }));

    InList("Network objects", [](QDialog& list) {
        AddHost(list, "inside", "10.0.0.5");
        AddHost(list, "outside", "192.0.2.9");
    });
    InList("Firewall strategies", [](QDialog& list) { DriveDialog([&] { Click(list, "New"); }, InstallStrategy); });
    ASSERT_TRUE(WaitFor([&] { return prompts.told.contains("The strategy has been installed"); }))
        << prompts.told.join('\n').toStdString();

    EXPECT_THAT(FetchAsPrinted().toStdString(), HasSubstr("Hello from outside, port 80"));
    auto& alerts = Find<QAbstractItemView>(MainWindow(), "Alerts");
    ASSERT_TRUE(WaitFor([&] { return ColumnTexts(alerts).contains("gateway"); }));
    EXPECT_THAT(RowTexts(alerts, 0).mid(2, 4),
                ElementsAre("Notification indicated in rule.", "10.0.0.5", "192.0.2.9", "http"));
    ExpectStoredAlert();
    Screenshot(MainWindow(), "first-alert");
    std::cout << "The first alert has arrived." << std::endl;
}

}  // namespace quorvane::test
