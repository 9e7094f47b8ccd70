/*
 * Builds the application, shows the one window and returns the event loop's exit code.
 */
#include "compositorframe.h"
#include "displaystart.h"
#include "form1.h"

#include <QApplication>

#include <optional>

int main(int argc, char* argv[])
{
    preferCompositorFrame(argc, argv);
    // Held in an optional so that it can be destroyed right after QApplication is built, not at
    // the end of main.
    std::optional<DisplayStart> displayStart(std::in_place);
    QApplication app(argc, argv);
    displayStart.reset();
    QApplication::setApplicationName(QStringLiteral("Verrowin"));
    QApplication::setApplicationVersion(QStringLiteral(VERROWIN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.verrowin.verrowin"));
    Form1 window;
    window.show();
    return app.exec();
}
