#include "console/strategy/nat_editor/nat_editor.h"

#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "console/strategy/nat_editor/nat_list_dialog.h"
#include "platform/address.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/nat_editor/nat_editor_driver.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::ElementsAre;
using testing::HasSubstr;

const QString kPass = "Allows all non-assigned traffic to pass";
const QString kRemoveAfter = "Remove an assignment from the translation table after";

class NatEditorTest : public GuiTest {
protected:
    // Local hosts L1 to L5, and global hosts G1 to G5, each of those in a network of its own.
    NatEditorTest() {
        EXPECT_EQ(store_.OpenObjectStore(), Result::Ok);
        for (uint8_t i = 1; i <= 5; ++i) {
            AddHost(store_, fmt::format("L{}", i), Ipv4(10, 0, 0, i));
            AddHost(store_, fmt::format("G{}", i), Ipv4(192, 0, i, 10));
        }
        Show(editor_);
        Type(editor_, "Name", "nat1");
    }

    CNATStrg Stored() {
        return LoadObject<CNATStrg>(store_, store_.FindObjectByName("NAT1", ObjectType::NatStrategy)).value();
    }

    ObjectStore store_;
    CNATStrg strategy_{store_};
    NatEditor editor_{strategy_, nullptr};
};

TEST_F(NatEditorTest, WhatIsEnteredIsStoredAndShownAgain) {
    Type(editor_, "Author", "Ann");
    Type(editor_, "Minutes", "30");
    Assign(TurnToPage(editor_, "Static assignments"), 0, "L1", "G1");
    Screenshot(editor_, "nat_static");
    Assign(TurnToPage(editor_, "Single address assignments"), 0, "L3", "G3");
    Screenshot(editor_, "nat_single");
    QAbstractItemView& grid = TurnToPage(editor_, "Dynamic assignments");
    Assign(grid, 0, "L2", "G2");
    Assign(grid, 1, "L4", "G2");
    DriveDialog([&] { DoubleClickCell(grid, 1, 3); },
                [](QDialog& dialog) {
                    EXPECT_EQ(TextOf(dialog, "Priority"), "Medium");
                    Choose(dialog, "Priority", "High");
                    Screenshot(dialog, "nat_priority");
                    Click(dialog, "OK");
                });
    DoubleClickCell(grid, 1, 4);
    DriveDialog([&] { DoubleClickCell(grid, 1, 5); },
                [](QDialog& dialog) {
                    Type(Find<QPlainTextEdit>(dialog), "sales");
                    Click(dialog, "OK");
                });
    Screenshot(editor_, "nat_dynamic");
    Click(editor_, "OK");

    const CNATStrg stored = Stored();
    EXPECT_EQ(stored.GetName(), "NAT1");
    EXPECT_EQ(stored.GetMainSettings().network_count, 2);
    NatEntries entries;
    ASSERT_FALSE(stored.BuildEntries(entries));
    EXPECT_EQ(entries.one_addresses.size(), 1u);
    EXPECT_EQ(stored.GetAssignments(NatList::Dynamic).at(0).priority, 8);
    EXPECT_TRUE(stored.GetAssignments(NatList::Dynamic).at(1).logs);

    CNATStrgListDlg list(store_, nullptr);
    Show(list);
    Screenshot(list, "nat_list");
    DriveDialog([&] { Click(list, "Edit"); },
                [](QDialog& editor) {
                    EXPECT_TRUE(Find<QLineEdit>(editor, "Name").isReadOnly());
                    EXPECT_EQ(TextOf(editor, "Author"), "Ann");
                    EXPECT_EQ(TextOf(editor, "Minutes"), "30");
                    EXPECT_THAT(RowTexts(TurnToPage(editor, "Dynamic assignments"), 1),
                                ElementsAre("2", "L4", "G2", "High", "", "sales"));
                });
}

TEST_F(NatEditorTest, ARefusedPickLeavesTheCellAsItWas) {
    AddHost(store_, "Twin", Ipv4(10, 0, 0, 1));
    AddRange(store_, "Wide", Ipv4(192, 0, 1, 200), Ipv4(192, 0, 2, 5));
    AddNetwork(store_, "Sixteen", Ipv4(192, 0, 0, 0), 0xFFFF0000);
    AddNetwork(store_, "Even", Ipv4(192, 0, 2, 0), 0xFFFFFF01);
    QAbstractItemView& statics = TurnToPage(editor_, "Static assignments");
    for (int i = 1; i <= 4; ++i) Assign(statics, i - 1, QString("L%1").arg(i), QString("G%1").arg(i));
    PickObject(statics, 1, kLocalColumn, "Twin");
    EXPECT_THAT(messages_.Take(), ElementsAre("The object \"L1\" has already been specified in another assignment."));
    PickObject(statics, 3, kGlobalColumn, "G5");  // takes the place of the fourth network
    EXPECT_THAT(ColumnTexts(statics, kLocalColumn), ElementsAre("L1", "L2", "L3", "L4"));
    EXPECT_THAT(ColumnTexts(statics, kGlobalColumn), ElementsAre("G1", "G2", "G3", "G5"));

    QAbstractItemView& dynamics = TurnToPage(editor_, "Dynamic assignments");
    for (const char* name : {"G1", "G4", "Wide", "Sixteen", "Even"}) PickObject(dynamics, 0, kGlobalColumn, name);
    EXPECT_THAT(
        messages_.Take(),
        ElementsAre(HasSubstr("The object \" G4 \" belongs to a new global network"),
                    HasSubstr("\" Wide \" does not belong to same global network"),
                    "The network object \" Sixteen \" is wider than a global network, whose mask is "
                    "255.255.255.0, and therefore cannot be a global object.",
                    "The mask of the network object \" Even \" leaves gaps between its addresses, and therefore "
                    "it cannot be a global object."));
    EXPECT_THAT(ColumnTexts(dynamics, kGlobalColumn), ElementsAre("G1"));
}

