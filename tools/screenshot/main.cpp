// wemscreenshot <file.png>: saves the whole screen of the display it runs on (the demo
// takes its picture so when it runs on a virtual X server, with nobody to look).

#include "core/standarderror.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>


int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    StandardError::takeQtMessages();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        StandardError::writeLine(QStringLiteral("usage: wemscreenshot <file.png>"));
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        StandardError::writeLine(QStringLiteral("wemscreenshot: no screen"));
        return 1;
    }
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(arguments.at(1))) {
        StandardError::writeLine(QStringLiteral("wemscreenshot: cannot save ") + arguments.at(1));
        return 1;
    }
    return 0;
}
