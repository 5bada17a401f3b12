/*
 * Carries the program from its first call to its exit code. run() sets up signals, application and
 * translation, then builds the window, lets exec() run the loop and calls finish() once the window
 * is gone. The last words for a forced end are switched on before the window exists and off after
 * the journal is finished, so they cover the whole run.
 */
#include "app/wemstartup.h"

#include "app/mainwindow.h"
#include "app/wemcommandline.h"
#include "core/classlogger.h"
#include "core/quitsignals.h"
#include "core/regularfile.h"
#include "core/standarderror.h"
#include "core/workerthreads.h"
#include "providers/db/journalwriter.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

int WemStartup::run(int &argc, char **argv)
{
    // Comes before QApplication because a new thread inherits the signal mask of the thread that
    // starts it.
    QuitSignals::blockInAllThreads();
    QApplication app(argc, argv);
    StandardError::takeQtMessages();
    app.setApplicationName(QStringLiteral("wem"));
    loadQtTranslation();
    const WemCommandLine options = WemCommandLine::parse(argc, argv);
    int code = 0;
    setJournalLastWords(true);
    {
        // The block destroys the window before finish() runs, while app still lives. quitSignals
        // is declared second and so goes first: its handler cannot reach a destroyed window.
        MainWindow window;
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, &window, [&window](int number) {
            logInfo(QStringLiteral("Сигнал %1: работа завершается").arg(number), WEM_SENDER);
            window.endWork();
        });
        // After the window: it starts the log, which a sheet that cannot be read goes to.
        applyStyleSheet(QStringLiteral("./style.qss"));
        window.setProjectFile(options.projectFile());
        window.setAutorun(options.autorun);
        window.setReportEditorOnly(options.reportEditorOnly);
        code = exec(window);
    }
    finish(code, WorkerThreads::exitWaitLeftMs());
    return code;
}

void WemStartup::finish(int code, int journalWaitMs)
{
    JournalWriter::finishAll(journalWaitMs);
    setJournalLastWords(false);
    WorkerThreads::finish(code);
}

void WemStartup::setJournalLastWords(bool on)
{
    if (on) {
        QuitSignals::setLastLines([] { return JournalWriter::unwrittenLines(); });
        QuitSignals::setLastWords([] { JournalWriter::tellUnwritten(false); });
    } else {
        QuitSignals::setLastLines(nullptr);
        QuitSignals::setLastWords(nullptr);
    }
}

int WemStartup::exec(MainWindow &window)
{
    // With nothing left to show the program ends the way a quit signal ends it.
    QObject::connect(&window, &MainWindow::nothingToShow, &window, &MainWindow::endWork, Qt::QueuedConnection);
    // The connection above is queued, so a nothingToShow emitted during show() waits until the
    // event loop runs.
    window.show();
    const int code = QCoreApplication::exec();
    // The projects that ended went with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

bool WemStartup::applyStyleSheet(const QString &path)
{
    if (!QFile::exists(path))
        return false;
    const QString refused = regularfile::refusal(path);
    QFile file(path);
    // A refused file is not even opened; the log line gives the refusal if there is one, otherwise
    // the error from open().
    if (!refused.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        logWarning(QStringLiteral("Файл стилей %1 не прочитан (%2), оформление по умолчанию")
                       .arg(path, refused.isEmpty() ? file.errorString() : refused),
                   WEM_SENDER);
        return false;
    }
    QByteArray bytes = file.readAll();
    // For the bytes "ab", zero, "cd" the index is 2 and "ab" remains; without a zero byte it is -1
    // and the whole file is used.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    qApp->setStyleSheet(QString::fromLatin1(bytes));
    return true;
}

bool WemStartup::loadQtTranslation()
{
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        // Once installed, the translator lives as long as its parent qApp; one that failed is
        // deleted at once.
        delete translator;
        return false;
    }
    return true;
}
