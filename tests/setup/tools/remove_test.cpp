#include <future>

#include <gmock/gmock.h>

#include "common/system_keys.h"
#include "platform/files.h"
#include "setup/remove/file_removal.h"
#include "setup/remove/installation_files.h"
#include "setup/remove/key_removal.h"
#include "setup/remove/ui/remove_dialog.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

TEST(Uninstaller, KnowsTheInstallationsFilesByName) {
    for (const char* ours : {"Vek", "setup.so", "keys.ini", "Filter.ini", "IN_QUORV.log", "MXFilt.f$c", "WEBONLY.nat",
                             "C0A80105.1F", ".Filter.ini.4711", "DVDB.INI", "PreventSecondInstance-1000.socket"}) {
        EXPECT_TRUE(setup::IsInstallationFile(ours)) << ours;
    }
    for (const char* theirs : {"index.html", "report.odt", "letter.txt", ".hidden", "Vek.txt", ".Vek", "Ventrok",
                               "c0a80105.1f", ".Filter.ini.tmp", "PreventSecondInstance-", ".nat.odt", ""}) {
        EXPECT_FALSE(setup::IsInstallationFile(theirs)) << theirs;
    }
}

// What the administrator put beside the programs stays, also when a link of the installation's name points at it
// or the folder is named through a link.
TEST(Uninstaller, DeletesOnlyTheInstallationsFilesAndTheFolderOnceItIsEmpty) {
    const ScratchDir dir;
    fs::create_directories(dir / "install/sub");
    const std::vector<const char*> ours = {"install/Vek",        "install/quorvane-services", "install/setup.so",
                                           "install/Filter.ini", "install/.Filter.ini.4711",  "install/C0A80105.1"};
    const std::vector<const char*> theirs = {"install/index.html", "install/.hidden", "install/sub/kept", "precious"};
    for (const auto* names : {&ours, &theirs}) {
        for (const char* name : *names) ASSERT_TRUE(ReplaceFile(dir / name, {}));
    }
    fs::create_symlink(dir / "precious", dir / "install/keys.ini");
    fs::create_hard_link(dir / "precious", dir / "install/letter.txt");
    fs::create_directory_symlink(dir / "install", dir / "shortcut");
    fs::create_directory_symlink(dir.Path(), dir / "parent");

    // Folders that do not exist stand for the system's, so that a fault here costs nothing.
    for (const fs::path& refused : {fs::path(), fs::path("absent"), fs::path("/absent"), fs::path("/tmp/../absent/"),
                                    fs::path("/usr/absent"), dir / "shortcut/"}) {
        EXPECT_FALSE(setup::DeleteQuorvaneNonSystemFiles(refused)) << refused;
    }
    EXPECT_TRUE(FileExists(dir / "install/Vek"));

    EXPECT_TRUE(setup::DeleteQuorvaneNonSystemFiles(dir / "parent/install"));
    for (const char* name : ours) EXPECT_FALSE(FileExists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "install/keys.ini")));
    for (const char* name : theirs) EXPECT_TRUE(FileExists(dir / name)) << name;
    EXPECT_TRUE(FileExists(dir / "install/letter.txt"));

    // Once the administrator's own files are gone, the folder goes with the installation.
    fs::remove_all(dir / "install");
    fs::create_directory(dir / "install");
    for (const char* name : ours) ASSERT_TRUE(ReplaceFile(dir / name, {}));
    EXPECT_TRUE(setup::DeleteQuorvaneNonSystemFiles(dir / "install"));
    EXPECT_FALSE(fs::exists(dir / "install"));
    EXPECT_TRUE(FileExists(dir / "precious"));
}

// A folder is taken for an installation by what it holds, never by its name or its depth.
TEST(Uninstaller, DeletesNothingFromAFolderWithoutAnInstallation) {
    const ScratchDir dir;
    fs::create_directories(dir / "cut");
    fs::create_symlink(dir / "precious", dir / "cut/setup.so");
    const struct {
        const char* folder;
        std::vector<const char*> files;
    } kCases[] = {
        {"quorvane", {"notes.txt", "Vek.txt"}},
        {"home/user/Documents", {"letter.odt"}},
        {"srv/www", {"index.html", "Vek", "quorvane-services"}},
        {"cut", {"Vek", "quorvane-services"}},  // its last program is only a link to another file
    };
    for (const auto& [folder, files] : kCases) {
        fs::create_directories(dir / folder);
        for (const char* name : files) ASSERT_TRUE(ReplaceFile(dir / folder / name, {}));
        EXPECT_FALSE(setup::DeleteQuorvaneNonSystemFiles(dir / folder)) << folder;
        for (const char* name : files) EXPECT_TRUE(FileExists(dir / folder / name)) << folder << "/" << name;
    }
}

TEST(Uninstaller, RestoresTheBindingOfExactlyTheFilteredCard) {
    MultiString active{R"(\Device\Quorvane1)", R"(\Device\eth10)"};
    MultiString disabled{R"(\Device\eth11)", R"(\Device\eth1)"};
    EXPECT_TRUE(setup::MoveSubStr(active, disabled, "eth1"));
    EXPECT_EQ(active, (MultiString{R"(\Device\eth10)", R"(\Device\eth1)"}));
    EXPECT_EQ(disabled, MultiString{R"(\Device\eth11)"});
    EXPECT_FALSE(setup::MoveSubStr(active, disabled, ""));
}

TEST(Uninstaller, ADamagedCardEntryCostsNoOtherService) {
    const RegistryKey other = ServicesKey().Child(R"(Tcpip\Linkage)");
    ASSERT_TRUE(other.Create());
    for (const char* service : {"", R"(Tcpip\Linkage)"}) {
        const RegistryKey card = NetworkCardsKey().Child("1");
        ASSERT_TRUE(card.Set("ProductName", "Quorvane") && card.Set("ServiceName", service));
        EXPECT_FALSE(setup::DeleteQuorvane());
        EXPECT_TRUE(other.Exists());
    }
}

using RemoveWindow = GuiTest;

TEST_F(RemoveWindow, CannotBeClosedMidwayAndDoesNotCallAFailureASuccess) {
    std::promise<bool> second_step;
    std::future<bool> second_outcome = second_step.get_future();
    setup::RemoveDialog dialog(
        {{"One...", "One...", [] { return true; }}, {"Two...", "Two....", [&] { return second_outcome.get(); }}},
        Milliseconds(0));
    const auto shows = [&](const QString& text) { return !WidgetsNamed(dialog, text).empty(); };
    Show(dialog);
    Screenshot(dialog, "remove-question");
    Click(dialog, "Ok");
    EXPECT_TRUE(WaitFor([&] { return shows("Two..."); }));
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());

    second_step.set_value(false);
    EXPECT_TRUE(WaitFor([&] { return shows(setup::kNotRemovedText); }));
    EXPECT_TRUE(shows("One... Completed") && shows("Two.... Failed") && dialog.Failed());
    Screenshot(dialog, "remove-failed");
    Click(dialog, "Ok");
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace quorvane::test
