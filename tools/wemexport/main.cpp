// wemexport <project> <folder> <name> [<equipment path>]
//
// Writes the machines and sensors of a project as the controller configuration tool's
// files <folder>/tn/<name>.ams, .mtr and .flt. Runs without a display. SIGTERM, SIGINT
// and SIGHUP end it at once with code 128 plus the signal's number; the old files are then
// left as they were, or all three replaced when the signal came as they were put in place.

#include "core/quitsignals.h"
#include "core/standarderror.h"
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
    StandardError::takeQtMessages();
    // The work runs in one step of the event loop: reading and exporting a large project
    // takes seconds, and a read from a stalled network file system may never return. A
    // quit signal ends the program at once, but while the three files are put in place,
    // which it lets end first.
    QuitSignals::endAtOnce();
    QTimer::singleShot(0, &app, [&app] {
        QString output;
        QString errors;
        const int code = runWemExport(app.arguments().mid(1), &output, &errors);
        std::fputs(output.toUtf8().constData(), stdout);
        StandardError::write(errors);
        QCoreApplication::exit(code);
    });
    return app.exec();
}
