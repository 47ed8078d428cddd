#include "agent/core/config_file.h"

#include <gmock/gmock.h>

#include "agent/core/main_configuration.h"
#include "platform/files.h"
#include "protocol/hex_text.h"
#include "tests/support/installed/install_directory.h"

namespace quorvane::agent {
namespace {

const ConfigLayout kLayout{.field_sizes = {2, 3}, .record_sizes = {2, 0}};
const ConfigContents kContents{.fields = {{1, 2}, {3, 4, 5}}, .lists = {{{6, 7}, {8, 9}}, {}}};

TEST(ConfigFileFormat, IsFramedFieldsThenLinkedLists) {
    const Bytes file = EncodeConfigFile(kLayout, kContents);
    EXPECT_EQ(HexText(file), std::string("02000102AE") + "06000304058A" + "0F000100000090" + "1600000000008D" +
                                 "000001000000" + "060701000000" + "080900000000" + "010000000000");
    const ConfigContents read = DecodeConfigFile(kLayout, file).value();
    EXPECT_EQ(read.fields, kContents.fields);
    EXPECT_EQ(read.lists, kContents.lists);
}

TEST(ConfigFileFormat, AnyOtherShapeIsRefused) {
    const Bytes file = EncodeConfigFile(kLayout, kContents);
    for (size_t size = 0; size < file.size(); ++size)
        EXPECT_FALSE(DecodeConfigFile(kLayout, ByteView(file).first(size)));
    EXPECT_FALSE(DecodeConfigFile(kLayout, ByteWriter().Append(file).U8(0).View()));
    // A length word, a check byte, a list's number, the last link, the head of the list that stays empty.
    for (const size_t offset : {0, 4, 25, 39, 45}) {
        Bytes damaged = file;
        damaged[offset] ^= 1;
        EXPECT_FALSE(DecodeConfigFile(kLayout, damaged)) << offset;
    }
}

class MainConfigurationTest : public testing::Test {
protected:
    MainSettings ReadBack() {
        MainConfiguration next_start(log, "defaults");
        next_start.ReadMainConfiguration();
        return next_start.Get();
    }

    const std::filesystem::path directory = test::MakeInstallDirectory();
    EventLog log{SystemClock()};
    MainConfiguration configuration{log, "defaults"};
    const MainSettings changed{.key = std::string("K3y\0\xE4-24", 8),
                               .commander_password = "fifteen letters",
                               .tcp_port = 1600,
                               .udp_port = 1601,
                               .alert_receivers = {{.remark = {7}, .address = 0x0A010009}}};
};

TEST_F(MainConfigurationTest, SettingsComeBackAndSecretsAreMasked) {
    ASSERT_TRUE(configuration.ChangeAndSave([&](MainSettings& settings) { settings = changed; }));
    EXPECT_EQ(ReadBack(), changed);

    const Bytes file = ReadFile(directory / "QuorSyst.ini").value();
    ASSERT_EQ(file.size(), 741u);
    EXPECT_EQ(file[685], uint8_t(-'K'));
    EXPECT_EQ(file[711], uint8_t(~'f'));
}

TEST_F(MainConfigurationTest, AFailedSaveChangesNothingAndIsLogged) {
    log.StartEventLog();
    ASSERT_TRUE(configuration.ChangeAndSave([&](MainSettings& settings) { settings = changed; }));
    std::filesystem::create_directories(directory / "QuorSyst.s$i" / "in the way");

    EXPECT_FALSE(configuration.ChangeAndSave([](MainSettings& settings) { settings.tcp_port = 1; }));
    EXPECT_EQ(configuration.Get(), changed);
    EXPECT_EQ(ReadBack(), changed);
    log.FlushLog();
    EXPECT_EQ(log.ReadOldest(1)->records.at(0).id, LogId::ConfigSaveError);
}

// The first start has no file yet: it starts with the defaults, which is no failure to log. A damaged file is one.
TEST_F(MainConfigurationTest, AMissingFileGivesTheDefaultsAndADamagedOneIsLogged) {
    log.StartEventLog();
    EXPECT_TRUE(configuration.ReadMainConfiguration());
    ASSERT_TRUE(ReplaceFile(directory / "QuorSyst.ini", AsBytes("damaged")));
    EXPECT_FALSE(configuration.ReadMainConfiguration());
    EXPECT_EQ(configuration.Get(), MainSettings{.key = "defaults"});
    log.FlushLog();
    const std::vector<LogRecord> logged = log.ReadOldest(10)->records;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].id, LogId::ConfigReadError);
}

TEST_F(MainConfigurationTest, AFileWithTooManyReceiversLeavesTheDefaults) {
    ConfigContents contents = EncodeMainSettings(changed);
    contents.fields[5] = {21, 0};
    ASSERT_TRUE(ReplaceFile(directory / "QuorSyst.ini", EncodeConfigFile(MainConfigLayout(), contents)));
    EXPECT_EQ(ReadBack(), MainSettings{.key = "defaults"});
}

}  // namespace
}  // namespace quorvane::agent
