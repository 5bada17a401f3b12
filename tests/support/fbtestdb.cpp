#include "tests/support/fbtestdb.h"

#include "providers/db/stationdblogin.h"
#include <QSettings>

#include "tests/support/fbclientroot.h"
#include "tests/support/wemtest.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <ibase.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The engine lets go of its lock folder (it keeps files open there until the process
// ends) before the working folder that holds the lock folder goes.
void shutDownEngine()
{
    fb_shutdown(30000, fb_shutrsn_app_stopped);
}

// A port of 127.0.0.1 that this program holds, bound and never listening, so that every
// connection to it is refused; 0 when none could be had.
quint16 refusingPort()
{
    static quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return quint16(0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ::close(fd);
            return quint16(0);
        }
        // Held open until the program ends.
        return quint16(ntohs(address.sin_port));
    }();
    return port;
}

QString environment(const char *name)
{
    return QString::fromUtf8(qgetenv(name));
}

QString hostOfRun()
{
    return FbTestDb::serverRun() ? environment("WEM_FB_SERVER") : QString();
}

QString userOfRun()
{
    // The embedded engine takes any user and checks no password.
    return FbTestDb::serverRun() ? environment("WEM_FB_USER") : QStringLiteral("SYSDBA");
}

QString passwordOfRun()
{
    return FbTestDb::serverRun() ? environment("WEM_FB_PASSWORD") : QString();
}

IBPP::Database handleOf(const QString &path)
{
    return IBPP::Database(hostOfRun(), path, userOfRun(), passwordOfRun(), QString(), QStringLiteral("WIN1251"));
}

} // namespace

FbTestDb::FbTestDb(const QStringList &schemaFiles, const QString &fileName)
{
    prepareEngine();
    if (!unavailable().isEmpty()) {
        error = unavailable();
        return;
    }
    folder = std::make_unique<QTemporaryDir>(wemtest::workDir() + QStringLiteral("/fbdb-XXXXXX"));
    if (!folder->isValid()) {
        error = QStringLiteral("no temporary folder for the database: %1").arg(folder->errorString());
        return;
    }
    const QString model = modelDatabase(schemaFiles, error);
    if (model.isEmpty())
        return;
    const QString target = folder->filePath(fileName);
    if (!QFile::copy(model, target)) {
        error = QStringLiteral("cannot copy %1 to %2").arg(model, target);
        return;
    }
    file = target;
}

FbTestDb::~FbTestDb() = default;

// Creating a Firebird database costs seconds; a copy of one made from the same schema
// files earlier in this test program is just as fresh.
QString FbTestDb::modelDatabase(const QStringList &schemaFiles, QString &errorText)
{
    static QHash<QString, QString> models;
    static QHash<QString, QString> failures;
    static int made = 0;
    const QString key = schemaFiles.join(QLatin1Char('\n'));
    if (models.contains(key))
        return models.value(key);
    if (failures.contains(key)) {
        errorText = failures.value(key);
        return QString();
    }
    // Goes when the test program ends.
    static QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/fbmodels-XXXXXX"));
    const QString model = folder.filePath(QStringLiteral("model%1.fdb").arg(++made));
    if (!FbSchemaScript::createDatabase(handleOf(model), schemaFiles, errorText)) {
        failures.insert(key, errorText);
        return QString();
    }
    models.insert(key, model);
    return model;
}

bool FbTestDb::isValid() const
{
    return !file.isEmpty();
}

QString FbTestDb::errorText() const
{
    return error;
}

QString FbTestDb::host() const
{
    return hostOfRun();
}

QString FbTestDb::path() const
{
    return file;
}

QString FbTestDb::user() const
{
    return userOfRun();
}

QString FbTestDb::password() const
{
    return passwordOfRun();
}

IBPP::Database FbTestDb::database() const
{
    return handleOf(file);
}

QString FbTestDb::messagesSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/messages.sql");
}

QString FbTestDb::tagArchiveSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/tagarchive.sql");
}

QString FbTestDb::userExSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/userex.sql");
}

QString FbTestDb::productionSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/production.sql");
}

QString FbTestDb::bunkersSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/bunkers.sql");
}

QString FbTestDb::routesSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/routes.sql");
}

QString FbTestDb::thermoSchema()
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/thermo.sql");
}

bool FbTestDb::serverRun()
{
    return !qgetenv("WEM_FB_USE_SERVER").isEmpty();
}

QString FbTestDb::unavailable()
{
    if (serverRun() && environment("WEM_FB_SERVER").isEmpty())
        return QStringLiteral("server run without a Firebird server: WEM_FB_SERVER is not set "
                              "(scripts/test.sh starts one and sets it)");
    return QString();
}

void FbTestDb::prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const QString lockFolder = wemtest::workDir() + QStringLiteral("/firebird-lock");
    QDir().mkpath(lockFolder);
    qputenv("FIREBIRD_LOCK", QDir::toNativeSeparators(lockFolder).toUtf8());
    // A path without a host that the embedded engine cannot open goes on to the server on
    // this machine's Firebird port, which may be another's, and silent. The tests ask none
    // but their own: the server run's is the test server, the embedded run's a port this
    // program holds and takes no connection on, which refuses at once. A root chosen
    // before (FIREBIRD) stays.
    if (qEnvironmentVariableIsEmpty("FIREBIRD") && !fbclientroot::systemFolder().isEmpty()) {
        const quint16 port = serverRun() ? quint16(environment("WEM_FB_SERVER").section(QLatin1Char('/'), 1).toUInt())
                                         : refusingPort();
        if (port)
            fbclientroot::use(wemtest::workDir() + QStringLiteral("/firebird-root"), port);
    }
    // Added after the working folder's removal, so run before it.
    qAddPostRoutine(shutDownEngine);
}

bool FbTestDb::writeStationLogin()
{
    FbTestDb probe({});
    return probe.isValid() && writeStationLogin(probe.user(), probe.password());
}

bool FbTestDb::writeStationLogin(const QString &user, const QString &password)
{
    QSettings login(StationDbLogin::fileName(), QSettings::IniFormat);
    login.beginGroup(QStringLiteral("Firebird"));
    login.setValue(QStringLiteral("User"), user);
    login.setValue(QStringLiteral("Password"), password);
    login.endGroup();
    login.sync();
    return login.status() == QSettings::NoError;
}
