/*
 * Builds the environment for a child program that runs in a named locale, compiling that locale
 * with localedef when the test program's own folder does not hold it yet.
 */
#include "tests/support/testlocale.h"

#include "tests/support/wemtest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace wemtest {

bool localeEnvironment(const QString &name, QProcessEnvironment *environment, QString *why)
{
    *environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables the child inherits.
    environment->insert(QStringLiteral("LC_ALL"), name);
    // The C library's own.
    if (name == QLatin1String("C") || name == QLatin1String("C.UTF-8"))
        return true;
    const int dot = name.indexOf(QLatin1Char('.'));
    // For ru_RU.KOI8-R dot is 5, which gives the source ru_RU and the charmap KOI8-R; -1 (no dot)
    // and 0 (no source) are refused.
    if (dot <= 0) {
        *why = QStringLiteral("no charmap in the locale's name: ") + name;
        return false;
    }
    const QString folder = workDir() + QStringLiteral("/locales");
    const QString made = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(made + QStringLiteral("/LC_CTYPE"))) {
        QDir().mkpath(folder);
        QProcess localedef;
        // Merged, so that readAll() below also returns what localedef writes to stderr.
        localedef.setProcessChannelMode(QProcess::MergedChannels);
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), name.left(dot), QStringLiteral("-f"), name.mid(dot + 1), made});
        const bool ran = localedef.waitForFinished(60000);
        // localedef may end with 1 over a warning and still make the locale.
        if (!ran || !QFileInfo::exists(made + QStringLiteral("/LC_CTYPE"))) {
            *why = QStringLiteral("localedef could not make %1: %2")
                       .arg(name, ran ? QString::fromLocal8Bit(localedef.readAll()) : localedef.errorString());
            return false;
        }
    }
    environment->insert(QStringLiteral("LOCPATH"), folder);
    return true;
}

} // namespace wemtest
