#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPagedPaintDevice>
#include <QPainter>

class QWidget;

namespace quorvane::gui {

// Shows the print dialog; null when the user cancels it.
std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent);

// Replaces the print dialog; an empty function brings it back.
using PrinterChooser = std::function<std::unique_ptr<QPagedPaintDevice>()>;
void SetPrinterChooser(PrinterChooser chooser);

struct PrintColumn {
    QString heading;
    double share;  // of the page's width, relative to the other columns
    Qt::Alignment alignment = Qt::AlignLeft;
    std::optional<Qt::Alignment> heading_alignment;  // the cells' unless given
};

struct TextRun {
    QString text;
    bool bold = false;
};

// Prints lines and table rows down the pages as they come, so a long report is never held in memory. Text wraps
// and rows grow: nothing is clipped.
class PagePrinter {
public:
    // Called at the top of each page, to print its title and headings.
    using PageHeader = std::function<void(PagePrinter&)>;

    explicit PagePrinter(QPagedPaintDevice& device, PageHeader header = {});

    int PageNumber() const { return page_; }
    // The first thing printed starts the first page by itself.
    void NewPage();
    // Starts a new page unless that many lines still fit.
    void KeepTogether(int lines);
    void SkipLines(double lines);
    // For a header: draws a frame round the page.
    void FramePage();

    // One line with a bold text in the middle and plain ones at the edges.
    void Title(const QString& centre, const QString& right = {}, const QString& left = {});
    void Line(const std::vector<TextRun>& runs, Qt::Alignment alignment = Qt::AlignLeft);
    void Line(const QString& text) { Line(std::vector{TextRun{text}}); }

    // `boxed` draws a frame round every cell; otherwise only a rule runs under each row.
    void SetColumns(std::vector<PrintColumn> columns, bool boxed = false);
    void HeadingRow();
    void Row(const QStringList& cells, int min_lines = 1);

    // Ends the job. False if the device could not be opened or written.
    bool Finish();
    // Ends the job without delivering it: a printer is told to abort it, and the file it was writing is removed.
    void Cancel();

private:
    void Reserve(qreal height);
    void DrawRow(const QStringList& cells, int min_lines, bool heading);
    qreal ColumnWidth(size_t column) const;

    QPagedPaintDevice& device_;
    PageHeader header_;
    QPainter painter_;
    QFont plain_;
    QFont bold_;
    qreal line_height_;
    std::vector<PrintColumn> columns_;
    bool boxed_ = false;
    bool ok_;
    int page_ = 0;
    qreal y_ = 0;
    qreal body_top_ = 0;  // under the page's header
};

}  // namespace quorvane::gui
