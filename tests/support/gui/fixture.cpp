#include "tests/support/gui/fixture.h"

#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "platform/gui/application.h"
#include "platform/gui/dialog.h"
#include "platform/gui/manual.h"
#include "platform/gui/page_printer.h"

namespace quorvane::test {
namespace {

constexpr int kPatienceMs = 30'000;
constexpr int kPollMs = 2;
constexpr qreal kPaperMarginMm = 15;

// Empty when no pictures are wanted.
QString ScreenshotPath(const QString& file) {
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    return !folder.isEmpty() && QDir().mkpath(folder) ? folder + '/' + file : QString();
}

void ExpectHelpSection(const QWidget& window) {
    const auto* dialog = qobject_cast<const gui::Dialog*>(&window);
    if (dialog == nullptr || dialog->HelpSection().isEmpty()) return;
    EXPECT_NE(gui::FindManualSection(dialog->HelpSection()), nullptr)
        << "docs/manual has no section " << dialog->HelpSection().toStdString();
}

// Where a widget's mnemonic is heard: its window, or the sub-window of a workspace while it has the focus.
const QWidget* ShortcutScope(const QWidget& widget) {
    const QWidget* scope = &widget;
    while (!scope->isWindow() && scope->windowType() != Qt::SubWindow) scope = scope->parentWidget();
    return scope;
}

// Two controls with one mnemonic in one scope take turns at the key, so it may never reach the one that was meant.
void ExpectDistinctMnemonics(const QWidget& window) {
    std::map<std::pair<const QWidget*, QString>, QString> claims;
    const auto claim = [&](const QWidget& widget, const QString& text) {
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty()) return;
        const auto [holder, added] = claims.emplace(std::pair(ShortcutScope(widget), key), text);
        EXPECT_TRUE(added) << window.windowTitle().toStdString() << ": " << holder->second.toStdString() << " and "
                           << text.toStdString() << " share " << key.toStdString();
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window)) continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) claim(*button, button->text());
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy())
            claim(*label, label->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget); group && group->isCheckable())
            claim(*group, group->title());
    }
}

void FailOnCritical(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg) ADD_FAILURE() << text.toStdString();
    if (!text.startsWith("This plugin does not support")) fprintf(stderr, "%s\n", qPrintable(text));
}

// An exception must not travel through Qt's event loop.
void DriveAndEnd(const QPointer<QDialog>& dialog, const std::function<void(QDialog&)>& drive) {
    ExpectHelpSection(*dialog);
    ExpectDistinctMnemonics(*dialog);
    try {
        drive(*dialog);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
}

}  // namespace

bool WaitFor(const std::function<bool()>& holds) {
    return QTest::qWaitFor(holds, kPatienceMs);
}

void Show(QWidget& window) {
    ExpectHelpSection(window);
    ExpectDistinctMnemonics(window);
    gui::BringToFront(window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));
    QApplication::processEvents();
}

void Screenshot(QWidget& window, const QString& name) {
    const QString path = ScreenshotPath(name + ".png");
    if (path.isEmpty()) return;
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(window.grab().save(path));
}

void DriveDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& drive) {
    const QWidgetList earlier = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> already_open;
    for (QWidget* window : earlier) {
        if (window->isVisible()) already_open.append(window);
    }
    bool driven = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || already_open.contains(dialog)) return;
        watch.stop();
        DriveAndEnd(dialog, drive);
        driven = true;
    });
    watch.start(kPollMs);
    open();
    EXPECT_TRUE(WaitFor([&] { return driven; })) << "No modal dialog opened.";
}

QWidget* WindowTitled(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title) return window;
    }
    return nullptr;
}

PdfPrinter::PdfPrinter() : file_((dir_ / "printed.pdf").c_str()) {
    gui::SetPrinterChooser([this] {
        // As the print dialog's "Print to File (PDF)" gives it.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file_);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF() + kPaperMarginMm, QPageLayout::Millimeter);
        return printer;
    });
}

PdfPrinter::~PdfPrinter() {
    gui::SetPrinterChooser({});
    const QString copy =
        ScreenshotPath(testing::UnitTest::GetInstance()->current_test_info()->name() + QString(".pdf"));
    if (copy.isEmpty()) return;
    QFile::remove(copy);
    QFile::copy(file_, copy);
}

QStringList PdfPrinter::Pages() const {
    QProcess reader;
    reader.start("pdftotext", {"-layout", file_, "-"});
    EXPECT_TRUE(reader.waitForFinished(kPatienceMs));
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split('\f');
    pages.removeLast();  // every page ends with a form feed
    return pages;
}

GuiTest::GuiTest() {
    const MessageSink recorder = SetMessageSink({});
    gui::SetUpApplication("Quorvane Manager");
    SetMessageSink(recorder);
    qInstallMessageHandler(FailOnCritical);
}

GuiTest::~GuiTest() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_THAT(messages_.Take(), testing::IsEmpty()) << "These messages were not expected.";
}

void GuiTest::ExpectRefusal(QWidget& dialog, const std::string& message, const QString& field) {
    Click(dialog, "OK");
    EXPECT_THAT(messages_.Take(), testing::ElementsAre(message));
    EXPECT_TRUE(dialog.isVisible()) << message;
    EXPECT_TRUE(HasFocus(dialog, field)) << message;
}

}  // namespace quorvane::test
