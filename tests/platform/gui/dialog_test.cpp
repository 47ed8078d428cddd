#include "platform/gui/dialog.h"

#include <thread>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include "platform/gui/address_field.h"
#include "platform/gui/fields.h"
#include "platform/gui/help_window.h"
#include "platform/gui/manual.h"
#include "platform/gui/message_window.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::gui {
namespace {

using namespace test;

class SampleDialog : public Dialog {
public:
    SampleDialog() : Dialog("Sample", "README.md#how-to-use-help", nullptr) {
        name = AddForm()->Add("&Name:", new TextField(5));
        Form* form = AddGroup("Details");
        address = form->Add("&Address:", new AddressField);
        lifetime = form->Add("&Lifetime:", new NumberField(4, 60), "minutes");
        notes = form->Add("No&tes:", new NotesField(6));
    }

    TextField* name;
    AddressField* address;
    NumberField* lifetime;
    NotesField* notes;

private:
    bool OnOK() override { return lifetime->Value(4, 1440) || Refuse(lifetime, "Out of range."); }
};

class DialogTest : public GuiTest {
protected:
    DialogTest() { Show(dialog_); }

    SampleDialog dialog_;
};

TEST_F(DialogTest, BadInputIsRefusedAndGoodInputEndsTheDialog) {
    Screenshot(dialog_, "sample_dialog");
    for (const char* bad : {"", "3", "1441", "6x", "-5"}) {
        Type(dialog_, "Lifetime", bad);
        dialog_.name->setFocus();
        ExpectRefusal(dialog_, "Out of range.", "Lifetime");
    }
    Type(dialog_, "Lifetime", "1440\n");
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
}

TEST_F(DialogTest, TabRunsThroughTheFieldsAndThenTheButtons) {
    for (const char* next :
         {"Name", "Address", "Address", "Address", "Address", "Lifetime", "Notes", "OK", "Cancel", "Help", "Name"}) {
        EXPECT_TRUE(HasFocus(dialog_, next)) << next;
        Press(dialog_, Qt::Key_Tab);
    }
}

TEST_F(DialogTest, TextLimitsCountStoredBytes) {
    Type(dialog_, "Name", "Zo\u20ac\u00ebabcd");
    EXPECT_EQ(dialog_.name->Value(),
              "Zo\xeb"
              "ab");
    Type(dialog_, "Notes", "ab\n\u20accde");
    EXPECT_EQ(dialog_.notes->Value(), "ab\r\ncd");
}

TEST_F(DialogTest, AddressesAreReadLenientlyAndMasksStrictly) {
    const struct {
        const char* typed;
        std::optional<uint32_t> address, mask;
    } cases[] = {
        {"255.255.255.255", 0xffffffff, 0xffffffff},
        {"10...5", 0x0a000005, {}},
        {"010.0.0.1", 0x08000001, {}},
        {"256.0.0.0", {}, {}},
        {"1 .2.3.4", {}, {}},
        {"10", {}, {}},
        {"", {}, {}},
    };
    for (const auto& [typed, address, mask] : cases) {
        Type(dialog_, "Address", typed);
        EXPECT_EQ(dialog_.address->Address(), address) << typed;
        EXPECT_EQ(dialog_.address->Mask(), mask) << typed;
    }

    Type(dialog_, "Address", "10.0.0.1");
    QLineEdit* second = dialog_.address->findChildren<QLineEdit*>()[1];
    QTest::mouseClick(second, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClicks(second, "5");
    EXPECT_EQ(dialog_.address->Address(), 0x0a050001) << "a click selects the 0, which the typed digit replaces";

    QApplication::clipboard()->setText("255.240.0.0");
    Press(dialog_, Qt::Key_V, Qt::ControlModifier);
    dialog_.address->SetRadix(AddressField::Radix::Hexadecimal);
    EXPECT_EQ(dialog_.address->Text(), "ff.f0.0.0");
    EXPECT_EQ(dialog_.address->Mask(), 0xfff00000);
}

TEST_F(DialogTest, HelpOpensTheDialogsSectionAndCanBeSearched) {
    Click(dialog_, "Help");
    auto& help = Find<HelpWindow>(dialog_);
    EXPECT_EQ(help.CurrentSection(), "README.md#how-to-use-help");
    Screenshot(help, "help");

    Type(help, "search", "PROTECTS A NETWORK at its gateways");
    EXPECT_EQ(ColumnTexts(Find<QTreeWidget>(help)), QStringList{"Quorvane manual"});
    Choose(Find<QTreeWidget>(help), "Quorvane manual");
    EXPECT_EQ(help.CurrentSection(), "README.md#quorvane-manual");

    Click(dialog_, "Cancel");
    EXPECT_FALSE(help.isVisible());
}

TEST_F(DialogTest, AnotherThreadGetsTheAnswerOfARealBox) {
    Answer answer = Answer::Cancel;
    std::jthread asker;
    const MessageBox question{"Go <b>on</b>?", MessageIcon::Question, MessageButtons::YesNo, "Caption", true};
    DriveDialog([&] { asker = std::jthread([&] { answer = ShowMessageWindow(question); }); },
                [](QDialog& box) {
                    Screenshot(box, "question");
                    Press(box, Qt::Key_Return);
                });
    asker.join();
    EXPECT_EQ(answer, Answer::No);
}

}  // namespace
}  // namespace quorvane::gui
