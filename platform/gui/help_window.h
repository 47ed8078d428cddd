#pragma once

#include <QDialog>

class QLineEdit;
class QTextBrowser;
class QTreeWidget;

namespace quorvane::gui {

// The manual: its headings and a search field beside the text.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);

    void Open(const QString& link);
    void StartSearch();
    const QString& CurrentSection() const { return current_; }

private:
    void ListSections(const QString& wanted);
    void ShowChapter(const QString& file);
    void ScrollToHeading(const QString& anchor);
    void FollowLink(const QUrl& url);

    QLineEdit* search_;
    QTreeWidget* sections_;
    QTextBrowser* page_;
    QString current_;
};

// Opens a section ("console.md#preferences"). The help window belongs to the asking window, since a modal dialog
// would block any other.
HelpWindow& ShowHelp(const QString& link, QWidget* asking);

}  // namespace quorvane::gui
