// The installation script, the service and the demo, as an administrator runs them.

#include <sys/stat.h>

#include <csignal>
#include <map>
#include <set>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "common/system_keys.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "platform/system_log.h"
#include "protocol/property_messages.h"
#include "protocol/rule_messages.h"
#include "setup/setupdll/setup_exports.h"
#include "tests/support/eventually.h"
#include "tests/support/lab/site.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/manager/manager.h"
#include "tests/support/scratch.h"
#include "utils/report/report.h"

namespace quorvane::test {
namespace {

using testing::Contains;
using testing::HasSubstr;

std::string Script(std::string_view name, std::string_view arguments) {
    return fmt::format("{}/{} {} --from {}", Quoted(QUORVANE_SCRIPTS), name, arguments, Quoted(BinDir().string()));
}

// Every file below the folder with its contents, and a link with what it names; but the logs, which a running
// gateway goes on writing.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder); entry != decltype(entry)(); ++entry) {
        const std::string name = entry->path().lexically_relative(folder);
        if (entry->is_symlink()) {
            files[name] = "-> " + std::filesystem::read_symlink(entry->path()).string();
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file() && !name.starts_with("run/") && !name.ends_with(".log") &&
                   !name.ends_with(".log.old")) {
            files[name] = AsText(ReadFile(entry->path()).value_or(Bytes()));
        }
    }
    return files;
}

class Installation : public testing::Test, protected Site {
protected:
    Installation() { gateway.SetEnv("QUORVANE_ROOT", root); }

    Outcome Install(std::string_view card) const {
        return gateway.Run(Script("install", fmt::format("--card {}", card)));
    }

    Outcome Run(std::string_view program, std::string_view argument) const {
        return gateway.Run(fmt::format("{} {}", Quoted((root / "program" / program).string()), argument));
    }

    // Of this gateway only; 0 for none.
    pid_t ProcessOf(std::string_view program) const {
        return std::atoi(gateway.Run(fmt::format("pgrep --ns $$ --nslist net -x {}", program)).output.c_str());
    }

    std::string EventLog() const { return std::string(AsText(ReadFile(root / "events.log").value_or(Bytes()))); }

    // A restarted agent listens before its start is complete, and until then turns managers away.
    bool LetsACommanderIn() const {
        try {
            Commander();
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    Manager Commander(std::string key = DefaultKey()) const {
        Manager manager(inside, {kGatewayInside, kDefaultAgentTcpPort}, std::move(key));
        manager.LogInAsCommander();
        return manager;
    }

    const ScratchDir scratch;
    const std::filesystem::path root = scratch / "with a blank";
};

TEST_F(Installation, AnUnknownCardChangesNothing) {
    const Outcome refusal = Install("eth7");
    EXPECT_EQ(refusal.status, 1);
    EXPECT_THAT(refusal.output, HasSubstr("no card named 'eth7'"));
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(Installation, ShutsTheCardAndUpgradesWithoutLosingAnything) {
    const EchoServer server(outside, 80);
    // The keys that the root agent uses are root's; the user who installed through sudo may read them, to start the
    // Manager from the program folder, also where an earlier release gave that user the file.
    constexpr uid_t kSudoUser = 4242;
    gateway.SetEnv("SUDO_UID", std::to_string(kSudoUser));
    gateway.SetEnv("SUDO_GID", std::to_string(kSudoUser));
    const auto keys_are_roots = [&] {
        struct stat keys {};
        return stat((root / "program/keys.ini").c_str(), &keys) == 0 && keys.st_uid == 0 && keys.st_gid == kSudoUser &&
               (keys.st_mode & 07777) == 0640;
    };
    const Outcome first = Install(kFilteredCard);
    ASSERT_TRUE(first) << first.output;
    EXPECT_THAT(first.output, HasSubstr("eth1 will be shut"));
    EXPECT_TRUE(TcpIsDropped(inside, {kOutside, 80}));
    EXPECT_EQ(Commander().Ask(Request::SetCryptionKey, EncodeKeyBody("K3y-2024")).code, Reply::Ok);
    EXPECT_TRUE(keys_are_roots());
    ASSERT_TRUE(AppendToFile(root / "program/keys.ini", AsBytes("; the site's own\n")));
    ASSERT_EQ(chown((root / "program/keys.ini").c_str(), kSudoUser, kSudoUser), 0);
    ASSERT_EQ(chmod((root / "program/keys.ini").c_str(), 0600), 0);

    // The logs and the registry are root's alone, also where an earlier release left them readable by all.
    const std::filesystem::path kept[] = {root / "registry/machine.ini", root / "events.log",
                                          root / "program/IN_QUORV.log", root / "events.log.old"};
    {
        const ScopedEnv installation("QUORVANE_ROOT", root);
        WriteSystemLog(Severity::Information, "test", "written before the upgrade");
    }
    // The half of the event log that an earlier release set aside.
    ASSERT_TRUE(ReplaceFile(kept[3], AsBytes("written long before the upgrade\n")));
    for (const std::filesystem::path& file : kept) {
        if (file != kept[3]) {
            EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600)) << file;
        }
        std::filesystem::permissions(file, std::filesystem::perms(0644));
    }

    const Outcome upgrade = Install(kFilteredCard);
    ASSERT_TRUE(upgrade) << upgrade.output;
    EXPECT_THAT(IdsOf(Commander("K3y-2024").FetchLog()), Contains(LogId::AgentStopped));
    EXPECT_THAT(AsText(ReadFile(root / "program/keys.ini").value()), HasSubstr("the site's own"));
    EXPECT_TRUE(keys_are_roots());
    EXPECT_TRUE(Run("quorvane-services", "status"));
    for (const std::filesystem::path& file : kept) {
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600)) << file;
    }

    // An upgrade from a root shell keeps the user who installed the Manager reading them.
    const Outcome as_root =
        gateway.Run("env -u SUDO_UID -u SUDO_GID " + Script("install", fmt::format("--card {}", kFilteredCard)));
    ASSERT_TRUE(as_root) << as_root.output;
    EXPECT_TRUE(keys_are_roots());
}

