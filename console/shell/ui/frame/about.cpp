#include "console/shell/ui/frame/about.h"

#include "platform/gui/dialog.h"

namespace quorvane::console {
namespace {

class AboutDialog : public gui::Dialog {
public:
    explicit AboutDialog(QWidget* parent) : Dialog(QString("About ") + kConsoleName, {}, parent, kOk) {
        AddBanner("quorvane", QStringList{kConsoleName, kConsoleVersion, "", kConsolePurpose}.join('\n'));
    }
};

}  // namespace

void ShowAbout(QWidget* parent) {
    AboutDialog(parent).Run();
}

}  // namespace quorvane::console
