// wemscreenshot <file.png>: saves the whole screen of the display it runs on (the demo
// takes its picture so when it runs under xvfb-run, with nobody to look).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: wemscreenshot <file.png>\n", stderr);
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fputs("wemscreenshot: no screen\n", stderr);
        return 1;
    }
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(arguments.at(1))) {
        std::fprintf(stderr, "wemscreenshot: cannot save %s\n", arguments.at(1).toUtf8().constData());
        return 1;
    }
    return 0;
}
