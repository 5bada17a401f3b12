// wemexport <project> <folder> <name> [<equipment path>]
//
// Writes the machines and sensors of a project as the controller configuration tool's
// files <folder>/tn/<name>.ams, .mtr and .flt. Runs without a display.

#include "core/quitsignals.h"
#include "tools/wemexport/wemexport.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QuitSignals::blockInAllThreads();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A quit signal during the export ends the program once the export's files are
    // whole: the work runs in one step of the event loop.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, [](int number) {
        QCoreApplication::exit(128 + number);
    });
    QTimer::singleShot(0, &app, [&app] {
        QString output;
        QString errors;
        const int code = runWemExport(app.arguments().mid(1), &output, &errors);
        std::fputs(output.toUtf8().constData(), stdout);
        std::fputs(errors.toUtf8().constData(), stderr);
        QCoreApplication::exit(code);
    });
    return app.exec();
}
