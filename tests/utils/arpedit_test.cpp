#include <fmt/format.h>
#include <gmock/gmock.h>

#include "platform/files.h"
#include "tests/support/gui/fixture.h"
#include "utils/arpedit/ui/tarvedit_dialog.h"

namespace quorvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Tarvedit : public GuiTest {
protected:
    arpedit::CTarveditDlg& Open(const std::string& contents) {
        EXPECT_TRUE(ReplaceFile(file_, AsBytes(contents)));
        Show(dialog_.emplace(file_, arpedit::ReadARPProcessorINIFile(file_).value()));
        return *dialog_;
    }
    void Add(const QString& start, const QString& end) {
        Type(*dialog_, "Start IP address", start);
        Type(*dialog_, "End IP address", end);
        Click(*dialog_, "Add -->");
    }
    QStringList Lines() const { return ColumnTexts(Find<QListWidget>(*dialog_)); }
    std::string Stored() const { return std::string(AsText(ReadFile(file_).value())); }

    ScratchDir dir_;
    std::filesystem::path file_ = dir_ / "ARPQUORV.INI";
    std::optional<arpedit::CTarveditDlg> dialog_;
};

TEST_F(Tarvedit, WritesRangesAtOnceAndAddressesOnOk) {
    QDialog& dialog =
        Open("[Common]\nDefaultARP=yes\nOther=kept\n[AddressGroup]\nIP3=10.1.0.1,10.1.0.9,-\nIP9=10.2.0.1.7\n");
    Type(dialog, "Quorvane adapter's default gateway IP address", "10.0.0.254");
    Type(dialog, "Router's IP address", "10.0.0.1");
    messages_.WillAnswer(Answer::Ok);
    Add("10.0.0.20", "10.0.0.10");
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("swap the addresses")));
    Click(dialog, "Add -->");
    EXPECT_THAT(Lines(), ElementsAre("10.1.0.1 - 10.1.0.9   Excluded", "10.2.0.1 - 10.2.0.1   Included",
                                     "10.0.0.10 - 10.0.0.20   Included"));
    EXPECT_THAT(Stored(), HasSubstr("Virt_Router_IP_Address=192.168.1.2\n"));
    Screenshot(dialog, "tarvedit");

    messages_.WillAnswer(Answer::Cancel);
    Add("1.2.3", "");
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Start IP address of the range is either invalid")));
    ClickCell(Find<QListWidget>(dialog), 1);
    Click(dialog, "<-- Remove");
    EXPECT_EQ(TextOf(dialog, "End IP address"), "10.2.0.1");
    EXPECT_TRUE(HasFocus(dialog, "Start IP address"));
    Click(dialog, "Ok");
    EXPECT_EQ(
        Stored(),
        "[Common]\nDefaultARP=YES\nOther=kept\nVirt_Router_IP_Address=10.0.0.254\nReal_Router_IP_Address=10.0.0.1\n"
        "[AddressGroup]\nIP1=10.1.0.1, 10.1.0.9, -\nIP2=10.0.0.10, 10.0.0.20, +\n");
}

TEST_F(Tarvedit, KeepsAllThatTheAgentReadsAndShowsAFailedWrite) {
    std::string contents = "[AddressGroup]\n";
    for (int i = 1; i <= 255; ++i) contents += fmt::format("IP{0}=10.0.{0}.1, 10.0.{0}.9, +\n", i);
    QDialog& dialog = Open(contents);
    Add("10.9.9.1", "");
    Add("10.9.9.2", "");
    EXPECT_THAT(messages_.Take(), ElementsAre("The list cannot hold more than 256 ranges."));
    EXPECT_THAT(Stored(), HasSubstr(contents + "IP256=10.9.9.1, 10.9.9.1, +\n"));

    std::filesystem::remove_all(dir_.Path());
    Click(dialog, "Remove All");
    Click(dialog, "Ok");
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Cannot write"), HasSubstr("Cannot write")));
    EXPECT_EQ(Lines().size(), 256);
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace quorvane::test
