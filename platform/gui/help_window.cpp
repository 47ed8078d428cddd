#include "platform/gui/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <QTreeWidget>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/icons.h"
#include "platform/gui/manual.h"

namespace quorvane::gui {
namespace {

constexpr QSize kWindowSize(940, 620);
constexpr int kListWidth = 260;
constexpr int kPageMargin = 18;
constexpr int kSpaceOverHeading = 20;
constexpr int kParagraphSpace = 8;
constexpr int kCellPadding = 5;
constexpr int kLinkRole = Qt::UserRole;

QString ChapterOf(const QString& link) {
    return link.section('#', 0, 0);
}

void RuleTable(QTextTable& table, const QColor& colour) {
    QTextTableFormat format = table.format();
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellPadding(kCellPadding);
    format.setBottomMargin(kParagraphSpace);
    table.setFormat(format);

    for (int index = 0; index < table.rows() * table.columns(); ++index) {
        QTextTableCell cell = table.cellAt(index / table.columns(), index % table.columns());
        QTextTableCellFormat ruled = cell.format().toTableCellFormat();
        ruled.setBottomBorder(1);
        ruled.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        ruled.setBottomBorderBrush(colour);
        cell.setFormat(ruled);
    }
}

// Qt sets Markdown without any air.
void Typeset(QTextDocument& document, const QColor& rule_colour) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        if (cursor.currentTable() != nullptr || format.hasProperty(QTextFormat::BlockCodeLanguage)) continue;
        format.setTopMargin(format.headingLevel() > 1 ? kSpaceOverHeading : 0);
        format.setBottomMargin(kParagraphSpace);
        cursor.setBlockFormat(format);
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) RuleTable(*table, rule_colour);
    }
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent), search_(new QLineEdit), sections_(new QTreeWidget), page_(new QTextBrowser) {
    setWindowTitle("Quorvane Help");
    setWindowIcon(Icon("help"));
    search_->setObjectName("search");
    search_->setPlaceholderText("Search the manual");
    search_->setClearButtonEnabled(true);
    sections_->setHeaderHidden(true);
    page_->setOpenLinks(false);
    page_->document()->setDocumentMargin(kPageMargin);

    auto* index = new QWidget;
    index->setLayout(Column({search_, sections_}));
    index->layout()->setContentsMargins({});
    auto* halves = new QSplitter;
    halves->addWidget(index);
    halves->addWidget(page_);
    halves->setStretchFactor(1, 1);
    halves->setSizes({kListWidth, kWindowSize.width() - kListWidth});
    setLayout(Column({halves}));
    resize(kWindowSize);

    connect(search_, &QLineEdit::textChanged, this, &HelpWindow::ListSections);
    connect(page_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    connect(sections_, &QTreeWidget::currentItemChanged, [this](const QTreeWidgetItem* item) {
        if (item != nullptr) Open(item->data(0, kLinkRole).toString());
    });
    ListSections({});
}

void HelpWindow::Open(const QString& link) {
    const ManualSection* section = FindManualSection(link);
    if (section == nullptr) {
        qCritical("The manual has no section \"%s\".", qPrintable(link));
        section = FindManualSection(kManualContents);
    }
    if (ChapterOf(section->link) != ChapterOf(current_)) ShowChapter(ChapterOf(section->link));
    current_ = section->link;
    ScrollToHeading(current_.section('#', 1));

    const QSignalBlocker quiet(sections_);
    for (QTreeWidgetItemIterator item(sections_); *item != nullptr; ++item) {
        if ((*item)->data(0, kLinkRole) == current_) sections_->setCurrentItem(*item);
    }
}

void HelpWindow::StartSearch() {
    search_->setFocus();
    search_->selectAll();
}

// All sections under their chapters, or a flat list of those that hold the wanted text.
void HelpWindow::ListSections(const QString& wanted) {
    const QSignalBlocker quiet(sections_);
    sections_->clear();
    QTreeWidgetItem* chapter = nullptr;
    for (const ManualSection& section : ManualSections()) {
        if (!(section.title + '\n' + section.text).contains(wanted, Qt::CaseInsensitive)) continue;
        const bool nested = wanted.isEmpty() && section.level > 1 && chapter != nullptr;
        auto* item = new QTreeWidgetItem(nested ? chapter : sections_->invisibleRootItem(), {section.title});
        item->setData(0, kLinkRole, section.link);
        if (!nested) chapter = item;
    }
}

void HelpWindow::ShowChapter(const QString& file) {
    page_->setMarkdown(ManualChapter(file));
    Typeset(*page_->document(), palette().dark().color());
}

void HelpWindow::ScrollToHeading(const QString& anchor) {
    const QTextDocument& document = *page_->document();
    // Asking where the last block lies finishes the layout, without which the scroll bar's range is too short.
    document.documentLayout()->blockBoundingRect(document.lastBlock());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || HeadingAnchor(block.text()) != anchor) continue;
        const qreal top = document.documentLayout()->blockBoundingRect(block).top();
        page_->verticalScrollBar()->setValue(static_cast<int>(top) - kPageMargin);
        return;
    }
}

void HelpWindow::FollowLink(const QUrl& url) {
    const QString link = (url.path().isEmpty() ? ChapterOf(current_) : QString()) + url.toString();
    if (FindManualSection(link) != nullptr) Open(link);
}

HelpWindow& ShowHelp(const QString& link, QWidget* asking) {
    QWidget* owner = asking->window();
    auto* help = owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (help == nullptr) help = new HelpWindow(owner);
    if (auto* dialog = qobject_cast<QDialog*>(owner))
        QObject::connect(dialog, &QDialog::finished, help, &QWidget::hide, Qt::UniqueConnection);
    BringToFront(*help);
    help->Open(link);
    return *help;
}

}  // namespace quorvane::gui
