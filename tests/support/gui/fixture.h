#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <gmock/gmock.h>

#include "tests/support/gui/widgets.h"
#include "tests/support/messages/message_recorder.h"
#include "tests/support/scratch.h"

namespace quorvane::test {

// Runs the event loop until a condition holds. The limit only ends a failing test.
[[nodiscard]] bool WaitFor(const std::function<bool()>& holds);

// Shows and activates a window. Fails if a dialog's Help button leads nowhere.
void Show(QWidget& window);

// Saves <name>.png in the folder that QUORVANE_SCREENSHOTS names, if it names one.
void Screenshot(QWidget& window, const QString& name);

// Calls `open`, and `drive` with the modal dialog that then comes up (also a little later, from the event loop).
// A dialog that `drive` leaves open is ended as if cancelled. Calls nest, for a dialog that opens another.
void DriveDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& drive);

// The showing top-level window with this title, or null.
QWidget* WindowTitled(const QString& title);

// Sends what is printed to a PDF file, in place of the print dialog.
class PdfPrinter {
public:
    PdfPrinter();
    // Also leaves a copy of the file beside the screenshots.
    ~PdfPrinter();

    // The text of each page of the last job.
    QStringList Pages() const;

private:
    ScratchDir dir_;
    QString file_;
};

// The fixture of window tests. A message that the test does not take fails it, as does an unknown icon.
class GuiTest : public testing::Test {
protected:
    GuiTest();
    ~GuiTest() override;

    // Presses OK, and expects this one message, the dialog still open and the focus on the field.
    void ExpectRefusal(QWidget& dialog, const std::string& message, const QString& field);

    MessageRecorder messages_;
};

}  // namespace quorvane::test
