// What the client keeps of its settings file, read through its own window.

#include <QComboBox>
#include <fmt/format.h>

#include "auth/client/ui/client_dialog.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::test {
namespace {

constexpr size_t kLongestHistory = 9;

class ClientSettingsTest : public GuiTest {};

// A file written by hand, or by an earlier copy that let the history grow, holds more than the box keeps.
TEST_F(ClientSettingsTest, AHistoryLongerThanNineIsCutToTheNineThatSortFirst) {
    std::string history;
    for (int host = 20; host >= 1; --host) history += fmt::format("10.0.0.{},", host);
    const std::string file = fmt::format("[QUORVCLIENT]\nName=user1\nAddress={}\nMetHod=One-time password\n", history);
    ASSERT_TRUE(ReplaceFile(auth::ClientSettingsFile(), AsBytes(file)));
    const QStringList kept = {"10.0.0.1",  "10.0.0.10", "10.0.0.11", "10.0.0.12", "10.0.0.13",
                              "10.0.0.14", "10.0.0.15", "10.0.0.16", "10.0.0.17"};
    ASSERT_EQ(kept.size(), kLongestHistory);

    auth::LoginSession session("client key text!");
    auth::ClientDialog client(session, {});
    Show(client);
    auto& addresses = Find<QComboBox>(client, "Accessed IP address");
    QStringList shown;
    for (int i = 0; i < addresses.count(); ++i) shown.push_back(addresses.itemText(i));
    EXPECT_EQ(shown, kept);
    Screenshot(client, "client-long-history");

    Click(client, "Cancel");
    EXPECT_EQ(AsText(ReadFile(auth::ClientSettingsFile()).value()),
              fmt::format("[QUORVCLIENT]\nName=user1\nAddress={},\nMetHod=One-time password\nLastIP=\n",
                          kept.join(",").toStdString()));
}

}  // namespace
}  // namespace quorvane::test