TEST_F(Installation, TheServiceRunsOnceAndIsRemovedWhileItRuns) {
    ASSERT_TRUE(Install(kFilteredCard));
    const Outcome second = Run("QUORVANE", "");
    EXPECT_EQ(second.status, 1);
    EXPECT_THAT(second.output, HasSubstr("Error 1 creating the Main_Quorvane_Semaphore_Dispatcher."));
    const Outcome again = Run("QUORVANE", "/INSTALL");
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.output, HasSubstr("CreateService failed - File exists (0x11)"));

    {
        const ScopedEnv installation("QUORVANE_ROOT", root);
        const std::optional<SharedLibrary> library = SharedLibrary::Load(root / "program/setup.so");
        ASSERT_TRUE(library);
        auto* const remove_service = library->Find<decltype(::CmdRemoveService)>("CmdRemoveService");
        ASSERT_NE(remove_service, nullptr);
        char message[kSetupMessageSize] = {};
        EXPECT_EQ(remove_service(message), 1);
        EXPECT_STREQ(message, "Quorvane Agent stopped. Quorvane Agent removed.");
    }
    EXPECT_EQ(ProcessOf("Vek"), 0);
    EXPECT_EQ(
        Run("quorvane-services", "status").output,
        fmt::format("driver: running\nservice: not installed\nNo service is installed in the installation at {}.\n",
                    root.string()));

    // The agent's own switch does the same.
    ASSERT_TRUE(Run("quorvane-services", "install") && Run("quorvane-services", "start"));
    EXPECT_TRUE(Run("QUORVANE", "-remove"));
    EXPECT_EQ(ProcessOf("Vek"), 0);
    EXPECT_EQ(Run("QUORVANE", "-remove").status, 1);
    EXPECT_TRUE(Run("quorvane-services", "shutdown"));
    EXPECT_EQ(ProcessOf("MORVI"), 0);
}

TEST_F(Installation, TheServiceBringsAKilledAgentBack) {
    ASSERT_TRUE(Install(kFilteredCard));
    const auto listeners = [&] { return gateway.Must("ss -Hltn 'sport = :1500' | wc -l"); };
    EXPECT_EQ(listeners(), "1\n");
    const pid_t killed = ProcessOf("Vek");
    ASSERT_NE(killed, 0);

    const auto listening = [&] {
        return bool(inside.In([] { return ConnectTcp({kGatewayInside, kDefaultAgentTcpPort}, kToPass); }));
    };
    kill(killed, SIGKILL);
    const auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return !listening(); }));
    ASSERT_TRUE(Eventually(listening));
    const auto elapsed = std::chrono::steady_clock::now() - since;
    EXPECT_LT(elapsed, std::chrono::seconds(25)) << "the service manager looks every 20 seconds";
    EXPECT_NE(ProcessOf("Vek"), killed);
    EXPECT_EQ(listeners(), "1\n");
    EXPECT_TRUE(Eventually([&] { return LetsACommanderIn(); }));
}

