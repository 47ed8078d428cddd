#include "tests/support/wizard/wizard_driver.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include "tests/support/gui/fixture.h"

namespace quorvane::test {

void DrivePages(const std::function<void()>& open, std::vector<PageDriver> pages) {
    size_t next = 0;
    QTimer poll;
    poll.callOnTimeout([&] {
        auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!page) return;
        Show(*page);
        EXPECT_NO_THROW(pages.at(next++)(*page)) << "page " << next;
        if (page->isVisible()) page->done(QDialog::Rejected);
    });
    poll.start(std::chrono::milliseconds(5));
    open();
    EXPECT_TRUE(WaitFor([&] { return next >= pages.size(); }));
}

void AddLocalNetwork(QDialog& page, const QString& address) {
    Type(page, "Network address", address);
    Press(page, Qt::Key_Return);
}

void Deny(QDialog& page, const QStringList& words) {
    for (QRadioButton* button : page.findChildren<QRadioButton*>()) {
        for (const QString& word : words)
            if (button->text() == "No" && button->accessibleDescription().contains(word)) button->click();
    }
}

}  // namespace quorvane::test
