#include "console/shell/ui/frame/about.h"

#include "common/install_directory.h"
#include "platform/gui/dialog.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

class AboutDialog : public gui::Dialog {
public:
    explicit AboutDialog(QWidget* parent) : Dialog(QString("About ") + kConsoleName, {}, parent, kOk) {
        AddBanner("quorvane", QStringList{kConsoleName, ConsoleVersion(), "", kConsolePurpose}.join('\n'));
    }
};

}  // namespace

QString ConsoleVersion() {
    return "Version " + gui::ToQString(VersionText());
}

void ShowAbout(QWidget* parent) {
    AboutDialog(parent).Run();
}

}  // namespace quorvane::console
