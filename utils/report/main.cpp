#include <QApplication>

#include "platform/gui/application.h"
#include "utils/report/ui/report_dialog.h"

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    quorvane::gui::SetUpApplication("Telvar", "report");
    quorvane::report::ReportDialog().Run();
    return 0;
}