TEST_F(NatEditorTest, ARefusedSaveShowsWhereTheFaultIs) {
    Type(editor_, "Minutes", "1000");
    ExpectRefusal(editor_, "The timeout value must be in range of 0 through 999", "Minutes");
    SetChecked(editor_, kRemoveAfter, false);
    EXPECT_FALSE(Find(editor_, "Minutes").isEnabled());

    QAbstractItemView& grid = TurnToPage(editor_, "Static assignments");
    Assign(grid, 0, "L1", "G1");
    Assign(grid, 1, "L2", "G2");
    Click(editor_, "Add");
    PickObject(grid, 2, kLocalColumn, "L3");
    Assign(grid, 3, "L4", "G4");
    TurnToPage(editor_, "Dynamic assignments");
    Click(editor_, "OK");
    EXPECT_THAT(messages_.Take(), ElementsAre("Invalid static assignment in line 3.  Global object missing."));
    EXPECT_TRUE(grid.isVisible());
    EXPECT_EQ(grid.currentIndex().row(), 2);

    Click(editor_, "Delete");
    EXPECT_THAT(RowTexts(grid, 2), ElementsAre("3", "L4", "G4", ""));
    EXPECT_EQ(grid.currentIndex().row(), 1);
    Click(editor_, "OK");
    EXPECT_EQ(Stored().GetAssignments(NatList::Static).size(), 3u);
}

// A global network that was widened after the save is refused by the next Save, which says what is wrong.
TEST_F(NatEditorTest, SaveChecksTheGlobalNetworkAsThePickerDoes) {
    const ObjectId id = AddNetwork(store_, "Pool", Ipv4(192, 0, 9, 128), 0xFFFFFF80);
    QAbstractItemView& grid = TurnToPage(editor_, "Dynamic assignments");
    Assign(grid, 0, "L1", "G1");
    Assign(grid, 1, "L2", "Pool");
    Click(editor_, "Save");
    ASSERT_TRUE(messages_.Empty());
    const Bytes saved = [&] {
        Bytes record;
        store_.ReadObjectRecord(Stored().GetId(), RecordTag::NatStrategy, record);
        return record;
    }();

    CNetWork pool = LoadObject<CNetWork>(store_, id).value();
    pool.SetNetwork(Ipv4(192, 0, 0, 0), 0xFFFF0000);
    ASSERT_EQ(pool.SaveObjectData(), Result::Ok);
    Click(editor_, "Save");
    EXPECT_THAT(messages_.Take(),
                ElementsAre("Invalid dynamic assignment in line 2.  The network object \" Pool \" is wider than a "
                            "global network, whose mask is 255.255.255.0, and therefore cannot be a global object."));
    EXPECT_EQ(grid.currentIndex().row(), 1);
    Bytes record;
    store_.ReadObjectRecord(Stored().GetId(), RecordTag::NatStrategy, record);
    EXPECT_EQ(record, saved);
}

TEST_F(NatEditorTest, ANewObjectDoesNotTakeThePlaceOfADeletedOne) {
    QAbstractItemView& grid = TurnToPage(editor_, "Static assignments");
    Assign(grid, 0, "L1", "G1");
    const ObjectId deleted = store_.FindObjectByName("L1", ObjectType::Host);
    store_.RemoveObject(deleted);
    ASSERT_EQ(AddHost(store_, "Payroll", Ipv4(10, 9, 9, 9)), deleted);

    EXPECT_THAT(RowTexts(grid, 0), ElementsAre("1", "", "G1", ""));
    Click(editor_, "OK");
    EXPECT_THAT(messages_.Take(), ElementsAre("Invalid static assignment in line 1.  Local object missing."));
}

TEST_F(NatEditorTest, UndoReturnsToWhatWasSaved) {
    QAbstractItemView& grid = TurnToPage(editor_, "Static assignments");
    Assign(grid, 0, "L1", "G1");
    SetChecked(editor_, kPass, false);
    Click(editor_, "Save");
    Assign(grid, 1, "L2", "G2");
    Type(editor_, "Minutes", "9");

    Click(editor_, "Undo");

    EXPECT_FALSE(IsChecked(editor_, kPass));
    EXPECT_EQ(TextOf(editor_, "Minutes"), "5");
    EXPECT_TRUE(Find<QLineEdit>(editor_, "Name").isReadOnly());
    EXPECT_THAT(ColumnTexts(grid, kLocalColumn), ElementsAre("L1"));
    Click(editor_, "OK");
    EXPECT_EQ(Stored().GetMainSettings().pass_untranslated, 0);
}

TEST_F(NatEditorTest, EachPageHasItsMostRows) {
    const std::tuple<QString, int, std::string> pages[] = {
        {"Static assignments", 256, "static"},
        {"Dynamic assignments", 40, "dynamic"},
        {"Single address assignments", 8, "single-address"},
    };
    for (const auto& [title, most, word] : pages) {
        const QAbstractItemView& grid = TurnToPage(editor_, title);
        QPushButton& add = Find<QPushButton>(editor_, "Add");
        for (int i = 0; i <= most && messages_.Empty(); ++i) add.click();
        EXPECT_THAT(messages_.Take(), ElementsAre(fmt::format("Too many {} assignments (more than {}).", word, most)));
        EXPECT_EQ(grid.model()->rowCount(), most);
    }
}

}  // namespace
}  // namespace quorvane::test
