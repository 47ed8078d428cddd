#pragma once

#include <QString>

class QWidget;

namespace quorvane::gui {

// Whether a window could be opened. Making a QApplication without a display ends the program.
bool HasDisplay();

// Gives the running QApplication the suite's look, its name and icon, and real message boxes.
void SetUpApplication(const QString& name, const QString& icon = "quorvane");

// Shows a top-level window, restores it if it is minimized and puts it in front.
void BringToFront(QWidget& window);

}  // namespace quorvane::gui
