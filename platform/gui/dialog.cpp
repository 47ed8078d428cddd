#include "platform/gui/dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>

#include "platform/gui/help_window.h"
#include "platform/gui/icons.h"
#include "platform/messages/message_box.h"

namespace quorvane::gui {
namespace {

constexpr int kMargin = 14;
constexpr int kNarrowestBody = 340;  // leaves room for the title
constexpr int kSpacing = 10;
constexpr int kBannerTextWidth = 320;

QString MnemonicOf(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    const QString text = label && label->buddy() ? label->text() : button ? button->text() : QString();
    return QKeySequence::mnemonic(text).toString();
}

void TurnToPageOf(QWidget* field) {
    for (QWidget* page = field; !page->isWindow(); page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(page);
    }
}

}  // namespace

bool Refuse(QWidget* field, std::string message, std::string caption) {
    const QPointer target = field;
    ShowError(std::move(message), std::move(caption));
    if (!target) return false;
    TurnToPageOf(target);
    target->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(target->window()->focusWidget())) edit->selectAll();
    return false;
}

Dialog::Dialog(const QString& title, QString help, QWidget* parent, Buttons buttons)
    : QDialog(parent), help_(std::move(help)), buttons_(new QDialogButtonBox(buttons, this)) {
    setWindowTitle(title);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    frame->setSpacing(kMargin);
    frame->addStrut(kNarrowestBody);
    frame->addLayout(body_, 1);
    frame->addWidget(buttons_);
    body_->setSpacing(kSpacing);

    connect(buttons_, &QDialogButtonBox::accepted, this, &Dialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &Dialog::reject);
    if (OkButton() != nullptr) {
        OkButton()->setText("&OK");
        OkButton()->setDefault(true);
    }
    if (CancelButton() != nullptr) CancelButton()->setText("&Cancel");
    if (QPushButton* close = buttons_->button(QDialogButtonBox::Close)) close->setText("&Close");
    if (help_.isEmpty()) return;

    const auto show_help = [this] { ShowHelp(help_, this); };
    buttons_->addButton(Button("&Help", this, show_help), QDialogButtonBox::HelpRole);
    new QShortcut(QKeySequence(Qt::Key_F1), this, show_help);
}

void Dialog::accept() {
    if (OnOK()) QDialog::accept();
}

// QDialog turns the close box into reject(), and ignores it if the dialog is then still showing.
void Dialog::reject() {
    if (OnCancel()) QDialog::reject();
}

void Dialog::setVisible(bool visible) {
    if (visible) YieldTakenMnemonics();
    if (visible && focusWidget() == nullptr) FocusFirstField();
    const bool ends = !visible && isVisible() && isModal();
    QDialog::setVisible(visible);
    // When a box and its dialog close together, a window manager can be left without a window to give the keyboard to.
    if (ends && parentWidget() && QGuiApplication::applicationState() == Qt::ApplicationActive)
        parentWidget()->activateWindow();
}

// The buttons exist before the body does, so Qt would start with them.
void Dialog::FocusFirstField() {
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        const bool takes_focus = (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled();
        if (takes_focus && widget->isVisibleTo(this) && !buttons_->isAncestorOf(widget)) return widget->setFocus();
    }
}

// Enter, Escape and F1 reach these buttons anyway, so a field that wants their letter ("&Confirm password") has it.
void Dialog::YieldTakenMnemonics() {
    QSet<QString> taken;
    for (const QWidget* widget : findChildren<QWidget*>()) {
        if (const QString key = MnemonicOf(*widget); !key.isEmpty() && !buttons_->isAncestorOf(widget))
            taken.insert(key);
    }
    for (QAbstractButton* button : buttons_->buttons()) {
        const QDialogButtonBox::ButtonRole role = buttons_->buttonRole(button);
        const bool has_key = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole ||
                             role == QDialogButtonBox::HelpRole;
        if (has_key && taken.contains(MnemonicOf(*button))) button->setText(button->text().remove('&'));
    }
}

Form* Dialog::AddForm() {
    auto* form = new Form;
    body_->addLayout(form);
    return form;
}

QLabel* Dialog::AddBanner(const QString& icon, const QString& text) {
    QLabel* label = Paragraph(text);
    label->setMinimumWidth(kBannerTextWidth);
    auto* row = new QHBoxLayout;
    row->addWidget(IconLabel(icon), 0, Qt::AlignTop);
    row->addWidget(label, 1);
    body_->addLayout(row);
    return label;
}

}  // namespace quorvane::gui
