#include "platform/gui/page_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSocketNotifier>
#include <QTextLayout>
#include <QTimer>

#include "platform/messages/message_box.h"

namespace quorvane::gui {
namespace {

constexpr int kPointSize = 8;
constexpr qreal kMarginMm = 15;
constexpr qreal kCellPaddingLines = 0.3;
constexpr qreal kRuleWidthLines = 0.04;
constexpr QColor kHeadingShade(0xe8, 0xeb, 0xf0);

constexpr auto kPrintServerWait = std::chrono::seconds(3);

PrinterChooser printer_chooser;

// A printout that goes to a file of the user's choice, without the print system.
class PdfFile final : public QPdfWriter {
public:
    explicit PdfFile(const QString& name) : QPdfWriter(name), name_(name) {}
    const QString& Name() const { return name_; }

private:
    QString name_;
};

// Whether the print system has told its printers, asked on a thread of its own. The print dialog asks it on the
// GUI thread, and a print server that does not answer would hold the dialog unpainted and the program still for
// as long as its time-outs. A question that is still unanswered from an earlier printout is not asked again.
bool PrintSystemAnswers() {
    // The thread only writes to a pipe: it may outlive every window, and the application too.
    struct Question {
        Question() {
            if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ends[0] = ends[1] = -1;
        }
        ~Question() {
            for (const int end : ends) close(end);
        }
        std::atomic<bool> answered = false;
        int ends[2] = {-1, -1};
    };
    static std::shared_ptr<Question> last;
    if (last && !last->answered) return false;
    last = std::make_shared<Question>();
    if (last->ends[0] < 0) return true;  // not asked: the print dialog asks as it always does
    std::thread([question = last] {
        (void)QPrinterInfo::defaultPrinterName();
        (void)QPrinterInfo::availablePrinterNames();
        question->answered = true;
        (void)!write(question->ends[1], "", 1);
    }).detach();

    QEventLoop loop;
    QSocketNotifier answer(last->ends[0], QSocketNotifier::Read);
    QObject::connect(&answer, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer::singleShot(kPrintServerWait, &loop, &QEventLoop::quit);
    if (!last->answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return last->answered;
}

std::unique_ptr<QPagedPaintDevice> ChoosePdfFile(QWidget* parent) {
    ShowWarning("The print server does not answer. The printout can be written to a PDF file instead.");
    QFileDialog chooser(parent, "Print to File (PDF)", QDir::homePath(), "*.pdf");
    chooser.setOptions(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix("pdf");
    chooser.selectFile("print.pdf");
    if (chooser.exec() != QDialog::Accepted) return nullptr;
    auto file = std::make_unique<PdfFile>(chooser.selectedFiles().front());
    file->setPageMargins({kMarginMm, kMarginMm, kMarginMm, kMarginMm}, QPageLayout::Millimeter);
    return file;
}

QFont PrinterFont(const QPaintDevice& device, QFont::Weight weight) {
    return {QFont(QFont().family(), kPointSize, weight), &device};
}

QTextOption Wrapping(Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

Qt::Alignment AlignmentOf(const PrintColumn& column, bool heading) {
    return heading ? column.heading_alignment.value_or(column.alignment) : column.alignment;
}

}  // namespace

std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent) {
    if (printer_chooser) return printer_chooser();
    if (!PrintSystemAnswers()) return ChoosePdfFile(parent);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageMargins({kMarginMm, kMarginMm, kMarginMm, kMarginMm}, QPageLayout::Millimeter);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
}

void SetPrinterChooser(PrinterChooser chooser) {
    printer_chooser = std::move(chooser);
}

PagePrinter::PagePrinter(QPagedPaintDevice& device, PageHeader header)
    : device_(device),
      header_(std::move(header)),
      painter_(&device),
      plain_(PrinterFont(device, QFont::Normal)),
      bold_(PrinterFont(device, QFont::Bold)),
      line_height_(QFontMetricsF(plain_, &device).lineSpacing()),
      ok_(painter_.isActive()) {}

void PagePrinter::NewPage() {
    if (page_++ != 0) ok_ = ok_ && device_.newPage();
    y_ = 0;
    body_top_ = std::numeric_limits<qreal>::max();  // the header itself never breaks the page
    if (header_) header_(*this);
    body_top_ = y_;
}

void PagePrinter::KeepTogether(int lines) {
    Reserve(lines * line_height_);
}

void PagePrinter::SkipLines(double lines) {
    y_ += lines * line_height_;
}

void PagePrinter::FramePage() {
    painter_.setPen(QPen(Qt::gray, line_height_ * kRuleWidthLines));
    painter_.drawRect(0, 0, device_.width(), device_.height());
    painter_.setPen(Qt::black);
}

void PagePrinter::Title(const QString& centre, const QString& right, const QString& left) {
    Reserve(line_height_);
    const QRectF line(0, y_, device_.width(), line_height_);
    painter_.setFont(bold_);
    painter_.drawText(line, Qt::AlignHCenter | Qt::TextDontClip, centre);
    painter_.setFont(plain_);
    painter_.drawText(line, Qt::AlignRight | Qt::TextDontClip, right);
    painter_.drawText(line, Qt::AlignLeft | Qt::TextDontClip, left);
    y_ += line_height_;
}

void PagePrinter::Line(const std::vector<TextRun>& runs, Qt::Alignment alignment) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun& run : runs) {
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        formats.append({static_cast<int>(text.size()), static_cast<int>(run.text.size()), format});
        text += run.text;
    }
    QTextLayout layout(text.replace('\n', QChar::LineSeparator), plain_, &device_);
    layout.setTextOption(Wrapping(alignment));
    layout.setFormats(formats);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(device_.width());
    layout.endLayout();

    for (int index = 0; index < layout.lineCount(); ++index) {
        Reserve(line_height_);
        layout.lineAt(index).draw(&painter_, {0, y_});
        y_ += line_height_;
    }
}

void PagePrinter::SetColumns(std::vector<PrintColumn> columns, bool boxed) {
    columns_ = std::move(columns);
    boxed_ = boxed;
}

void PagePrinter::HeadingRow() {
    QStringList headings;
    for (const PrintColumn& column : columns_) headings.append(column.heading);
    DrawRow(headings, 1, true);
}

void PagePrinter::Row(const QStringList& cells, int min_lines) {
    DrawRow(cells, min_lines, false);
}

bool PagePrinter::Finish() {
    return painter_.isActive() && painter_.end() && ok_;
}

void PagePrinter::Cancel() {
    auto* printer = dynamic_cast<QPrinter*>(&device_);
    if (printer) printer->abort();
    if (painter_.isActive()) painter_.end();
    if (printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        QFile::remove(printer->outputFileName());
    if (const auto* file = dynamic_cast<const PdfFile*>(&device_)) QFile::remove(file->Name());
    ok_ = false;
}

// What is too high even for an empty page stays where it is.
void PagePrinter::Reserve(qreal height) {
    if (page_ == 0 || (y_ + height > device_.height() && y_ > body_top_)) NewPage();
}

void PagePrinter::DrawRow(const QStringList& cells, int min_lines, bool heading) {
    if (page_ == 0) NewPage();  // its header may be what sets the columns
    const QFont& font = heading ? bold_ : plain_;
    const qreal padding = line_height_ * kCellPaddingLines;
    const auto text_of = [&](size_t column) { return cells.value(static_cast<qsizetype>(column)); };

    painter_.setFont(font);
    qreal text_height = min_lines * line_height_;
    for (size_t column = 0; column < columns_.size(); ++column) {
        const QRectF room(0, 0, ColumnWidth(column) - 2 * padding, device_.height());
        text_height = std::max(text_height, painter_.boundingRect(room, text_of(column), Wrapping({})).height());
    }
    const qreal height = text_height + 2 * padding;
    Reserve(height);

    painter_.setFont(font);
    qreal left = 0;
    for (size_t column = 0; column < columns_.size(); ++column) {
        const QRectF box(left, y_, ColumnWidth(column), height);
        if (heading) painter_.fillRect(box, kHeadingShade);
        painter_.setPen(QPen(Qt::gray, line_height_ * kRuleWidthLines));
        if (boxed_) {
            painter_.drawRect(box);
        } else {
            painter_.drawLine(box.bottomLeft(), box.bottomRight());
        }
        painter_.setPen(Qt::black);
        painter_.drawText(box.adjusted(padding, 0, -padding, 0), text_of(column),
                          Wrapping(AlignmentOf(columns_[column], heading) | Qt::AlignVCenter));
        left = box.right();
    }
    y_ += height;
}

qreal PagePrinter::ColumnWidth(size_t column) const {
    double shares = 0;
    for (const PrintColumn& each : columns_) shares += each.share;
    return device_.width() * columns_[column].share / shares;
}

}  // namespace quorvane::gui