// The controller is the service: when it dies, the manager starts it again, and it the agent.
TEST_F(Installation, TheServiceComesBackAfterItsControllerIsKilledUnlessItWasStopped) {
    ASSERT_TRUE(Install(kFilteredCard));
    const EchoServer web(outside, 80);
    {
        const AgentRule outwards{.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), Ipv4(255, 255, 255, 0)),
                                 .protocol = kProtocolTcp,
                                 .destination_ports = RulePorts::Only(80),
                                 .action = kActionPass};
        Manager commander = Commander();
        ASSERT_EQ(commander.AskInParts(Request::LoadFwFilter, EncodeFilterMessages({"Office"}, {&outwards, 1})).back(),
                  Reply::NeedMore);
        ASSERT_EQ(commander.AskInParts(Request::LoadFwProperties, EncodePropertyMessages({})).back(), Reply::Ok);
    }
    const pid_t killed = ProcessOf("QUORVANE");
    ASSERT_NE(killed, 0);
    kill(killed, SIGKILL);
    EXPECT_TRUE(Eventually([&] { return ProcessOf("QUORVANE") != 0 && ProcessOf("QUORVANE") != killed; }));
    EXPECT_TRUE(Eventually([&] { return Run("quorvane-services", "status").status == 0; }));
    EXPECT_TRUE(Eventually([&] { return LetsACommanderIn(); }));
    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 80}));
    EXPECT_THAT(EventLog(), HasSubstr("The service ended with exit code 137; starting it again in 1 second.\n"));

    // The manager has taken note of the end when it answers, so a restart would be in the log by then.
    const std::string before_stop = EventLog();
    ASSERT_TRUE(Run("quorvane-services", "stop"));
    EXPECT_EQ(Run("quorvane-services", "status").output, "driver: running\nservice: stopped\n");
    EXPECT_EQ(EventLog(), before_stop);
    EXPECT_EQ(ProcessOf("QUORVANE"), 0);
}

// Each attempt waits twice as long as the one before, and the card stays shut meanwhile.
TEST_F(Installation, AControllerThatCannotStartIsTriedAgainLessAndLessOften) {
    ASSERT_TRUE(Install(kFilteredCard));
    const EchoServer web(outside, 80);
    const std::filesystem::path controller = root / "program/QUORVANE";
    std::filesystem::rename(controller, root / "program/QUORVANE.away");
    kill(ProcessOf("QUORVANE"), SIGKILL);
    EXPECT_TRUE(Eventually([&] { return EventLog().find("starting it again in 4 seconds.") != std::string::npos; }));
    EXPECT_THAT(EventLog(),
                testing::ContainsRegex("exit code 137; starting it again in 1 second\\.\n.*"
                                       "The service cannot start - [^;]*; starting it again in 2 seconds\\.\n"));
    EXPECT_NE(ProcessOf("MORVI"), 0);
    EXPECT_TRUE(TcpIsDropped(inside, {kOutside, 80}));

    std::filesystem::rename(root / "program/QUORVANE.away", controller);
    EXPECT_TRUE(Eventually([&] { return LetsACommanderIn(); }));
}

// Started from an installation's program folder, the commands act on that installation; one that finds nothing to
// act on says so.
TEST_F(Installation, ItsServiceCommandsActOnItAndSaySoWhenThereIsNothingToDo) {
    ASSERT_TRUE(Install(kFilteredCard));
    const auto own = [&](std::string_view command) {
        return gateway.Run(fmt::format("cd {} && env -u QUORVANE_ROOT ./quorvane-services {}",
                                       Quoted((root / "program").string()), command));
    };
    EXPECT_EQ(own("status").output, "driver: running\nservice: running\n");
    const Outcome stop = own("stop");
    EXPECT_TRUE(stop) << stop.output;
    EXPECT_EQ(ProcessOf("Vek"), 0);
    const Outcome again = own("stop");
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.output, HasSubstr(fmt::format("No service runs in the installation at {}.", root.string())));
    EXPECT_TRUE(own("start"));
    EXPECT_TRUE(Eventually([&] { return LetsACommanderIn(); }));

    const Outcome elsewhere = gateway.Run(fmt::format("QUORVANE_ROOT={} {} start", Quoted((scratch / "none").string()),
                                                      Quoted((BinDir() / "quorvane-services").string())));
    EXPECT_EQ(elsewhere.status, 1);
    EXPECT_THAT(elsewhere.output, HasSubstr("No service is installed in the installation at "));
}

