#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "providers/db/fb/database.h"
#include "providers/db/dbfaultepisode.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"

#include <QString>

#include <functional>

class ProcessController;

namespace IBPP {
class Statement;
}

// The states of the plant's bunkers in a small Firebird database (table BUNKS): one row
// per bunker, found by its name, with an integer state whose meaning belongs to the
// bunker-state controller, this provider's one caller. A bunker it creates starts at 0.
//
// Every bunker statement runs in a transaction of its own, up to three attempts, each
// failed one rolled back and logged: on the GUI thread, or off it over an attachment of
// their own for the controller's look-ups and changes (lookUpLater, storeLater); its failures never put the provider
// in fault, the caller sees them in the operation's answer. A server that leaves those
// look-ups unanswered does: it reports itself as one that could not be attached, until
// a look-up is answered again; that is logged when it begins and when it ends, not at
// every refresh, as is an attach that keeps failing. Attaching runs off the GUI
// thread (FbAttacher); while open and not attached the provider tries again by itself.
// An empty dbUserName or dbPassword is taken from the station's "wem.ini".
//
// It writes short trace lines to standard output, which nothing reads.
class DpIBPBunkDB : public WemDataProvider, public IWemProcessServer
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer)
    Q_PROPERTY(QString host READ host WRITE setHost)
    Q_PROPERTY(QString dbPath READ dbPath WRITE setDbPath)
    Q_PROPERTY(QString dbUserName READ dbUserName WRITE setDbUserName)
    Q_PROPERTY(QString dbPassword READ dbPassword WRITE setDbPassword)
public:
    // Attempts of a bunker statement.
    static constexpr int attempts = 3;

    // What a look-up of a bunker found.
    enum class LookUp { Found, Missing, Failed };

    Q_INVOKABLE explicit DpIBPBunkDB(QObject *parent);
    Q_INVOKABLE DpIBPBunkDB();
    ~DpIBPBunkDB() override;

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    QString dbPath() const { return m_dbPath; }
    void setDbPath(const QString &path) { m_dbPath = path; }
    QString dbUserName() const { return m_dbUserName; }
    void setDbUserName(const QString &name) { m_dbUserName = name; }
    QString dbPassword() const { return m_dbPassword; }
    void setDbPassword(const QString &password) { m_dbPassword = password; }

    // Component
    bool canBeChildOf(Component *parent, int mode) override;
    void start(ProcessController *controller) override;
    void workStop() override;

    // IWemProcessServer
    void open() override;
    void close() override;
    bool isOpen() override;
    bool isOnline() override;
    bool isFault() override;
    QString faultText() override;
    QString stateText() override;

    // The bunker named exactly so ("_" and "%" are plain characters): its id and state
    // when found; the outputs keep their values otherwise.
    LookUp select_bunk_with_state(const QString &name, int &id, int &state);
    // Inserts the bunker with state 0, then reads it back: whether it is there now.
    bool insert_bunk(const QString &name, int &id, int &state);
    // Whether the statement ran; rowFound, when given, tells whether a row of that id was
    // there to take the state.
    bool update_bunk_db(int id, int state, bool *rowFound = nullptr);
    // The stored state; 0 for a bunker not in the table, -1 when it could not be read.
    int getBunkState(const QString &name);
    // The stored state of the bunker, created with 0 when missing; -1 when it could be
    // neither read nor created (then nothing is inserted).
    int ensureBunk(const QString &name);
    // What a state change came to.
    enum class Store { Stored, NoRow, Failed };
    // Stores the state of the bunker named exactly so; a bunker not in the table (also
    // one whose name differs only in letter case) changes nothing and answers NoRow.
    Store storeBunkState(const QString &name, int state);
    // Whether the state was stored.
    bool setBunkState(const QString &name, int state) { return storeBunkState(name, state) == Store::Stored; }

    // As ensureBunk and storeBunkState, off the GUI thread (FbReads, over an attachment of
    // their own): the answer comes on the GUI thread, never after the context is gone. A
    // look-up asked for again before it started keeps one waiting. False, answering
    // nothing, while the database is not attached.
    bool lookUpLater(const QString &name, QObject *context, std::function<void(int state)> answer);
    bool storeLater(const QString &name, int state, QObject *context, std::function<void(Store store)> answer);

    // Run-time settings "Host" and "BunksDB" under the full name; nothing before start
    // or without a settings file.
    void loadRuntimeSettings();

private:
    void attach();
    void attachFinished(FbAttacher::Outcome &outcome);
    void closeDBBunks();
    // Up to three attempts on the handle; each failed one is logged under the operation's
    // text and `failedAttempt` runs after it. False at once while the handle is not attached.
    static bool runBunkStatement(const IBPP::Database &db, const QString &operation, bool write,
                                 const std::function<bool(IBPP::Statement &)> &attempt,
                                 const std::function<void()> &failedAttempt = {});
    static LookUp selectOn(const IBPP::Database &db, const QString &name, int &id, int &state);
    static bool insertOn(const IBPP::Database &db, const QString &name, int &id, int &state);
    static bool updateOn(const IBPP::Database &db, int id, int state, bool *rowFound);
    static int ensureOn(const IBPP::Database &db, const QString &name);
    static Store storeOn(const IBPP::Database &db, const QString &name, int state);
    static void trace(const QString &line);
    // The answer of a look-up or change off the GUI thread: whether the server answered.
    void noteAnswer(bool answered, const QString &error, const QString &operation);

    QString m_host = QStringLiteral("localhost");
    QString m_dbPath;
    QString m_dbUserName;
    QString m_dbPassword;

    ProcessController *controller = nullptr;
    IBPP::Database database;
    bool connectFault = false;
    QString lastError;
    // What the controller's box says under the title while the attach fails: the path,
    // and the engine's reason for a file refused for its rights.
    QString m_faultState;
    DbFaultEpisode m_attachFault;
    DbFaultEpisode m_silence;

    FbAttacher *m_attacher = nullptr;
    FbReads *m_reads = nullptr;
};
