// terminallines line|qt|projectfile <folder>|journal <host>
//
// Writes on standard error what the station writes there, for the tests that run it in a
// locale of their own: "line", a line of Russian text and a sign no Cyrillic code page
// has; "qt", the same text as a Qt warning, Qt's messages taken as the station takes them;
// "projectfile", the project file writer's line for a file it cannot write (<folder>/
// "проект.vpr", a folder the test made); "journal", the journal's line for a record that
// its silent server at <host> never took, told once a line comes on standard input, the
// count told then printed on standard output. The texts are the test's to expect.

#include "core/component.h"
#include "core/componentfilexml.h"
#include "core/standarderror.h"
#include "providers/db/journalwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const char *what = argc > 1 ? argv[1] : "";
    const QString text = QStringLiteral("Связь с базой: ошибка ✓");
    if (std::strcmp(what, "line") == 0 && argc == 2) {
        StandardError::writeLine(text);
        return 0;
    }
    if (std::strcmp(what, "qt") == 0 && argc == 2) {
        StandardError::takeQtMessages();
        qSetMessagePattern(QStringLiteral("%{message}"));
        qWarning().noquote() << text;
        return 0;
    }
    if (std::strcmp(what, "projectfile") == 0 && argc == 3) {
        Component project;
        project.setObjectName(QStringLiteral("Элеватор"));
        ComponentFileXml writer;
        return writer.save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/проект.vpr"), &project, -1) ? 1 : 0;
    }
    if (std::strcmp(what, "journal") == 0 && argc == 3) {
        JournalWriter::Target target;
        target.host = QString::fromLocal8Bit(argv[2]);
        target.path = QStringLiteral("silent.fdb");
        JournalWriter writer(target, JournalWriter::Events());
        JournalWriter::Entry entry;
        entry.kind = JournalWriter::Entry::Kind::Text;
        entry.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        entry.text = QStringLiteral("Выход из системы");
        entry.objectName = QStringLiteral("Оператор");
        entry.ruleText = QStringLiteral("Выход из системы");
        entry.tagText = QStringLiteral("Оператор");
        entry.data = QStringLiteral("смена");
        writer.write(entry);
        // The test tells when the worker hangs on the server.
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        std::printf("told %d\n", JournalWriter::tellUnwritten());
        std::fflush(stdout);
        // The worker still hangs on its silent server: no waiting for it.
        _exit(0);
    }
    std::fputs("usage: terminallines line|qt|projectfile <folder>|journal <host>\n", stderr);
    return 2;
}
