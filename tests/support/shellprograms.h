#pragma once

#include "admin/processes/windowlayer.h"
#include "core/classlogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// External programs for the tests of the process components: small /bin/sh scripts in the
// working folder that exit 0 or 1, crash, wait for a go file, or record how they were
// called; a window layer whose windows the test lists; and the program log caught.
namespace shellprograms {

// Writes an executable script (or a plain file with executable false) and answers its
// absolute path.
inline QString script(const QString &name, const QString &body, bool executable = true)
{
    const QString path = QDir::current().absoluteFilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n");
    file.write(body.toUtf8());
    file.write("\n");
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

// Appends one line to the file each time it runs, then ends with the code.
inline QString countingScript(const QString &name, const QString &countFile, int exitCode = 0)
{
    return script(name, QStringLiteral("echo run >> '%1'\nexit %2").arg(countFile).arg(exitCode));
}

// Runs until the go file exists (the test releases it), then ends normally.
inline QString waitingScript(const QString &name, const QString &goFile)
{
    return script(name, QStringLiteral("while [ ! -f '%1' ]; do sleep 0.02; done").arg(goFile));
}

inline QString crashingScript(const QString &name)
{
    return script(name, QStringLiteral("kill -9 $$"));
}

inline int lineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

inline void release(const QString &goFile)
{
    QFile file(goFile);
    file.open(QIODevice::WriteOnly);
}

// Windows the test has "open", by title; raises are recorded.
class FakeWindowLayer : public WindowLayer
{
public:
    FakeWindowLayer() { WindowLayer::setCurrent(this); }
    ~FakeWindowLayer() override { WindowLayer::setCurrent(nullptr); }

    QStringList windows;
    QStringList asked;
    QStringList raised;

    bool raiseWindow(const QString &caption) override
    {
        asked << caption;
        for (const QString &title : windows) {
            if (title.compare(caption, Qt::CaseInsensitive) == 0) {
                raised << title;
                return true;
            }
        }
        return false;
    }
};

// The program log's warnings and information, caught for the test's lifetime.
struct ProgramLog : QObject
{
    QStringList entries;
    ProgramLog()
    {
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("Process"), WarningMessage);
        classLogger()->addSender(QStringLiteral("Process"), InfoMessage);
        connect(classLogger(), &ClassLogger::saveToLog, this, [this](const QString &entry) { entries << entry; });
    }
    bool has(const QString &text) const
    {
        for (const QString &entry : entries)
            if (entry.contains(text))
                return true;
        return false;
    }
};

} // namespace shellprograms