// A copied installation's service entry names the program of the one it was copied from, which would act on that
// one's files: the copy refuses to start it.
TEST_F(Installation, ACopyDoesNotStartTheServiceOfTheOneItWasCopiedFrom) {
    ASSERT_TRUE(Install(kFilteredCard));
    ASSERT_TRUE(Run("quorvane-services", "shutdown"));
    const std::filesystem::path copy = scratch / "copy";
    gateway.Must(fmt::format("cp -a {} {}", Quoted(root.string()), Quoted(copy.string())));
    const auto before = FilesIn(root);
    const Outcome start = gateway.Run(
        fmt::format("cd {} && env -u QUORVANE_ROOT ./quorvane-services start", Quoted((copy / "program").string())));
    EXPECT_EQ(start.status, 1);
    EXPECT_THAT(start.output,
                HasSubstr(fmt::format("The service's entry names {}, which is not in the installation at {}.",
                                      (root / "program/QUORVANE").string(), copy.string())));
    EXPECT_EQ(ProcessOf("MORVI") + ProcessOf("QUORVANE") + ProcessOf("Vek"), 0);
    EXPECT_EQ(FilesIn(root), before);
}

// A card that is away keeps the driver from starting: it is tried less and less often, with one line for each try.
TEST_F(Installation, ADriverWhoseCardIsAwayIsTriedAgainLessAndLessOften) {
    ASSERT_TRUE(Install(kFilteredCard));
    const pid_t driver = ProcessOf("MORVI");
    ASSERT_NE(driver, 0);
    kill(driver, SIGKILL);
    gateway.Must(fmt::format("ip link del {}", kFilteredCard));
    EXPECT_TRUE(Eventually([&] { return EventLog().find("starting it again in 4 seconds.") != std::string::npos; }));
    EXPECT_THAT(EventLog(),
                testing::ContainsRegex("The driver ended with exit code 137; starting it again in 1 second\\.\n"
                                       "[^\n]* MORVI: [^\n]*\n"
                                       "[^\n]* The driver did not start; starting it again in 2 seconds\\.\n"
                                       "[^\n]* MORVI: [^\n]*\n"
                                       "[^\n]* The driver did not start; starting it again in 4 seconds\\.\n"));
}

// Neither the first start, which finds no saved settings yet, nor a restart logs an error or a warning.
TEST_F(Installation, AHealthyGatewayLogsNoErrorOrWarning) {
    ASSERT_TRUE(Install(kFilteredCard));
    const std::filesystem::path output = root / "run/services.out";
    const auto started = [&](int times) {
        return Eventually([&] {
            const std::string text(AsText(ReadFile(output).value_or(Bytes())));
            size_t count = 0;
            for (size_t at = text.find("has started successfully"); at != std::string::npos;
                 at = text.find("has started successfully", at + 1)) {
                ++count;
            }
            return count == static_cast<size_t>(times);
        });
    };
    ASSERT_TRUE(started(1));
    const std::string first_start(AsText(ReadFile(output).value_or(Bytes())));
    EXPECT_THAT(first_start, HasSubstr("\"QuorSyst.ini\" not found; starting with the defaults."));
    EXPECT_THAT(first_start, testing::Not(testing::ContainsRegex("[Ee]rror")));
    ASSERT_TRUE(Run("quorvane-services", "stop"));
    ASSERT_TRUE(Run("quorvane-services", "start"));
    ASSERT_TRUE(started(2));
    EXPECT_THAT(EventLog(), testing::Not(testing::ContainsRegex(" (warning|error) "))) << EventLog();
    EXPECT_THAT(IdsOf(Commander().FetchLog()), testing::Not(Contains(LogId::ConfigReadError)));
}

