#include "core/stagedfiles.h"

#include "core/quitsignals.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// rename(2) replaces an existing target in one step, where QFile::rename refuses to.
// Answers 0 or the error number.
int renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

} // namespace

StagedFiles::StagedFiles(const QStringList &targets)
    : m_targets(targets)
{
}

StagedFiles::~StagedFiles()
{
    removeLeftovers();
}

QString StagedFiles::stagingPath(int i) const
{
    return m_targets.value(i) + QStringLiteral(".saving");
}

QString StagedFiles::backupPath(int i) const
{
    return m_targets.value(i) + QStringLiteral(".saving-old");
}

void StagedFiles::removeLeftovers()
{
    for (int i = 0; i < m_targets.size(); ++i) {
        QFile::remove(stagingPath(i));
        QFile::remove(backupPath(i));
    }
}

bool StagedFiles::replace(int *failed, QString *reason)
{
    auto fail = [&](int i, const QString &why) {
        if (failed)
            *failed = i;
        if (reason)
            *reason = why;
        return false;
    };
    // A program that a quit signal ends at once must not end between two renames: the
    // signal waits until every target is in place, or has its old file back.
    QuitSignals::Hold hold;
    // The backups first: a hard link costs nothing and keeps the old file whatever the
    // rename does to the name; a copy where the file system has no links.
    QList<bool> hadOld;
    for (int i = 0; i < m_targets.size(); ++i) {
        const QString target = m_targets.at(i);
        const bool exists = QFileInfo(target).isFile();
        hadOld << exists;
        if (!exists)
            continue;
        QFile::remove(backupPath(i));
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backupPath(i)).constData()) != 0
            && !QFile::copy(target, backupPath(i)))
            return fail(i, QStringLiteral("копия старого файла не сделана"));
    }
    for (int i = 0; i < m_targets.size(); ++i) {
        const int error = renameOver(stagingPath(i), m_targets.at(i));
        if (error == 0)
            continue;
        QString why = qt_error_string(error);
        QStringList notRestored;
        for (int j = 0; j < i; ++j) {
            const bool restored = hadOld.at(j) ? renameOver(backupPath(j), m_targets.at(j)) == 0
                                               : QFile::remove(m_targets.at(j));
            if (!restored)
                notRestored << m_targets.at(j);
        }
        if (!notRestored.isEmpty())
            why += QStringLiteral("; заменены и не восстановлены: ") + notRestored.join(QStringLiteral(", "));
        return fail(i, why);
    }
    removeLeftovers();
    return true;
}
