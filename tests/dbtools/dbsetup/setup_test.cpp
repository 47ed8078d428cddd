#include <fstream>

#include "console/logs/database/console_databases.h"
#include "dbtools/dbsetup/command_line.h"
#include "dbtools/dbsetup/setup_dialog.h"
#include "platform/process.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::dbtools {
namespace {

using console::ConsoleDatabases;
using console::OnError;
using testing::ElementsAre;

int Fenlodb(const std::vector<std::string>& arguments) {
    // With this platform any attempt to open a window ends the program.
    const ProcessOptions no_display{.environment = {"QT_QPA_PLATFORM=none"}};
    return Process::Start(test::BinDir() / "Fenlodb", arguments, no_display).value().Wait(kForever).value();
}

// Connects to both data sources and counts the hosts, then notes one more.
size_t CountAndAddHost() {
    ConsoleDatabases db([](const odbc::Error& error) { ADD_FAILURE() << error.message; });
    db.statistics.Run({"SELECT L_YAER, INTERTIME FROM hostdet, hostinfo"}, OnError::Show);
    const size_t hosts = db.names.SelectHosts(1).size();
    EXPECT_TRUE(db.names.InsertHost(hosts, 1));
    return hosts;
}

TEST(CommandLine, SwitchesAreWholeArguments) {
    const std::pair<std::vector<std::string>, std::optional<SetupOptions>> cases[] = {
        {{}, SetupOptions{}},
        {{"/p", "/srv/public/", "/s"}, SetupOptions{true, "/srv/public"}},
        {{"/s", "/p", "/srv/my", "data"}, SetupOptions{true, "/srv/my data"}},
        {{"/p", "/srv/s"}, SetupOptions{false, "/srv/s"}},
        {{"/p", "/s"}, SetupOptions{true, ""}},
        {{"/S"}, std::nullopt},
    };
    for (const auto& [arguments, options] : cases) EXPECT_EQ(ParseCommandLine(arguments), options);
}

TEST(Fenlodb, SilentlyMakesBothDatabasesAndEmptiesThemTheSecondTime) {
    const test::ScratchDir scratch;
    const std::filesystem::path folder = scratch / "site data";
    std::filesystem::create_directory(folder);
    for (const char* name : {"setup.exe", "setup.exe.old"}) std::ofstream{folder / name};

    ASSERT_EQ(Fenlodb({"/s", "/p", folder}), 0);
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(folder)) files.push_back(file.path().filename());
    EXPECT_THAT(files, testing::UnorderedElementsAre("traps.mdb", "statist.mdb", "setup.exe.old"));
    EXPECT_EQ(CountAndAddHost(), 0);

    EXPECT_EQ(Fenlodb({"/s", "/p", folder / "mistyped"}), 1);
    EXPECT_EQ(CountAndAddHost(), 1);
    EXPECT_EQ(Fenlodb({"/p", folder, "/s"}), 0);
    EXPECT_EQ(CountAndAddHost(), 0);

    std::ofstream(folder / "statist.mdb") << std::string(5000, 'x');
    EXPECT_EQ(Fenlodb({"/s", "/p", folder}), 1);
}

class SetupDialog : public test::GuiTest {};

TEST_F(SetupDialog, CancellingTheFileDialogKeepsTheDatabasesAndChoosingAFileEmptiesThem) {
    const test::TestDatabases databases;
    CountAndAddHost();
    for (const bool choose : {false, true}) {
        CDataSourceSetupDlg dialog({});
        test::Show(dialog);
        test::Screenshot(dialog, "database_setup");
        test::DriveDialog(
            [&] { test::Click(dialog, "OK"); },
            [&](QDialog& files) {
                if (!choose) return;
                test::Find<QLineEdit>(files, "fileNameEdit").setText((databases.Folder() / "unused").c_str());
                test::Screenshot(files, "database_folder");
                files.accept();
            });
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(CountAndAddHost(), choose ? 0 : 1);
    }
    EXPECT_THAT(messages_.Take(), ElementsAre("Database was created"));
}

class SetupDialogOnPostgres : public test::GuiTest {};

TEST_F(SetupDialogOnPostgres, AsksForTheServerAndReportsItsRefusal) {
    test::PostgresServer server;
    const odbc::Settings settings = server.SettingsFor("postgres");
    const auto set_up = [&] {
        CDataSourceSetupDlg dialog({});
        test::Show(dialog);
        test::Choose(dialog, "ODBC drivers list", test::PostgresServer::kDriver);
        test::DriveDialog([&] { test::Click(dialog, "OK"); },
                          [&](QDialog& where) {
                              const QStringList labels = {"Server", "Port", "Database", "User name"};
                              for (int i = 0; i < labels.size(); ++i)
                                  test::Type(where, labels[i], settings[i].second.c_str());
                              test::Screenshot(where, "database_server");
                              test::Click(where, "OK");
                          });
        return dialog.Failed();
    };
    EXPECT_FALSE(set_up());
    EXPECT_THAT(messages_.Take(), ElementsAre("Database has been created"));
    EXPECT_EQ(CountAndAddHost(), 0);

    server.Stop();
    EXPECT_TRUE(set_up());
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr(".s.PGSQL"), "Tables not created"));
}

}  // namespace
}  // namespace quorvane::dbtools