TEST_F(Installation, TheServiceDoesNotStartBesideAnAgentStartedByHand) {
    ASSERT_TRUE(Install(kFilteredCard));
    const pid_t agent = ProcessOf("Vek");
    ASSERT_NE(agent, 0);
    kill(agent, SIGKILL);
    ASSERT_TRUE(Run("quorvane-services", "stop"));

    Job by_hand = gateway.Start(root / "program/Vek", {});
    ASSERT_TRUE(by_hand.WaitForOutput("has started successfully"));
    EXPECT_THAT(by_hand.Output(), HasSubstr("Debugging Quorvane Agent."));
    EXPECT_THAT(Run("quorvane-services", "start").output, HasSubstr("failed to start (exit code 1)"));

    // The manager brings a dead driver back. The agent ends, so that its next start loads the new one.
    const pid_t driver = ProcessOf("MORVI");
    ASSERT_NE(driver, 0);
    kill(driver, SIGKILL);
    EXPECT_EQ(by_hand.Finish(), 1);
    EXPECT_TRUE(Eventually([&] { return Run("quorvane-services", "status").output.starts_with("driver: running"); }));
    EXPECT_TRUE(Run("quorvane-services", "start"));
}

TEST_F(Installation, IsReportedWithoutItsKeysAndRemovedWithoutATrace) {
    const Host neighbour;
    Cable({gateway, "eth10", "198.51.100.1/24"}, {neighbour, "eth0", "198.51.100.2/24"});
    gateway.Must("ip route add default via 192.0.2.9 metric 7");
    const auto network = [&] {
        return gateway.Must(
            "ip -brief -4 address; ip -brief link; ip route; nft list ruleset; sysctl net.ipv6.conf.eth1.disable_ipv6");
    };
    const std::string before = network();
    ASSERT_TRUE(Install(kFilteredCard));

    const ScopedEnv installation("QUORVANE_ROOT", root);
    std::string problem;
    ASSERT_TRUE(report::PrintRep("link drops", problem)) << problem;
    const std::string report(AsText(ReadFile(root / "program/REPORT.TXT").value()));
    for (const char* text : {"/program/Vek ", "(192.0.2.1)\n", R"(key "SOFTWARE\Kelmorin")",
                             R"(Services\QuorvaneAgent" has)", "NetworkCards"}) {
        EXPECT_THAT(report, HasSubstr(text));
    }
    EXPECT_THAT(report, testing::Not(HasSubstr(DefaultKey())));

    gateway.SetEnv("DISPLAY", "");
    gateway.SetEnv("WAYLAND_DISPLAY", "");
    EXPECT_EQ(Run("remove", "").status, 1) << "there is nobody to ask";

    // A registry that names another folder, even one that holds the programs, is refused before any step.
    namespace fs = std::filesystem;
    const fs::path program = root / "program";
    const fs::path alice = scratch / "alice";
    fs::create_directories(alice / "hard links");
    fs::create_directory_symlink(scratch.Path(), scratch / "through a link");
    for (const char* name : {"Vek", "quorvane-services", "setup.so"}) {
        fs::copy_file(program / name, alice / name);
        fs::create_hard_link(program / name, alice / "hard links" / name);
    }
    for (const char* name : {"report.odt", "hard links/letter.txt"}) ASSERT_TRUE(ReplaceFile(alice / name, {}));
    const pid_t agent = ProcessOf("Vek");
    const auto machine = [&] { return std::pair(FilesIn(root), FilesIn(alice)); };
    const auto as_it_was = machine();
    for (const fs::path& folder : {alice, alice / "hard links", scratch / "through a link/alice"}) {
        ASSERT_TRUE(ProductKey().Set(kInstallPathValue, folder.string()));
        const Outcome refused = Run("remove", "NoRemoveConfirmation");
        EXPECT_EQ(refused.status, 1) << folder;
        EXPECT_THAT(refused.output, HasSubstr("Nothing was removed.")) << folder;
        EXPECT_THAT(refused.output, testing::Not(HasSubstr("Deleting"))) << folder;
        ASSERT_TRUE(ProductKey().Set(kInstallPathValue, program.string()));
        EXPECT_EQ(machine(), as_it_was) << folder;
        EXPECT_EQ(ProcessOf("Vek"), agent) << folder;
    }

    // The administrator's own files in the program folder stay, and links of the installation's names go alone.
    fs::create_directory(program / "kept");
    for (const char* name : {"index.html", "report.odt"}) ASSERT_TRUE(ReplaceFile(program / name, {}));
    fs::create_hard_link(alice / "report.odt", program / "letter.txt");
    fs::create_symlink(alice / "report.odt", program / "Filter.f$i");
    fs::create_directory_symlink(alice, program / "Documents");
    const Outcome removal = Run("remove", "NoRemoveConfirmation");
    EXPECT_TRUE(removal);
    EXPECT_THAT(removal.output, testing::MatchesRegex("(.*\\.\\.\\. Completed\n){5}.* has been removed.\n"));
    EXPECT_EQ(network(), before);
    EXPECT_TRUE(Pings(outside, kInside));
    EXPECT_EQ(ProcessOf("Vek") + ProcessOf("MORVI"), 0);
    std::set<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(program)) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"Documents", "index.html", "kept", "letter.txt", "report.odt"}));
    EXPECT_EQ(FilesIn(alice), as_it_was.second);
    EXPECT_THAT(ServicesKey().SubKeys(), testing::Each(testing::Not(HasSubstr("Quorvane"))));
    EXPECT_THAT(VendorKey().SubKeys(), testing::IsEmpty());
}

