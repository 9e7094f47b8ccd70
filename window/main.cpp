#include "form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verrowin"));
    QApplication::setApplicationVersion(QStringLiteral(VERROWIN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.verrowin.verrowin"));
    Form1 window;
    window.show();
    return app.exec();
}
