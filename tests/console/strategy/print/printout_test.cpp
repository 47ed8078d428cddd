#include <fmt/format.h>

#include "console/strategy/print/strategy_printout.h"
#include "console/strategy/print/used_objects.h"
#include "console/strategy/ui/filter_editor.h"
#include "platform/address.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class PrintoutTest : public GuiTest {
protected:
    PrintoutTest() {
        EXPECT_EQ(store_.OpenObjectStore(), Result::Ok);
        strategy_.SetName("NET1");
        strategy_.SetAuthor("Ann");
    }

    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const QString& page : printer_.Pages()) pages.push_back(page.simplified().toStdString());
        return pages;
    }

    ObjectStore store_;
    CFilter strategy_{store_};
    PdfPrinter printer_;
};

TEST_F(PrintoutTest, TheEditorPrintsEighteenRulesAPageAndNoComments) {
    const ObjectId mail2 = AddHost(store_, "Mail2", Ipv4(10, 0, 0, 26));
    const ObjectId mail = AddHost(store_, "Mail", Ipv4(10, 0, 0, 25));
    strategy_.Rules().assign(19, Rule(mail2, mail, AddTcpService(store_, "SMTP", 25), kActionPass | kActionLog));
    strategy_.Rules()[0].comment = "confidential";
    strategy_.Rules()[17].source = {.address = Ipv4(10, 1, 2, 18)};
    strategy_.Rules()[18].source = {.address = Ipv4(10, 1, 2, 19)};

    FilterEditor editor(strategy_, nullptr, {});
    Show(editor);
    Click(editor, "Print");

    EXPECT_THAT(Pages(), testing::ElementsAre(AllOf(HasSubstr("NET1 strategy Author Ann Page #1"),
                                                    HasSubstr("10.1.2.18"), Not(HasSubstr("confidential"))),
                                              AllOf(HasSubstr("Page #2"), HasSubstr("Rule#"), HasSubstr("10.1.2.19"),
                                                    HasSubstr("Host Mail2 10.0.0.26 Host Mail 10.0.0.25"))));
}

TEST_F(PrintoutTest, TheObjectListGoesOnOverFurtherPages) {
    store_.Change([&] {
        for (uint8_t i = 0; i < 36; i += 2) {
            strategy_.Rules().push_back(Rule(AddHost(store_, fmt::format("H{}", i), Ipv4(10, 0, 0, i)),
                                             AddHost(store_, fmt::format("H{}", i + 1), Ipv4(10, 0, 1, i)), kNoObject));
        }
        return Result::Ok;
    });

    PrintStrategy(strategy_, nullptr);

    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (int i = 0; i < 36; ++i) EXPECT_THAT(pages[0] + pages[1], HasSubstr(fmt::format("Host H{} 10.", i)));
    EXPECT_THAT(pages[1], AllOf(HasSubstr("Network objects used in the strategy"), Not(HasSubstr("Rule#"))));
}

TEST_F(PrintoutTest, EachKindOfObjectIsDescribedOnce) {
    const ObjectId range = AddRange(store_, "Pool", Ipv4(10, 0, 0, 1), Ipv4(10, 0, 0, 9));
    const ObjectId network = AddNetwork(store_, "Lan", Ipv4(10, 1, 0, 0), Ipv4(255, 255, 0, 0));
    strategy_.Rules() = {Rule(AddUser(store_, "bob", "a long pass phrase"), range, kNoObject),
                         Rule(AddGroup(store_, "Both", {range, network}), network, kNoObject),
                         Rule(range, kNoObject, kNoObject)};

    EXPECT_THAT(ListUsedObjects(strategy_),
                testing::ElementsAre(" UserGroup  bob", " Range  Pool Start 10.0.0.1 End 10.0.0.9",
                                     " Group  Both Pool Lan", " Network  Lan 10.1.0.0 "));
}

}  // namespace
}  // namespace quorvane::test
