#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QTcpServer;
class QTcpSocket;

// The server's side of the TnSvr text protocol, for tests and for trying a station without
// a plant: a table of integer tags (some of them flag tags), filtered per connection with
// the station's wildcard list, paged names, values and properties with their CRC, the
// check text, changed values per connection, writes (WNM) and flag states (SETFLAG), and
// the "RELOAD" message. Faults can be injected: close after N answers, corrupt CRCs, late
// answers, lines split into pieces, and any answer replaced by a raw line.
//
// Lives in the thread that created it and needs that thread's event loop. Delays run on
// WemClock, so that a test moves them on with the test clock.
class TnSvrSimServer : public QObject
{
    Q_OBJECT
public:
    struct Tag
    {
        QString name;
        int value = 0;
        bool flag = false;
    };
    struct Write
    {
        QString name;
        int value = 0;
    };
    struct FlagReport
    {
        QString name;
        int state = 0;
    };

    explicit TnSvrSimServer(QObject *parent = nullptr);
    ~TnSvrSimServer() override;

    // On 127.0.0.1; port 0 takes any free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const { return m_error; }

    // Table file: one tag a line, "<name> <type> <value>" separated by blanks or tabs;
    // type "int" or "flag"; the value decimal (may be negative) or hexadecimal after "0x".
    // Empty lines and lines starting with "#" are skipped. UTF-8. Names hold no blanks.
    static bool parseTable(const QString &text, QVector<Tag> *tags, QString *error);
    bool loadTable(const QString &path);
    static QString tableFormatHelp();

    // --- the plant
    void setTags(const QVector<Tag> &tags);
    void addTag(const QString &name, int value, bool flag = false);
    QVector<Tag> tags() const { return m_tags; }
    // False for no such tag.
    bool setValue(const QString &name, int value);
    int value(const QString &name) const;

    // --- what the stations did
    QList<Write> writes() const { return m_writes; }
    QList<FlagReport> flagReports() const { return m_flagReports; }
    // Every command line received, in order, without CR LF.
    QStringList commands() const { return m_commands; }
    int commandCount(const QString &prefix) const;
    void clearLog();
    int connectionCount() const { return m_connections; }
    int clientCount() const { return m_sessions.size(); }

    // --- behaviour
    void setGreeting(bool on) { m_greeting = on; }
    // Names, values and properties per page.
    void setPageSize(int size) { m_pageSize = qMax(1, size); }
    // The next GETMSG answers "RELOAD" (once).
    void raiseReload() { m_reload = true; }
    // What GETMSG answers otherwise.
    void setMessageText(const QString &text) { m_messageText = text; }
    // The check text answer 118 gives; empty: the true one.
    void setCheckTextOverride(const QString &text) { m_checkOverride = text; }
    // Closes every connection once it has given this many more answers; -1: never.
    void setCloseAfterAnswers(int answers) { m_closeAfter = answers; }
    // The next this many protected answers carry a wrong CRC.
    void setCorruptCrc(int answers) { m_corruptCrc = answers; }
    // Answers go out this late (WemClock ms); 0: at once. Only answers to the commands
    // starting with the prefix, when one is given.
    void setAnswerDelay(int ms, const QString &commandPrefix = QString());
    // Each line goes out in pieces of this many bytes, each written on its own pass of
    // the event loop; 0: whole.
    void setSplitBytes(int bytes) { m_splitBytes = qMax(0, bytes); }
    // The answers to the next `times` commands that start with the prefix are replaced by
    // the raw bytes, sent as they stand; times -1: for good.
    void replaceAnswer(const QString &commandPrefix, const QByteArray &raw, int times = 1);
    void clearReplacements()
    {
        m_replacements.clear();
        m_swallowed.clear();
    }
    // The next `times` commands that start with the prefix are lost on their way: logged
    // as received, neither carried out nor answered; times -1: for good.
    void swallow(const QString &commandPrefix, int times = 1);
    // That many tags change value whenever a station freezes its values (FIXALL), which it
    // does once a cycle: each goes up by one, rotating through the table. 0: none.
    void setChangesPerCycle(int count) { m_changesPerCycle = qMax(0, count); }
    // Writes (WNM) are refused ("109 ERR") while on.
    void setRefuseWrites(bool on) { m_refuseWrites = on; }
    // Closes every connection now.
    void dropClients();

    // A protected answer line as the server sends it: data, marker, CRC, CR LF.
    static QByteArray protectedLine(int code, const QString &data, bool lastPage, bool goodCrc = true);
    static QString hex(qint64 value);
    static QString crcHex(const QString &text);

signals:
    void commandReceived(const QString &line);

private:
    struct Session
    {
        QTcpSocket *socket = nullptr;
        QByteArray input;
        QString filter = QStringLiteral("*");
        QVector<int> list;     // indexes into m_tags, the station's list
        QVector<int> fixed;    // values frozen by FIXALL, one per list entry
        QVector<int> changed;  // list entries whose value changed from one FIXALL to the next
        bool fixedOnce = false;
        int answers = 0;
    };

    struct Replacement
    {
        QString prefix;
        QByteArray raw;
        int times = 1;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void handle(Session &s, const QString &line);
    void answer(Session &s, int code, const QString &text);
    void answerProtected(Session &s, int code, const QString &data, bool lastPage);
    void send(Session &s, const QByteArray &bytes, const QString &command);
    void writeNow(QPointer<QTcpSocket> socket, const QByteArray &bytes);
    // The first entry whose prefix starts the command: its bytes, and one use less.
    static bool takeMatch(QList<Replacement> &list, const QString &command, QByteArray *raw);
    void writePieces(QPointer<QTcpSocket> socket, QByteArray bytes, bool closeAfter);

    QString namesPage(const Session &s, int start, bool *last) const;
    QString valuesPage(Session &s, int start, int kind, bool *last);
    QString checkText(Session &s);
    void fix(Session &s);
    void changeSome();

    QTcpServer *m_server;
    QString m_error;
    QVector<Tag> m_tags;
    QHash<QTcpSocket *, Session> m_sessions;
    QList<Write> m_writes;
    QList<FlagReport> m_flagReports;
    QStringList m_commands;
    QList<Replacement> m_replacements;
    QList<Replacement> m_swallowed;
    QString m_currentCommand;
    int m_connections = 0;

    bool m_greeting = true;
    int m_pageSize = 100;
    bool m_reload = false;
    QString m_messageText = QStringLiteral("NOMSG");
    QString m_checkOverride;
    int m_closeAfter = -1;
    int m_corruptCrc = 0;
    int m_delayMs = 0;
    QString m_delayPrefix;
    int m_splitBytes = 0;
    bool m_refuseWrites = false;
    int m_changesPerCycle = 0;
    int m_changeCursor = 0; // the tag changed next
};
