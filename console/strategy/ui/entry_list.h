#pragma once

#include <string>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QListWidget>

namespace quorvane::console {

// A list that is filled from a field beside it, with one button to add and one to take away.
class EntryList : public QWidget {
public:
    // Shows the list only while `button` is checked. Its room is kept, so that nothing moves.
    void ShowLinesWith(const QAbstractButton& button);

protected:
    struct Buttons {
        QString add;
        QString remove;
        QBoxLayout::Direction direction = QBoxLayout::LeftToRight;  // in which an entry travels when it is added
    };

    // `entry` is the field; `name` tells assistive tools what the list holds.
    EntryList(QWidget* entry, const QString& name, const Buttons& buttons);

    virtual void OnAdd() = 0;
    virtual void OnRemoved(size_t index) = 0;

    void AppendLine(const QString& icon, const std::string& text);
    void SetAddEnabled(bool enabled) { add_->setEnabled(enabled); }
    void ClearLines() { lines_->clear(); }
    // Enter in the field adds what was typed, where the dialog would close without it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RemoveSelected();

    QWidget* entry_;
    QWidget* add_;
    QListWidget* lines_ = new QListWidget;
};

}  // namespace quorvane::console
