#include <string_view>

#include <QApplication>

#include "console/logs/ui/records/browser_launcher.h"
#include "dbtools/browser/ui/viewer_dialog.h"
#include "platform/gui/application.h"
#include "platform/gui/single_instance.h"

int main(int argc, char** argv) {
    using namespace quorvane;
    const QApplication application(argc, argv);
    gui::SetUpApplication(dbtools::kViewerTitle, "database");
    const bool show_logs = argc == 2 && argv[1] == std::string_view(console::LooksOf<LogRecord>().browser_switch);

    // Any number of browsers may run; the console's History button raises the first.
    gui::SingleInstance first(console::BrowserLockFile());
    first.Claim();

    // The console may be running, and the store is its own. Without one the filters just offer no agents or services.
    console::ObjectStore store;
    static_cast<void>(store.OpenObjectStore(console::ObjectStore::Access::ReadOnly));
    console::CODBCConnection database = dbtools::OpenBrowserDatabase();

    dbtools::CDbViewerDlg viewer(database, store, show_logs);
    QObject::connect(&first, &gui::SingleInstance::RaiseRequested, &viewer, [&] { gui::BringToFront(viewer); });
    viewer.show();
    return QApplication::exec();
}
