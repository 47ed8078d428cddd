#include "platform/gui/message_window.h"

#include <map>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include "platform/gui/text.h"
#include "platform/queued_call.h"

namespace quorvane::gui {
namespace {

const std::map<MessageIcon, QMessageBox::Icon> kIcons = {
    {MessageIcon::None, QMessageBox::NoIcon},       {MessageIcon::Information, QMessageBox::Information},
    {MessageIcon::Question, QMessageBox::Question}, {MessageIcon::Warning, QMessageBox::Warning},
    {MessageIcon::Stop, QMessageBox::Critical},
};

const std::map<Answer, QMessageBox::StandardButton> kButtons = {
    {Answer::Ok, QMessageBox::Ok},
    {Answer::Cancel, QMessageBox::Cancel},
    {Answer::Yes, QMessageBox::Yes},
    {Answer::No, QMessageBox::No},
};

// The accepting answer first, then the declining one.
const std::map<MessageButtons, std::vector<Answer>> kAnswers = {
    {MessageButtons::Ok, {Answer::Ok}},
    {MessageButtons::OkCancel, {Answer::Ok, Answer::Cancel}},
    {MessageButtons::YesNo, {Answer::Yes, Answer::No}},
};

// A box sizes itself by its text alone.
void MakeRoomForTitle(QMessageBox& box) {
    constexpr int kTitleBarButtons = 160;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
    if (grid != nullptr)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::MinimumExpanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

Answer RunBox(const MessageBox& message) {
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) parent = QApplication::activeWindow();
    const QString caption = message.caption.empty() ? QApplication::applicationName() : ToQString(message.caption);
    const std::vector<Answer>& answers = kAnswers.at(message.buttons);

    // On the heap, since the parent may be deleted while the box is open, and takes the box with it.
    const QPointer box = new QMessageBox(kIcons.at(message.icon), caption, ToQString(message.text), {}, parent);
    box->setTextFormat(Qt::PlainText);  // texts quote names that came from the network
    MakeRoomForTitle(*box);
    for (const Answer answer : answers) box->addButton(kButtons.at(answer));
    box->setDefaultButton(kButtons.at(message.default_declines ? answers.back() : answers.front()));
    const int pressed = box->exec();
    delete box;

    for (const Answer answer : answers) {
        if (kButtons.at(answer) == pressed) return answer;
    }
    return DecliningAnswer(message.buttons);
}

}  // namespace

Answer ShowMessageWindow(const MessageBox& message) {
    if (QThread::currentThread() == qApp->thread()) return RunBox(message);

    Answer answer = DecliningAnswer(message.buttons);
    if (message.buttons == MessageButtons::Ok) {
        QueueCall(qApp, [message] { RunBox(message); });
    } else {
        QueueCall(
            qApp, [&] { answer = RunBox(message); }, Qt::BlockingQueuedConnection);
    }
    return answer;
}

}  // namespace quorvane::gui