// A removal whose registry is on a full disk takes the programs and cannot forget the card; once there is room, a
// second removal from the built programs finishes it.
TEST_F(Installation, ARemovalThatFailedOnAFullDiskIsFinishedByASecondOne) {
    ASSERT_TRUE(Install(kFilteredCard));
    const std::filesystem::path registry = root / "registry";
    const std::string script = fmt::format(
        "cp -a {0} {1} && mount -t tmpfs -o size=256k none {0} && cp -a {1}/. {0}/ && "
        "(dd if=/dev/zero of={0}/filler bs=4k 2>/dev/null; true) && DISPLAY= WAYLAND_DISPLAY= {2} NoRemoveConfirmation;"
        " echo \"removal: $?\"; rm {0}/filler && DISPLAY= WAYLAND_DISPLAY= {3} NoRemoveConfirmation;"
        " echo \"removal: $?\"; grep -c Quorvane {0}/machine.ini",
        Quoted(registry.string()), Quoted((scratch / "registry before").string()),
        Quoted((root / "program/remove").string()), Quoted((BinDir() / "remove").string()));
    const Outcome outcome = gateway.Run("unshare --mount --propagation private sh -c " + Quoted(script));
    EXPECT_THAT(outcome.output, testing::ContainsRegex("Deleting program files... Completed\n"
                                                       "[^\n]*No space left on device.\n"
                                                       "Restoring bindings... Failed\n"
                                                       ".*removal: 1\n"));
    EXPECT_THAT(outcome.output, testing::EndsWith("has been removed.\nremoval: 0\n0\n"));
    EXPECT_FALSE(std::filesystem::exists(root / "program"));
}

// A card that is away when the gateway is removed keeps what it had on the TAP, and a second removal gives it back.
TEST_F(Installation, ACardThatIsAwayAtTheRemovalGetsItsAddressesWhenItIsBack) {
    ASSERT_TRUE(Install(kFilteredCard));
    gateway.SetEnv("DISPLAY", "");
    gateway.SetEnv("WAYLAND_DISPLAY", "");
    gateway.Must(fmt::format("ip link set {0} down && ip link set {0} name away", kFilteredCard));
    const Outcome away = Run("remove", "NoRemoveConfirmation");
    EXPECT_EQ(away.status, 1);
    EXPECT_THAT(away.output, HasSubstr(fmt::format("There is no card named {}: its addresses and routes stay on morvi0 "
                                                   "until it is back.\nRestoring bindings... Failed\n",
                                                   kFilteredCard)));
    EXPECT_THAT(gateway.Must("ip -brief address show morvi0"), HasSubstr("192.0.2.1/24"));

    gateway.Must(fmt::format("ip link set away name {0} && ip link set {0} up", kFilteredCard));
    const Outcome back = gateway.Run(Quoted((BinDir() / "remove").string()) + " NoRemoveConfirmation");
    EXPECT_TRUE(back) << back.output;
    EXPECT_THAT(gateway.Must(fmt::format("ip -brief address show {}", kFilteredCard)), HasSubstr("192.0.2.1/24"));
    EXPECT_TRUE(Pings(outside, kInside));
}

