#include <cstdlib>

#include <QApplication>

#include "console/app/zel_app.h"
#include "console/shell/ui/frame/about.h"
#include "platform/gui/application.h"
#include "platform/gui/session_end.h"
#include "platform/gui/text.h"

int main(int argc, char** argv) {
    using namespace quorvane;
    using console::CCommunWnd;
    using StartUp = console::CZelApp::StartUp;

    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gui::SetUpApplication(console::kConsoleName);

    // Unlike quit(), exit() also ends dialogs that refuse to close, and any box that holds up the start.
    const gui::SessionEnd session;
    bool session_ended = false;
    QObject::connect(&session, &gui::SessionEnd::Ending, [&] {
        session_ended = true;
        QApplication::exit();
    });

    console::CZelApp app;
    const StartUp outcome = app.InitInstance(gui::ToLatin1(QApplication::arguments().mid(1).join(' ')));
    if (outcome != StartUp::Running) return outcome == StartUp::Failed ? EXIT_FAILURE : EXIT_SUCCESS;

    CCommunWnd& frame = app.GetConsole().frame;
    QObject::connect(&session, &gui::SessionEnd::Ending, &frame, &CCommunWnd::EndSession);
    QObject::connect(&frame, &CCommunWnd::Closed, [] { QApplication::exit(); });
    if (!session_ended) return QApplication::exec();
    frame.EndSession();
    return EXIT_SUCCESS;
}