// The default installation writes outside its root, so it runs with empty folders of its own over those places.
// Also where /opt/quorvane is a link to another disk.
TEST_F(Installation, TheDefaultOneHasDesktopEntriesWhichTheUninstallerTakesWithIt) {
    for (const std::string place : {"", "mkdir /opt/disk && ln -s disk /opt/quorvane && "}) {
        const std::string script =
            "mount -t tmpfs none /opt && mount -t tmpfs none /usr/local/share && mount -t tmpfs none /run && " + place +
            "mkdir /usr/local/share/applications && touch /usr/local/share/applications/other.desktop && " +
            Script("install", fmt::format("--card {}", kFilteredCard)) +
            " >/dev/null && LC_ALL=C ls /usr/local/share/applications"
            " && DISPLAY= WAYLAND_DISPLAY= /opt/quorvane/program/remove NoRemoveConfirmation >/dev/null"
            " && echo left: && LC_ALL=C ls /usr/local/share/applications";
        const Outcome outcome =
            gateway.Run("env -u QUORVANE_ROOT unshare --mount --propagation private sh -c " + Quoted(script));
        ASSERT_TRUE(outcome) << outcome.output;
        EXPECT_EQ(outcome.output,
                  "other.desktop\nquorvane-Fenlodb.desktop\nquorvane-Nodrix32.desktop\n"
                  "quorvane-Tarvedit.desktop\nquorvane-Telvar.desktop\n"
                  "quorvane-Zel32.desktop\nquorvane-ZelDb32.desktop\n"
                  "quorvane-remove.desktop\nleft:\nother.desktop\n")
            << place;
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

// The uninstaller runs in a copy of the machine: its root is an overlay, so that a deletion there is only a mark in
// the overlay's upper layer, where the test looks for it. Each folder gets a file of its own too.
TEST(Uninstaller, TakesNoFileFromAFolderWithoutAnInstallation) {
    for (const std::string folder : {"/", "/home/quorvane", "/srv/www", "/root/Documents"}) {
        const ScratchDir installation;
        const ScratchDir overlay;
        {
            const ScopedEnv root("QUORVANE_ROOT", installation.Path());
            ASSERT_TRUE(ProductKey().Set(kInstallPathValue, folder));
        }
        const std::string shown_inside =
            fmt::format("for dir in {0} {1}; do mkdir -p root$dir; mount --bind $dir root$dir; done; ",
                        Quoted(installation.Path().string()), Quoted(BinDir().string()));
        const std::string removal = fmt::format(
            "mkdir -p {0} && touch {0}/canary; QUORVANE_ROOT={1} DISPLAY= WAYLAND_DISPLAY= {2} "
            "NoRemoveConfirmation",
            Quoted(folder), Quoted(installation.Path().string()), Quoted((BinDir() / "remove").string()));
        const std::string script = "cd " + Quoted(overlay.Path().string()) +
                                   "; mount -t tmpfs none . && mkdir upper work root"
                                   " && mount -t overlay overlay -o lowerdir=/,upperdir=upper,workdir=work root"
                                   " && mount -t proc proc root/proc && mount --rbind /dev root/dev && " +
                                   shown_inside + "chroot root sh -c " + Quoted(removal) +
                                   "; echo \"removal: $?\"; find upper -type c -printf 'deleted: /%P\\n'; ls " +
                                   Quoted("root" + folder + "/canary");

        const Host host;
        const Outcome outcome = host.Run("unshare --mount --propagation private sh -c " + Quoted(script));
        EXPECT_THAT(outcome.output, HasSubstr("Nothing was removed.\nremoval: 1\n")) << folder;
        EXPECT_THAT(outcome.output, testing::Not(HasSubstr("Deleting"))) << folder;
        EXPECT_THAT(outcome.output, testing::Not(HasSubstr("deleted:"))) << folder;
        EXPECT_THAT(outcome.output, HasSubstr("/canary\n")) << folder;
    }
}

TEST(Demo, TheTourHoldsAndLeavesNothingBehind) {
    Host host;
    const ScratchDir temporary;
    host.SetEnv("TMPDIR", temporary.Path());
    // With a /run of its own, the demo's namespaces are the only ones listed.
    const Outcome tour = host.Run("unshare --mount sh -ec " +
                                  Quoted("mount -t tmpfs none /run; " + Script("demo", "--tour") + "; ip netns list"));
    EXPECT_TRUE(tour) << tour.output;
    EXPECT_THAT(tour.output, HasSubstr("alert 12 under strategy WEBONLY: 10.0.0.5 to 192.0.2.9 port 22"));
    EXPECT_THAT(tour.output, testing::Not(HasSubstr("quorvane-demo-")));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

}  // namespace
}  // namespace quorvane::test
