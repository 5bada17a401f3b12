/*
 * Holds a message database provider to the behaviour its callers rely on: users and rights, work
 * places, alarm and text messages, rules, journal and tag history. A case that needs a database
 * opens a Session, which owns two fresh test databases, the provider attached to them, and
 * separate attachments that seed rows and read back what was stored. The traits tell where
 * providers may differ, and the two factories make the provider with or without a connection.
 * Data-driven cases open a new session for each row, so one row cannot disturb the next.
 */
#include "tests/support/messagedbcontract.h"
#include "tests/support/wemtest.h"

#include "core/wemfunctions.h"
#include "core/wemuser.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/iwemmessagestore.h"
#include "providers/db/iwemtaghistory.h"
#include "providers/db/messagedbprovider.h"
#include "providers/db/iwemuser.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QtTest>

#include <algorithm>

namespace {

using Rows = QList<QVariantList>;

// The journal and the history take times to the second; these are local times, as the
// databases keep them.
QDateTime at(int hour, int minute, int second, int msec = 0)
{
    // The date is fixed, so times in the cases differ by time of day alone and compare exactly:
    // at(10, 0, 30) is half a minute after at(10, 0, 0).
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second, msec));
}

// Takes the list by value, so sorting leaves the caller's list in its own order.
QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Rights as plain numbers in ascending order. Sorting takes out the order in which the provider
// lists them, which the cases do not prescribe, so the result can be compared with a literal such
// as {3, 5}.
QList<int> rightsOf(IWemUser *user, int id)
{
    QList<int> rights;
    for (WemUser::Privilege right : user->getUserPrivileges(id))
        rights << int(right);
    return sorted(rights);
}

// A message whose scheme is none, as a message class other than ours may answer.
class SchemelessMessage : public WemMessage
{
public:
    // Set directly by the case that uses the message; the tag is borrowed and must outlive it.
    QDateTime time;
    WemMessageTag *tag = nullptr;
    QDateTime dateTime() const override { return time; }
    QString text() const override { return QString(); }
    int state() const override { return 1; }
    WemMessageTag *messageTag() const override { return tag; }
    MessageSchemeWem *scheme() const override { return nullptr; }
    // -1 stands for no user and, below, no place, as in the "no user, no place" rows of the saving
    // cases.
    int userId() const override { return -1; }
    int placeId() const override { return -1; }
};

// The records fillMessagesRules makes belong to the caller: this one.
struct FilledRules
{
    QList<MessageTag *> tags;
    QList<MessageRule *> rules;
    ~FilledRules()
    {
        // qDeleteAll deletes whatever the lists still point at. A case that puts records of its
        // own into them must take those out first, or they are deleted twice.
        qDeleteAll(tags);
        qDeleteAll(rules);
    }
};

// Rows of the message list the rule cases load; ids from 100000 up are text-message kinds.
struct RuleRow
{
    // Written to IDMSG, and the key by which the cases find the loaded rule again.
    int id;
    QString name;
    // Written to ALARM and expected back as the rule's flags, unchanged.
    int alarm;
    int eventType;
    int eventValue;
    // Three pairs of text (clf) and background (clb) colours: Inp is checked as state 1, Out as
    // state 2, Ack as state 3. Most rows use a different number in each place, so a swapped column
    // shows.
    int clfInp, clbInp, clfOut, clbOut, clfAck, clbAck;
    // Whether fillMessagesRules is expected to return the row.
    bool loaded;
};

// The static table is built once, so references to its rows stay valid for the whole run, and the
// data methods and the checks see the same rows under the same indexes.
const QVector<RuleRow> &ruleRows()
{
    // A rule is expected when its ALARM is above zero: 1, 5 and 63 are loaded, 0 and -1 are not.
    // Rule 3 is loaded although no tag in tagRows names it, and its reference of -1 must come
    // through as it is.
    static const QVector<RuleRow> rows = {
        {1, QStringLiteral("Авария привода"), 1, 3, 6, 255, 65535, 65280, 16777215, 16711680, 8421504, true},
        {2, QStringLiteral("Отключено"), 0, 0, 1, 1, 2, 3, 4, 5, 6, false},
        {3, QStringLiteral("Без квитирования, без тегов"), 5, 7, -1, 11, 12, 13, 14, 15, 16, true},
        {4, QStringLiteral("Отрицательный флаг"), -1, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {5, QStringLiteral("Все флаги"), 63, 6, 0x30, 21, 22, 23, 24, 25, 26, true},
        {100000, QStringLiteral("Пуск"), 0, 0, 0, 255, 65535, 0, 16777215, 0, 16777215, false},
    };
    return rows;
}

struct TagRow
{
    int id;
    // The rule the tag belongs to, written to IDMSG. Tag 16 names rule 99, which ruleRows does not
    // have.
    int ruleId;
    QString name;
    QString description;
    // A variant, so that a row can store a null place as well as the number 0.
    QVariant placeId;
    // Expected when the tag's rule is loaded and its name does not begin with "#".
    bool loaded;
};

const QVector<TagRow> &tagRows()
{
    // Tags 10, 12, 14 and 17 are expected. Tag 11 belongs to loaded rule 1 but is a "#"
    // pseudo-tag, the kind saveMessageText makes; tags 13 and 15 belong to rules that are not
    // loaded, and tag 16 to no rule at all.
    static const QVector<TagRow> rows = {
        {10, 1, QStringLiteral("N1.Sost"), QStringLiteral("Нория 1"), 2, true},
        {11, 1, QStringLiteral("#Оператор"), QStringLiteral("Оператор"), 0, false},
        {12, 1, QStringLiteral("S1'Lvl"), QStringLiteral("Силос O'Brien"), QVariant(), true},
        {13, 2, QStringLiteral("N2.Sost"), QStringLiteral("Нория 2"), 1, false},
        {14, 5, QStringLiteral("Z1.Word"), QStringLiteral("Задвижка 1"), 7, true},
        {15, 100000, QStringLiteral("#Нория 1"), QStringLiteral("Нория 1"), QVariant(), false},
        {16, 99, QStringLiteral("Orphan.Tag"), QStringLiteral("Без правила"), 1, false},
        {17, 5, QStringLiteral("Z2.Word"), QString(), 0, true},
    };
    return rows;
}

// Every field a store fills in its rules and watched tags, a sorted line each, so that two
// reads compare whole.
QStringList contractRulesLines(const QList<MessageTag *> &tags, const QList<MessageRule *> &rules)
{
    // Text lines carry no pointers, so two reads that made different objects with the same
    // contents give equal lists.
    QStringList lines;
    for (const MessageRule *candidate : rules) {
        // The lists hold base class pointers, while flags, test kind and colours are read through
        // WemMessageRule. A record of another class becomes a marker line instead of a null
        // dereference.
        const auto *rule = dynamic_cast<const WemMessageRule *>(candidate);
        if (!rule) {
            lines << QStringLiteral("a rule of another class");
            continue;
        }
        QString line = QStringLiteral("rule %1 \"%2\" flags %3 test %4 %5")
                           .arg(rule->id())
                           .arg(rule->name())
                           .arg(rule->flags())
                           .arg(rule->testKind())
                           .arg(rule->reference());
        // States 1 to 3 are came, went and acknowledged; each adds its text and background colour
        // as one "text/background" pair.
        for (int state = 1; state <= 3; ++state)
            line += QStringLiteral(" %1/%2").arg(rule->textColorCode(state)).arg(rule->backgroundColorCode(state));
        lines << line;
    }
    for (const MessageTag *tag : tags) {
        // The rule's id is printed when the tag points into the list passed beside it. A null
        // rule, or one from elsewhere, prints -1, so a wrongly linked tag makes the lines differ.
        // The const_cast is there because contains wants the list's own element type; nothing is
        // changed through it.
        const MessageRule *rule = tag->rule();
        // The arg call with two strings fills %2 and %3 in one pass, so the tag name is not
        // searched for markers when the description is put in.
        lines << QStringLiteral("tag %1 \"%2\" \"%3\" place %4 index %5 state %6 rule %7")
                     .arg(tag->id())
                     .arg(tag->tagName(), tag->description())
                     .arg(tag->placeId())
                     .arg(tag->tagIndex())
                     .arg(tag->state())
                     .arg(rule && rules.contains(const_cast<MessageRule *>(rule)) ? rule->id() : -1);
    }
    // Takes out the order of both lists, which the store is free to choose.
    lines.sort();
    return lines;
}

// The answers a read of the rules by callback got.
struct ContractRulesAnswers
{
    // Counts the answers instead of merely noting one, so that a second callback for the same
    // request is caught.
    int count = 0;
    bool read = false;
    QString error;
    QStringList lines;

    void ask(IWemMessageStore *store, QObject *context)
    {
        // The callback writes through this, so the object must outlive the request. The lists
        // arrive by reference and are turned into text before the callback returns; no pointer to
        // a record is kept.
        store->requestMessagesRules(context, [this](bool wasRead, QList<MessageTag *> &tags,
                                                    QList<MessageRule *> &rules, const QString &why) {
            ++count;
            read = wasRead;
            error = why;
            lines = contractRulesLines(tags, rules);
        });
    }
};

// The archive of the history cases: one row a minute from 00:00, two tags.
const QDateTime archiveStart(QDate(2026, 3, 1), QTime(0, 0, 0));
// Rows lie at 0, 60, 120, 180 and 240 seconds from archiveStart, so a range of 0 to 240 covers
// them all.
constexpr int archiveRows = 5;
// The two columns run in opposite directions, so reading the wrong one cannot pass: row 3 is 13 in
// column 1 and -15 in column 2.
int archivedValue(int column, int row)
{
    return column == 1 ? 10 + row : -5 * row;
}

} // namespace

// The provider on its two fresh databases, and our own attachments to them for
// preparing rows and reading what the provider stored.
class MessageDbContract::Session
{
public:
    // Nothing is connected yet. Whether the two database files could be made is asked in attach,
    // which can hand back the reason.
    Session()
        : messages({FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb"))
        , tags({FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"))
    {
    }

    ~Session()
    {
        // The provider lets go of the databases before the files go.
        provider.reset();
        // Each handle has a try of its own, so trouble with the first does not leave the second
        // connected. Nothing may be thrown out of a destructor, hence the empty catch. isNull
        // covers a handle that attach did not get round to filling.
        for (IBPP::Database *db : {&messagesDb, &tagsDb}) {
            try {
                if (!db->isNull() && db->connected())
                    db->disconnect();
            } catch (const IBPP::Exception &) {
            }
        }
    }

    // Connects our own handles to both databases. On failure whyNot gets the reason and the
    // session is to be dropped; a handle that did connect is closed by the destructor.
    bool attach(QString &whyNot)
    {
        if (!messages.isValid() || !tags.isValid()) {
            // Names the first database that failed: the messages one if it is invalid, else the
            // tags one.
            whyNot = messages.isValid() ? tags.errorText() : messages.errorText();
            return false;
        }
        try {
            messagesDb = messages.database();
            messagesDb.connect();
            tagsDb = tags.database();
            tagsDb.connect();
        } catch (const IBPP::Exception &e) {
            whyNot = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }

    // Runs one statement in a transaction of its own.
    bool exec(IBPP::Database &db, const QString &sql, const QVariantList &parameters = {})
    {
        // run wants somewhere to put rows; with fetching off, this list stays empty.
        Rows ignored;
        return run(db, sql, parameters, IBPP::AccessMode::Write, false, ignored);
    }
    bool execMessages(const QString &sql, const QVariantList &parameters = {})
    {
        return exec(messagesDb, sql, parameters);
    }
    // Reads through our own attachment, so it shows what reached the database and not what the
    // provider remembers. The wait applies when the provider is a MessageDbProvider; for another
    // class the cast gives null and the read starts at once.
    bool select(IBPP::Database &db, const QString &sql, const QVariantList &parameters, Rows &rows)
    {
        // The messages handed over are written off the GUI thread: a look at the tables
        // comes after them.
        if (const auto *journal = dynamic_cast<const MessageDbProvider *>(provider.get()))
            wemtest::waitUntil([journal] { return journal->isJournalIdle(); });
        // The transaction starts after the wait, so rows committed meanwhile are within its reach.
        return run(db, sql, parameters, IBPP::AccessMode::Read, true, rows);
    }
    bool selectMessages(const QString &sql, const QVariantList &parameters, Rows &rows)
    {
        return select(messagesDb, sql, parameters, rows);
    }
    // The single value of a one-row, one-column select; invalid on failure.
    QVariant value(const QString &sql, const QVariantList &parameters = {})
    {
        // Anything but one row with one column counts as a failure. When run left no driver text,
        // the statement and its row count become the error, for example "... : 2 rows".
        Rows rows;
        if (!selectMessages(sql, parameters, rows) || rows.size() != 1 || rows.first().size() != 1) {
            if (error.isEmpty())
                error = QStringLiteral("%1: %2 rows").arg(sql).arg(rows.size());
            return QVariant();
        }
        return rows.first().first();
    }
    int count(const QString &table)
    {
        // A table name cannot be a statement parameter, so it goes into the SQL text; callers pass
        // fixed names.
        return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // Members are destroyed in reverse order, so the two test databases declared here go last,
    // after the handles and the provider that use them.
    FbTestDb messages;
    FbTestDb tags;
    IBPP::Database messagesDb;
    IBPP::Database tagsDb;
    // Held as a plain QObject because the contract knows the provider through its interfaces
    // alone.
    std::unique_ptr<QObject> provider;
    // These three point into provider and own nothing. openSession sets them, and they dangle once
    // provider is reset.
    IWemUser *user = nullptr;
    IWemMessageStore *store = nullptr;
    IWemTagHistory *history = nullptr;
    // The last failure of our own statements.
    QString error;

private:
    // Positions count from 1, as in the SQL driver; the loop in run does the shift from the list
    // index.
    static void bind(IBPP::Statement &statement, int position, const QVariant &value)
    {
        // Tested before the type, because an invalid variant would otherwise reach the default
        // branch and be stored as an empty text instead of NULL.
        if (value.isNull()) {
            statement.setNull(position);
            return;
        }
        switch (value.userType()) {
        case QMetaType::Int:
            statement.set(position, value.toInt());
            break;
        // Integers read by column come back as qint64, so a value from one select can be bound in
        // the next, as the pseudo-tag lookup does with IDTAG.
        case QMetaType::LongLong:
            statement.set(position, value.toLongLong());
            break;
        case QMetaType::Double:
            statement.set(position, value.toDouble());
            break;
        case QMetaType::QDateTime:
            statement.set(position, IBPP::Timestamp::fromQDateTime(value.toDateTime()));
            break;
        // Text and any type not listed above are sent in their text form.
        default:
            statement.set(position, value.toString());
            break;
        }
    }

    // Maps a column to one of a few variant types, whatever its width in the table, so that cases
    // can compare whole rows with literals.
    static QVariant column(const IBPP::Statement &statement, int position)
    {
        // A database null becomes an invalid variant; the user and place checks compare with
        // QVariant() to tell null from 0.
        if (statement.isNull(position))
            return QVariant();
        switch (statement.columnType(position)) {
        case IBPP::ColumnType::String: {
            QString text;
            statement.get(position, text);
            return text;
        }
        case IBPP::ColumnType::Timestamp: {
            IBPP::Timestamp stamp;
            statement.get(position, stamp);
            return stamp.toQDateTime();
        }
        case IBPP::ColumnType::Float:
        case IBPP::ColumnType::Double: {
            double number = 0;
            statement.get(position, number);
            return number;
        }
        // Integer columns of all widths end up as qint64, which is why the expected rows are
        // written with qint64(...).
        default: {
            // A negative scale marks a fixed-point number: with scale -2 the stored integer 1250
            // means 12.50. Such a value needs a double; with scale 0, as in NUMERIC(9, 0), it
            // stays an integer.
            if (statement.columnScale(position) < 0) {
                double number = 0;
                statement.get(position, number);
                return number;
            }
            qint64 number = 0;
            statement.get(position, number);
            return number;
        }
        }
    }

    // The one place our own SQL goes through. rows is complete when the result is true; after
    // false, error holds the reason.
    bool run(IBPP::Database &db, const QString &sql, const QVariantList &parameters, IBPP::AccessMode access,
             bool fetch, Rows &rows)
    {
        // Emptied first, so rows from an earlier select do not mix with the new ones.
        rows.clear();
        try {
            IBPP::Transaction transaction(db, access);
            transaction.start();
            IBPP::Statement statement(db, transaction);
            // The statement has to be prepared before values can be bound to its question marks.
            statement.prepare(sql);
            for (int i = 0; i < parameters.size(); ++i)
                bind(statement, i + 1, parameters.at(i));
            statement.execute();
            // With fetch false the loop ends before asking for a row, since an INSERT or CREATE
            // has no rows to give.
            while (fetch && statement.fetch()) {
                QVariantList row;
                for (int c = 1; c <= statement.columns(); ++c)
                    row << column(statement, c);
                rows << row;
            }
            // Inserts become visible to the provider's own connection through this commit. An
            // exception jumps over it.
            transaction.commit();
        } catch (const IBPP::Exception &e) {
            // Puts the statement above the driver's text, so a failed SEED shows which SQL was
            // refused.
            error = QStringLiteral("%1\n%2").arg(sql, QString::fromUtf8(e.what()));
            return false;
        }
        return true;
    }
};

// Fresh databases and the provider attached to them, or the test fails with the reason.
#define OPEN_SESSION(session)                                                 \
    QString whyNoSession_;                                                    \
    const std::unique_ptr<Session> session = openSession(whyNoSession_);      \
    QVERIFY2(session, qPrintable(whyNoSession_))

// One of our own statements, failing the test with the driver's text.
#define SEED(session, call) QVERIFY2((session).call, qPrintable((session).error))

// Keeps the factories for later: connected runs in openSession, once for each session, and
// unconnected in the cases that need no database.
MessageDbContract::MessageDbContract(const Traits &traits, ConnectedFactory connected, UnconnectedFactory unconnected)
    : traits(traits)
    , connected(std::move(connected))
    , unconnected(std::move(unconnected))
{
}

MessageDbContract::~MessageDbContract() = default;

std::unique_ptr<MessageDbContract::Session> MessageDbContract::openSession(QString &whyNot)
{
    // Whatever fails below, returning null destroys the session, which closes what was opened so
    // far. Callers get either a complete session or null and a reason.
    auto session = std::make_unique<Session>();
    if (!session->attach(whyNot))
        return nullptr;
    // Our own attachments come first, so a database that cannot be opened is reported as such and
    // not as a fault of the provider.
    session->provider = connected(session->messages, session->tags, whyNot);
    if (!session->provider) {
        // A factory may fail without a word; QVERIFY2 should still have something to print.
        if (whyNot.isEmpty())
            whyNot = QStringLiteral("the provider did not attach");
        return nullptr;
    }
    // The casts work by interface id through the provider's meta-object. A provider lacking one of
    // the interfaces is turned down here, so the cases use user, store and history without
    // checking them.
    session->user = qobject_cast<IWemUser *>(session->provider.get());
    session->store = qobject_cast<IWemMessageStore *>(session->provider.get());
    session->history = qobject_cast<IWemTagHistory *>(session->provider.get());
    if (!session->user || !session->store || !session->history) {
        whyNot = QStringLiteral("the provider lacks one of IWemUser, IWemMessageStore, IWemTagHistory");
        return nullptr;
    }
    return session;
}

void MessageDbContract::initTestCase()
{
    WEM_FB_INIT_TEST_CASE();
}

// --- interfaces ---

void MessageDbContract::interfaceCastsAgree_data()
{
    // Pairs the class name of each interface with the id string under which it is declared to Qt.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("id");
    QTest::newRow("IWemUser") << "IWemUser" << "wem.dataprovider.IWemUser/1.0";
    QTest::newRow("IWemMessageStore") << "IWemMessageStore" << "wem.dataprovider.IWemMessageStore/1.0";
    QTest::newRow("IWemTagHistory") << "IWemTagHistory" << "wem.dataprovider.IWemTagHistory/1.0";
}

void MessageDbContract::interfaceCastsAgree()
{
    QFETCH(QString, className);
    QFETCH(QString, id);
    // Casting touches no database, so an unconnected provider will do.
    const std::unique_ptr<QObject> provider = unconnected();
    QVERIFY(provider);
    // qt_metacast answers to a class name as well as to an interface id, and qobject_cast uses the
    // id. Both must give the same address: an interface is a base of its own inside the object,
    // and a pointer to another base would call the wrong functions.
    void *byName = provider->qt_metacast(className.toLatin1().constData());
    void *byId = provider->qt_metacast(id.toLatin1().constData());
    QVERIFY(byName != nullptr);
    QCOMPARE(byId, byName);
}

void MessageDbContract::unconnectedAnswersFailureValues_data()
{
    // Each name selects one branch of the case below and gets a provider of its own. A name added
    // here needs a branch there.
    QTest::addColumn<QString>("operation");
    for (const char *operation :
         {"isActive", "isUserStoreActive", "tagHistoryIsActive", "getUsers", "isUserPasswordCorrect",
          "getUserPrivileges", "addUser", "remUser", "setUserPsw", "getUserId", "createUserPriveleges",
          "getAllPrivileges", "getPrivById", "setUserPriveleges", "resetUserPriveleges", "getPlaceId",
          "fillMessagesRules", "requestMessagesRules", "saveMessage", "fillMessagesJournal", "getTagHistory"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void MessageDbContract::unconnectedAnswersFailureValues()
{
    QFETCH(QString, operation);
    const std::unique_ptr<QObject> provider = unconnected();
    QVERIFY(provider);
    // The interfaces must be there even with no connection; what they answer is checked below.
    IWemUser *user = qobject_cast<IWemUser *>(provider.get());
    IWemMessageStore *store = qobject_cast<IWemMessageStore *>(provider.get());
    IWemTagHistory *history = qobject_cast<IWemTagHistory *>(provider.get());
    QVERIFY(user && store && history);

    if (operation == QLatin1String("isActive")) {
        QVERIFY(!store->isActive());
    } else if (operation == QLatin1String("isUserStoreActive")) {
        QVERIFY(!user->isUserStoreActive());
        // The login names the database of the users, and why it cannot read them.
        QCOMPARE(user->noAnswerText(), QStringLiteral("База сообщений закрыта."));
    } else if (operation == QLatin1String("tagHistoryIsActive")) {
        QVERIFY(!history->isActive());
    } else if (operation == QLatin1String("getUsers")) {
        QVERIFY(user->getUsers().isEmpty());
    } else if (operation == QLatin1String("isUserPasswordCorrect")) {
        QVERIFY(!user->isUserPasswordCorrect(1, QStringLiteral("x")));
        // An empty password is tried too, because passwordCheck shows that it can be correct for a
        // user stored without one. With no database there is no such user.
        QVERIFY(!user->isUserPasswordCorrect(1, QString()));
    } else if (operation == QLatin1String("getUserPrivileges")) {
        QVERIFY(user->getUserPrivileges(1).isEmpty());
    } else if (operation == QLatin1String("addUser")) {
        QVERIFY(!user->addUser(QStringLiteral("Иванов"), QStringLiteral("p"), QStringLiteral("i")));
    } else if (operation == QLatin1String("remUser")) {
        QVERIFY(!user->remUser(1));
    } else if (operation == QLatin1String("setUserPsw")) {
        QVERIFY(!user->setUserPsw(1, QStringLiteral("p")));
    } else if (operation == QLatin1String("getUserId")) {
        // -1 is the answer for a name that is not found, connected or not.
        QCOMPARE(user->getUserId(QStringLiteral("Иванов")), -1);
    } else if (operation == QLatin1String("createUserPriveleges")) {
        QVERIFY(!user->createUserPriveleges());
    } else if (operation == QLatin1String("getAllPrivileges")) {
        QVERIFY(user->getAllPrivileges().isEmpty());
    } else if (operation == QLatin1String("getPrivById")) {
        QVERIFY(user->getPrivById(1).isEmpty());
    } else if (operation == QLatin1String("setUserPriveleges")) {
        QVERIFY(!user->setUserPriveleges(1, {3}));
    } else if (operation == QLatin1String("resetUserPriveleges")) {
        QVERIFY(!user->resetUserPriveleges(1, {3}));
    } else if (operation == QLatin1String("getPlaceId")) {
        // A store that keeps places reports failure as -1. One that keeps none answers 0 for any
        // name, just as it does when connected.
        QCOMPARE(store->getPlaceId(QStringLiteral("Пульт"), true), traits.keepsPlaces ? -1 : 0);
    } else if (operation == QLatin1String("fillMessagesRules")) {
        // Whether the lists are emptied first is the provider's own; what they held
        // stays the caller's and is not deleted.
        WemMessageTag heldTag;
        // Both held records live on the stack, so a provider that deleted what the lists contained
        // would bring the test down here.
        WemMessageRule heldRule;
        QList<MessageTag *> tags{&heldTag};
        QList<MessageRule *> rules{&heldRule};
        QVERIFY(!store->fillMessagesRules(tags, rules));
        QVERIFY(tags.isEmpty() || tags == QList<MessageTag *>{&heldTag});
        QVERIFY(rules.isEmpty() || rules == QList<MessageRule *>{&heldRule});
    } else if (operation == QLatin1String("requestMessagesRules")) {
        // Not read, and said so once the caller has returned.
        ContractRulesAnswers got;
        // Stays alive until the answer has been waited for.
        QObject context;
        got.ask(store, &context);
        // The answer must not come from inside the call: a caller may not be ready for its
        // callback before the request returns. It comes afterwards, while waitUntil runs.
        QCOMPARE(got.count, 0);
        QVERIFY(wemtest::waitUntil([&] { return got.count > 0; }));
        QCOMPARE(got.count, 1);
        QVERIFY(!got.read);
        QVERIFY(got.lines.isEmpty());
        QVERIFY(!got.error.isEmpty());
    } else if (operation == QLatin1String("saveMessage")) {
        // The message is complete, with rule, tag and time, so the refusal can be put down to the
        // missing database. Incomplete messages have a case of their own.
        WemMessageRule rule;
        WemMessageTag tag;
        tag.setRule(&rule);
        WemAlarmMessage message;
        message.setMessageTag(&tag);
        message.setTime(at(10, 0, 0));
        QVERIFY(!store->saveMessage(&message));
    } else if (operation == QLatin1String("fillMessagesJournal")) {
        WemJournalRecord held;
        // An id that marks the held record. The list may come back empty or untouched; a record
        // with any other id would have been made up.
        held.id = 4242;
        QList<WemJournalRecord> records{held};
        store->fillMessagesJournal(records, QString(), at(0, 0, 0), at(23, 59, 59), QString(), QString(),
                                   QString(), QString(), QString());
        QVERIFY(records.isEmpty() || (records.size() == 1 && records.first().id == 4242));
    } else if (operation == QLatin1String("getTagHistory")) {
        // The point (-1, -1) marks what the caller held, in the same way.
        QVector<TagHistoryPoint> values{TagHistoryPoint(-1, -1)};
        QVERIFY(!history->getTagHistory(QStringLiteral("Silo1.T"), at(0, 0, 0), at(23, 59, 59), values));
        QVERIFY(values.isEmpty() || values == QVector<TagHistoryPoint>{TagHistoryPoint(-1, -1)});
    } else {
        // A name in the table without a branch here fails instead of passing unchecked.
        QFAIL(qPrintable(QStringLiteral("no check for %1").arg(operation)));
    }
}

void MessageDbContract::connectedReportsActive()
{
    OPEN_SESSION(session);
    QVERIFY(session->store->isActive());
    QVERIFY(session->user->isUserStoreActive());
    QVERIFY(session->history->isActive());
}

// --- users ---

void MessageDbContract::addedUserIsListed_data()
{
    // added is the answer expected from addUser; false means that nothing may be stored either.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("added");
    QTest::newRow("cyrillic") << QStringLiteral("Иванов") << QStringLiteral("Оператор смены") << true;
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien") << QStringLiteral("it's") << true;
    // Pasted into an INSERT, this name would close the statement and empty the table. Bound as a
    // parameter, it is a name like any other and must be listed letter for letter.
    QTest::newRow("looks like SQL") << QStringLiteral("x'); DELETE FROM USERS; --") << QString() << true;
    QTest::newRow("empty name refused") << QString() << QStringLiteral("nobody") << false;
}

void MessageDbContract::addedUserIsListed()
{
    QFETCH(QString, name);
    QFETCH(QString, info);
    QFETCH(bool, added);
    OPEN_SESSION(session);
    QCOMPARE(session->user->addUser(name, QStringLiteral("Secret1"), info), added);
    const QMap<QString, int> users = session->user->getUsers();
    if (!added) {
        // A refusal must leave no trace, neither in the provider's list nor in the table.
        QVERIFY(users.isEmpty());
        QCOMPARE(session->count(QStringLiteral("USERS")), 0);
        return;
    }
    // The database is fresh, so the new user is the whole list.
    QCOMPARE(users.keys(), QStringList{name});
    const int id = users.value(name);
    QCOMPARE(session->user->getUserId(name), id);
    Rows rows;
    // Looked up by the id the provider gave, through our own connection, which ties that id to the
    // stored row.
    SEED(*session, selectMessages(QStringLiteral("SELECT NAME, INFO FROM USERS WHERE IDUSER = ?"), {id}, rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toString(), name);
    // A null INFO also reads as an empty text, so the row without info holds whichever way a store
    // writes it.
    QCOMPARE(rows.first().at(1).toString(), info);
}

void MessageDbContract::unknownUserNameHasNoId()
{
    OPEN_SESSION(session);
    // One user has to exist, or a store that ignored the name would also find nothing and pass.
    QVERIFY(session->user->addUser(QStringLiteral("Петров"), QStringLiteral("p"), QString()));
    QCOMPARE(session->user->getUserId(QStringLiteral("Сидоров")), -1);
    // The same name but for its first letter: the lookup tells upper and lower case apart.
    QCOMPARE(session->user->getUserId(QStringLiteral("петров")), -1);
    QCOMPARE(session->user->getUserId(QString()), -1);
    QCOMPARE(session->user->getUserId(QStringLiteral("' OR ''='")), -1);
}

void MessageDbContract::sameNameTwiceKeepsTheLaterRow()
{
    OPEN_SESSION(session);
    QVERIFY(session->user->addUser(QStringLiteral("Оператор"), QStringLiteral("1"), QString()));
    QVERIFY(session->user->addUser(QStringLiteral("Оператор"), QStringLiteral("2"), QString()));
    // Names are not unique in the table, but they are the keys of the map, so one entry survives
    // out of two rows. It must be the row with the larger id.
    const int later = session->value(QStringLiteral("SELECT MAX(IDUSER) FROM USERS")).toInt();
    const QMap<QString, int> users = session->user->getUsers();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.value(QStringLiteral("Оператор")), later);
}

void MessageDbContract::removedUserIsGone()
{
    OPEN_SESSION(session);
    IWemUser *user = session->user;
    QVERIFY(user->addUser(QStringLiteral("Уходит"), QStringLiteral("a"), QString()));
    QVERIFY(user->addUser(QStringLiteral("Остаётся"), QStringLiteral("b"), QString()));
    // Both ids are read before the removal; afterwards the name no longer leads to the leaving
    // one.
    const int leaving = user->getUsers().value(QStringLiteral("Уходит"));
    const int staying = user->getUsers().value(QStringLiteral("Остаётся"));
    // Gives the leaving user a right, so that the check after the removal has something to find.
    QVERIFY(user->setUserPriveleges(leaving, {3}));

    QVERIFY(user->remUser(leaving));
    QCOMPARE(user->getUsers().keys(), QStringList{QStringLiteral("Остаётся")});
    QCOMPARE(user->getUsers().value(QStringLiteral("Остаётся")), staying);
    QVERIFY(!user->isUserPasswordCorrect(leaving, QStringLiteral("a")));
    // Only the user row goes; its grants are the administrator's to withdraw.
    QCOMPARE(rightsOf(user, leaving), QList<int>{3});
    // Removing what is not there is no failure.
    QVERIFY(user->remUser(leaving));
    QCOMPARE(user->getUsers().size(), 1);
}

void MessageDbContract::passwordCheck_data()
{
    // stored is the password the user is created with, given the one offered at the login.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("correct");
    QTest::newRow("same") << QStringLiteral("Secret1") << QStringLiteral("Secret1") << true;
    QTest::newRow("letter case differs") << QStringLiteral("Secret1") << QStringLiteral("secret1") << false;
    // Trailing blanks count, although SQL comparison of fixed-length text would pass over them.
    QTest::newRow("trailing blank") << QStringLiteral("Secret1") << QStringLiteral("Secret1 ") << false;
    QTest::newRow("prefix") << QStringLiteral("Secret1") << QStringLiteral("Secret") << false;
    QTest::newRow("empty given") << QStringLiteral("Secret1") << QString() << false;
    // A user stored without a password is let in with an empty one, and with nothing else, as the
    // next row shows.
    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("empty stored, text given") << QString() << QStringLiteral("x") << false;
    QTest::newRow("cyrillic") << QStringLiteral("Пароль9") << QStringLiteral("Пароль9") << true;
    QTest::newRow("cyrillic case differs") << QStringLiteral("Пароль9") << QStringLiteral("пароль9") << false;
    QTest::newRow("apostrophe") << QStringLiteral("a'b") << QStringLiteral("a'b") << true;
    QTest::newRow("SQL against the check") << QStringLiteral("Secret1") << QStringLiteral("' OR ''='") << false;
    QTest::newRow("long") << QString(60, QLatin1Char('z')) << QString(60, QLatin1Char('z')) << true;
}

void MessageDbContract::passwordCheck()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(bool, correct);
    OPEN_SESSION(session);
    // Exactly one user exists, which makes id + 1 an id that nobody has.
    QVERIFY(session->user->addUser(QStringLiteral("Иванов"), stored, QString()));
    const int id = session->user->getUsers().value(QStringLiteral("Иванов"));
    QCOMPARE(session->user->isUserPasswordCorrect(id, given), correct);
    // Nobody has the next id.
    QVERIFY(!session->user->isUserPasswordCorrect(id + 1, given));
    // In the row where both passwords are empty, this shows that an unknown user is refused even
    // though an empty password would match an empty one.
    QVERIFY(!session->user->isUserPasswordCorrect(id + 1, stored));
}

void MessageDbContract::changedPasswordReplacesTheOld()
{
    OPEN_SESSION(session);
    IWemUser *user = session->user;
    QVERIFY(user->addUser(QStringLiteral("Иванов"), QStringLiteral("Старый1"), QString()));
    // Both users start with the same password, so a change that reached more than the given id
    // would show in the second one.
    QVERIFY(user->addUser(QStringLiteral("Петров"), QStringLiteral("Старый1"), QString()));
    const int id = user->getUsers().value(QStringLiteral("Иванов"));
    const int other = user->getUsers().value(QStringLiteral("Петров"));
    QVERIFY(user->setUserPsw(id, QStringLiteral("Новый2")));
    QVERIFY(user->isUserPasswordCorrect(id, QStringLiteral("Новый2")));
    QVERIFY(!user->isUserPasswordCorrect(id, QStringLiteral("Старый1")));
    QVERIFY(user->isUserPasswordCorrect(other, QStringLiteral("Старый1")));
    QVERIFY(!user->isUserPasswordCorrect(other, QStringLiteral("Новый2")));
}

void MessageDbContract::grantAndWithdrawRights_data()
{
    // held is what remains after withdrawing from granted: {3, 5} less {3} is {5}. It is written
    // in ascending order, because rightsOf sorts.
    QTest::addColumn<QList<int>>("granted");
    QTest::addColumn<QList<int>>("withdrawn");
    QTest::addColumn<QList<int>>("held");
    QTest::newRow("grant two") << QList<int>{3, 5} << QList<int>{} << QList<int>{3, 5};
    QTest::newRow("grant none") << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("withdraw one") << QList<int>{3, 5} << QList<int>{3} << QList<int>{5};
    // Withdrawing a right the user lacks succeeds and changes nothing.
    QTest::newRow("withdraw one not held") << QList<int>{3} << QList<int>{7} << QList<int>{3};
    QTest::newRow("withdraw all, other order") << QList<int>{1, 2, 19} << QList<int>{19, 1, 2} << QList<int>{};
    QTest::newRow("every right") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}
                                 << QList<int>{20} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                                 17, 18, 19};
}

void MessageDbContract::grantAndWithdrawRights()
{
    QFETCH(QList<int>, granted);
    QFETCH(QList<int>, withdrawn);
    QFETCH(QList<int>, held);
    OPEN_SESSION(session);
    IWemUser *user = session->user;
    QVERIFY(user->addUser(QStringLiteral("Иванов"), QStringLiteral("p"), QString()));
    QVERIFY(user->addUser(QStringLiteral("Петров"), QStringLiteral("p"), QString()));
    const int id = user->getUsers().value(QStringLiteral("Иванов"));
    const int other = user->getUsers().value(QStringLiteral("Петров"));
    // The second user's rights overlap the first one's in several rows. They must stay {4, 5}
    // throughout, which catches a withdrawal that goes by the right and forgets the user.
    QVERIFY(user->setUserPriveleges(other, {4, 5}));

    QVERIFY(user->setUserPriveleges(id, granted));
    QCOMPARE(rightsOf(user, id), sorted(granted));
    QVERIFY(user->resetUserPriveleges(id, withdrawn));
    QCOMPARE(rightsOf(user, id), held);
    QCOMPARE(rightsOf(user, other), (QList<int>{4, 5}));
}

void MessageDbContract::grantingAHeldRightFails()
{
    OPEN_SESSION(session);
    IWemUser *user = session->user;
    QVERIFY(user->addUser(QStringLiteral("Иванов"), QStringLiteral("p"), QString()));
    const int id = user->getUsers().value(QStringLiteral("Иванов"));
    // Granted alone first, so that 3 is held when the next call asks for it again.
    QVERIFY(user->setUserPriveleges(id, {3}));
    // The held right comes first: neither store grants what follows it.
    QVERIFY(!user->setUserPriveleges(id, {3, 4}));
    QCOMPARE(rightsOf(user, id), QList<int>{3});
}

void MessageDbContract::createUserPrivelegesFillsTheRightsList()
{
    OPEN_SESSION(session);
    IWemUser *user = session->user;
    QVERIFY(user->createUserPriveleges());
    // The source the provider fills the table from. The place of an entry in the list decides its
    // id.
    const QStringList &list = userRightsList();
    const QMap<QString, int> all = user->getAllPrivileges();
    QCOMPARE(all.size(), list.size());
    // Rights are numbered from 1, the list from 0: right 1 is entry 0.
    for (int n = 1; n <= list.size(); ++n) {
        const QString entry = list.at(n - 1);
        const bool split = entry.contains(QLatin1Char(';'));
        // The name ends at the first semicolon and all after it is the info, later semicolons
        // included: "a;b;c" gives the name "a" and the info "b;c". An entry without one serves as
        // both.
        const QString name = split ? entry.section(QLatin1Char(';'), 0, 0) : entry;
        const QString info = split ? entry.section(QLatin1Char(';'), 1) : entry;
        QCOMPARE(user->getPrivById(n), name);
        // A name missing from the map gives 0, which no n here equals, so absence fails the
        // comparison too.
        QCOMPARE(all.value(name), n);
        QCOMPARE(session->value(QStringLiteral("SELECT INFO FROM PREVILEGS WHERE IDPREV = ?"), {n}).toString(), info);
    }
    // A second run finds every right there.
    QVERIFY(user->createUserPriveleges());
    // Were the rights inserted again, the count would go past the length of the list.
    QCOMPARE(session->count(QStringLiteral("PREVILEGS")), list.size());
    // The ids just outside the range, on either side, have no name.
    QVERIFY(user->getPrivById(list.size() + 1).isEmpty());
    QVERIFY(user->getPrivById(0).isEmpty());
}

void MessageDbContract::createUserPrivelegesKeepsExistingRows()
{
    // Stands for a database filled earlier with other names: rights 1 to 5 are there before the
    // provider runs.
    OPEN_SESSION(session);
    for (int n = 1; n <= 5; ++n)
        SEED(*session, execMessages(QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (?, ?, ?)"),
                                    {n, QStringLiteral("Старое %1").arg(n), QStringLiteral("i")}));
    QVERIFY(session->user->createUserPriveleges());
    const QStringList &list = userRightsList();
    QCOMPARE(session->count(QStringLiteral("PREVILEGS")), list.size());
    QCOMPARE(session->user->getPrivById(3), QStringLiteral("Старое 3"));
    // Right 6 is the first one missing, so it is the first to take its name from the list: entry
    // 5, up to its semicolon.
    QCOMPARE(session->user->getPrivById(6), list.at(5).section(QLatin1Char(';'), 0, 0));
    QCOMPARE(session->user->getAllPrivileges().value(QStringLiteral("Старое 5")), 5);
}

// --- work places ---

void MessageDbContract::placeIds_data()
{
    // The names are read back as typed, so quotes and SQL in them must come through unchanged.
    QTest::addColumn<QString>("name");
    QTest::newRow("cyrillic") << QStringLiteral("Пульт 1");
    QTest::newRow("apostrophe") << QStringLiteral("O'Hara");
    QTest::newRow("looks like SQL") << QStringLiteral("x'; DELETE FROM PLACES; --");
}

void MessageDbContract::placeIds()
{
    QFETCH(QString, name);
    OPEN_SESSION(session);
    IWemMessageStore *store = session->store;
    // Such a store answers 0 and writes nothing, even when asked to add the place.
    if (!traits.keepsPlaces) {
        QCOMPARE(store->getPlaceId(name, false), 0);
        QCOMPARE(store->getPlaceId(name, true), 0);
        QCOMPARE(session->count(QStringLiteral("PLACES")), 0);
        return;
    }
    // With false the call just looks: an unknown name gives -1 and leaves the table as it was.
    QCOMPARE(store->getPlaceId(name, false), -1);
    QCOMPARE(session->count(QStringLiteral("PLACES")), 0);
    // With true a missing place is added. Asking again must find that row, so the table still
    // holds one afterwards.
    const int id = store->getPlaceId(name, true);
    QVERIFY(id >= 0);
    QCOMPARE(store->getPlaceId(name, true), id);
    QCOMPARE(store->getPlaceId(name, false), id);
    QCOMPARE(session->count(QStringLiteral("PLACES")), 1);
    QCOMPARE(session->value(QStringLiteral("SELECT NAME FROM PLACES WHERE ID = ?"), {id}).toString(), name);
}

void MessageDbContract::differentPlacesHaveDifferentIds()
{
    OPEN_SESSION(session);
    const int first = session->store->getPlaceId(QStringLiteral("Пульт 1"), true);
    const int second = session->store->getPlaceId(QStringLiteral("Пульт 2"), true);
    if (!traits.keepsPlaces) {
        QCOMPARE(first, 0);
        QCOMPARE(second, 0);
        return;
    }
    QVERIFY(first >= 0);
    QVERIFY(second >= 0);
    // Both ids valid is not enough: a constant answer would also pass the two checks before this.
    QVERIFY(first != second);
    QCOMPARE(session->store->getPlaceId(QStringLiteral("Пульт 1"), false), first);
}

// --- alarm messages ---

void MessageDbContract::saveMessageStoresOneEvent_data()
{
    // The states are 1 for came, 2 for went and 3 for acknowledged; -1 as user or place means
    // there is none.
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("placeId");
    QTest::addColumn<int>("textColor");
    QTest::addColumn<int>("backColor");
    QTest::newRow("came, with user and place") << at(8, 15, 30) << 1 << 3 << 2 << 255 << 16777215;
    QTest::newRow("acknowledged") << at(8, 16, 0) << 3 << 3 << 2 << 16711680 << 65535;
    QTest::newRow("went, black on white") << at(23, 59, 59) << 2 << 3 << 2 << 0 << 16777215;
    QTest::newRow("no user, no place") << at(0, 0, 0) << 1 << -1 << -1 << 255 << 0;
    QTest::newRow("user without place") << at(12, 0, 0) << 1 << 3 << -1 << 255 << 0;
    // 08:15:30.789 is to be stored as 08:15:30.000: cut, not rounded up to 31.
    QTest::newRow("fraction of a second dropped") << at(8, 15, 30, 789) << 1 << 3 << 2 << 1 << 2;
}

void MessageDbContract::saveMessageStoresOneEvent()
{
    QFETCH(QDateTime, time);
    QFETCH(int, state);
    QFETCH(int, userId);
    QFETCH(int, placeId);
    QFETCH(int, textColor);
    QFETCH(int, backColor);
    OPEN_SESSION(session);
    // A message carries ids only. The rule, tag, user and place rows must exist under those ids,
    // or the journal read at the end has no names to show.
    SEED(*session, execMessages(QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (7, ?, 1)"),
                                {QStringLiteral("Авария")}));
    SEED(*session, execMessages(QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (11, 7, ?, ?)"),
                                {QStringLiteral("N1.Sost"), QStringLiteral("Нория 1")}));
    SEED(*session, execMessages(QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (3, ?)"), {QStringLiteral("Иванов")}));
    SEED(*session, execMessages(QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (2, ?)"), {QStringLiteral("Пульт 2")}));

    // Records made by hand, with just the ids set. The names in the journal must therefore come
    // from the seeded rows.
    WemMessageRule rule;
    rule.setId(7);
    WemMessageTag tag;
    tag.setId(11);
    tag.setRule(&rule);
    WemAlarmMessage message;
    message.setMessageTag(&tag);
    message.setTime(time);
    message.setText(QStringLiteral("Авария: Нория 1"));
    message.setState(state);
    message.setUserId(userId);
    message.setPlaceId(placeId);
    message.scheme()->setTextColorCode(textColor);
    message.scheme()->setBackgroundColorCode(backColor);
    // A true result need not mean that the row is already in the table; the select below waits for
    // the journal first.
    QVERIFY(session->store->saveMessage(&message));

    Rows rows;
    SEED(*session, selectMessages(QStringLiteral("SELECT IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE, DATA "
                                                 "FROM MESSAGES"),
                                  {}, rows));
    QCOMPARE(rows.size(), 1);
    const QVariantList row = rows.first();
    // Takes the milliseconds off the expected time: 789 ms are subtracted, and a whole second
    // stays as it is.
    const QDateTime toTheSecond = time.addMSecs(-time.time().msec());
    QCOMPARE(row.at(1).toDateTime(), toTheSecond);
    QCOMPARE(row.at(2).toInt(), 7);
    QCOMPARE(row.at(3).toInt(), 11);
    // Every alarm event is an "A" row, whatever its state; the state shows in the colours.
    QCOMPARE(row.at(4).toString(), QStringLiteral("A"));
    QCOMPARE(row.at(5).toInt(), backColor);
    QCOMPARE(row.at(6).toInt(), textColor);
    const bool keeps = traits.keepsUsersAndPlacesInMessages;
    // The number is expected when the store keeps users in its messages and the message has one;
    // otherwise the column must be null, not 0 or -1.
    QCOMPARE(row.at(7), keeps && userId >= 0 ? QVariant(qint64(userId)) : QVariant());
    QCOMPARE(row.at(8), keeps && placeId >= 0 ? QVariant(qint64(placeId)) : QVariant());
    QVERIFY(row.at(9).toString().isEmpty());

    // And the journal gives it back.
    QList<WemJournalRecord> records;
    // From and to are the same second, which finds the row because both bounds are inclusive. Had
    // the fraction been stored, the row would lie after the upper bound.
    session->store->fillMessagesJournal(records, QString(), toTheSecond, toTheSecond, QString(), QString(), QString(),
                                        QString(), QString());
    QCOMPARE(records.size(), 1);
    const WemJournalRecord &record = records.first();
    // Ties the journal record to the row just read from the table, by its IDM.
    QCOMPARE(record.id, row.at(0).toInt());
    QCOMPARE(record.dateTime, toTheSecond);
    QCOMPARE(record.ruleName, QStringLiteral("Авария"));
    QCOMPARE(record.tagDescription, QStringLiteral("Нория 1"));
    QCOMPARE(record.clb, backColor);
    QCOMPARE(record.clf, textColor);
    // The record carries each colour twice, as the stored number and as a QColor made from it; the
    // two must agree.
    QCOMPARE(record.backColor, intToColor(backColor));
    QCOMPARE(record.textColor, intToColor(textColor));
    QCOMPARE(record.act, QStringLiteral("A"));
    QVERIFY(record.data.isEmpty());
    // Without a user, or in a store that keeps none, the name is empty and the record is still
    // listed.
    QCOMPARE(record.userName, keeps && userId >= 0 ? QStringLiteral("Иванов") : QString());
    QCOMPARE(record.placeName, keeps && placeId >= 0 ? QStringLiteral("Пульт 2") : QString());
}

void MessageDbContract::saveMessageWithoutSchemeStoresBlack()
{
    OPEN_SESSION(session);
    WemMessageRule rule;
    rule.setId(7);
    WemMessageTag tag;
    tag.setId(11);
    tag.setRule(&rule);
    // A tag and a rule are there, so the missing scheme is the one unusual thing about this
    // message.
    SchemelessMessage message;
    message.time = at(9, 0, 0);
    message.tag = &tag;
    QVERIFY(session->store->saveMessage(&message));
    Rows rows;
    SEED(*session, selectMessages(QStringLiteral("SELECT CLB, CLF, IDMSG, IDTAG FROM MESSAGES"), {}, rows));
    QCOMPARE(rows.size(), 1);
    // With no scheme both colours are stored as 0, as numbers and not as nulls, and the rule and
    // tag ids are unaffected.
    QCOMPARE(rows.first(), (QVariantList{qint64(0), qint64(0), qint64(7), qint64(11)}));
}

void MessageDbContract::saveMessageRefusesIncompleteMessages_data()
{
    // The flags build the message step by step, and each row stops one step further than the one
    // before, so each refusal has a single cause.
    QTest::addColumn<bool>("withMessage");
    QTest::addColumn<bool>("withTag");
    QTest::addColumn<bool>("withRule");
    QTest::addColumn<QDateTime>("time");
    QTest::newRow("no message") << false << false << false << at(9, 0, 0);
    QTest::newRow("no tag") << true << false << false << at(9, 0, 0);
    QTest::newRow("tag without rule") << true << true << false << at(9, 0, 0);
    // A default QDateTime is invalid, so there is nothing to put into DT.
    QTest::newRow("no time") << true << true << true << QDateTime();
}

void MessageDbContract::saveMessageRefusesIncompleteMessages()
{
    QFETCH(bool, withMessage);
    QFETCH(bool, withTag);
    QFETCH(bool, withRule);
    QFETCH(QDateTime, time);
    OPEN_SESSION(session);
    WemMessageRule rule;
    rule.setId(7);
    WemMessageTag tag;
    tag.setId(11);
    if (withRule)
        tag.setRule(&rule);
    WemAlarmMessage message;
    message.setTime(time);
    if (withTag)
        message.setMessageTag(&tag);
    // The refusal must be known at the call, even from a store that writes its rows later.
    QVERIFY(!session->store->saveMessage(withMessage ? &message : nullptr));
    // This count waits for the journal, so a row written late would still be seen.
    QCOMPARE(session->count(QStringLiteral("MESSAGES")), 0);
}

// --- operator text messages ---

void MessageDbContract::saveMessageTextStoresAnOperatorMessage_data()
{
    // existingIds are the MESLIST rows present beforehand; kindId is the id that the new kind of
    // text message should get.
    QTest::addColumn<QList<int>>("existingIds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("placeId");
    QTest::addColumn<int>("kindId");
    QTest::addColumn<bool>("stored");

    const QString pump = QStringLiteral("Нория 1");
    QTest::newRow("first kind on an empty list") << QList<int>{} << QStringLiteral("Пуск машины") << pump
                                                 << QStringLiteral("ручной пуск") << 3 << 2 << 100000 << true;
    // Ids of text kinds start at 100000. Rule 99999 lies below that, so the first kind gets
    // 100000, not the next number after the largest one.
    QTest::newRow("configured rules only") << QList<int>{5, 99999} << QStringLiteral("Пуск машины") << pump
                                           << QStringLiteral("x") << 3 << 2 << 100000 << true;
    // Once there are kinds, the next id is the largest plus one, 100040 + 1, and the gap after
    // 100000 is left alone.
    QTest::newRow("after the largest kind") << QList<int>{5, 100000, 100040} << QStringLiteral("Пуск машины")
                                            << pump << QString() << 3 << 2 << 100041 << true;
    // Both texts have 200 characters and are expected back cut to 127. The object name is
    // Cyrillic, so the limit has to count characters and not UTF-8 bytes.
    QTest::newRow("long object name and data") << QList<int>{} << QStringLiteral("Стоп") << QString(200, QChar(0x0416))
                                               << QString(200, QLatin1Char('d')) << 3 << 2 << 100000 << true;
    QTest::newRow("quotes in every text") << QList<int>{} << QStringLiteral("Стоп 'А'") << QStringLiteral("O'Neil")
                                          << QStringLiteral("x'); DELETE FROM MESSAGES; --") << 3 << 2 << 100000
                                          << true;
    QTest::newRow("no user, no place") << QList<int>{} << QStringLiteral("Стоп") << pump << QStringLiteral("d") << -1
                                       << -1 << 100000 << true;
    // Without an object there is no pseudo-tag to hang the message on, so MESSAGES stays empty.
    QTest::newRow("empty object name stores nothing") << QList<int>{} << QStringLiteral("Стоп") << QString()
                                                      << QStringLiteral("d") << 3 << 2 << 100000 << false;
}

void MessageDbContract::saveMessageTextStoresAnOperatorMessage()
{
    QFETCH(QList<int>, existingIds);
    QFETCH(QString, text);
    QFETCH(QString, objectName);
    QFETCH(QString, data);
    QFETCH(int, userId);
    QFETCH(int, placeId);
    QFETCH(int, kindId);
    QFETCH(bool, stored);
    OPEN_SESSION(session);
    // The seeded names differ from the text being saved, so the store has to make a new kind. Ids
    // below 100000 get ALARM 1 like configured rules, the rest 0 like text kinds.
    for (int id : existingIds)
        SEED(*session, execMessages(QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (?, ?, ?)"),
                                    {id, QStringLiteral("Правило %1").arg(id), id < 100000 ? 1 : 0}));
    const int textColor = 255;
    const int backColor = 65535;
    // Nothing is returned to check here; the tables tell whether the message was stored.
    session->store->saveMessageText(text, textColor, backColor, objectName, data, userId, placeId);

    QCOMPARE(session->count(QStringLiteral("MESSAGES")), stored ? 1 : 0);
    if (!stored)
        return;

    // The kind: a MESLIST row that no alarm processing loads.
    Rows kinds;
    SEED(*session, selectMessages(QStringLiteral("SELECT NAME, ALARM, CLB_INP, CLF_INP, CLB_OUT, CLF_OUT, CLB_ACK, "
                                                 "CLF_ACK, EVENTTYPE, EVENTVAL FROM MESLIST WHERE IDMSG = ?"),
                                  {kindId}, kinds));
    QCOMPARE(kinds.size(), 1);
    // The message's colours go into the INP pair. The OUT and ACK pairs are always black on white:
    // text 0, background 16777215. ALARM 0 is what keeps the row out of fillMessagesRules.
    QCOMPARE(kinds.first(), (QVariantList{text, qint64(0), qint64(backColor), qint64(textColor), qint64(16777215),
                                          qint64(0), qint64(16777215), qint64(0), qint64(0), qint64(0)}));
    // One new row beside the existing ones, and no more.
    QCOMPARE(session->count(QStringLiteral("MESLIST")), existingIds.size() + 1);

    Rows rows;
    SEED(*session, selectMessages(QStringLiteral("SELECT IDMSG, IDTAG, ACT, DATA, CLB, CLF, IDUSER, IDPLACE, DT "
                                                 "FROM MESSAGES"),
                                  {}, rows));
    const QVariantList row = rows.first();
    QCOMPARE(row.at(0).toInt(), kindId);
    // "M" marks an operator's text, where alarm events carry "A".
    QCOMPARE(row.at(2).toString(), QStringLiteral("M"));
    QCOMPARE(row.at(3).toString(), data.left(127));
    QCOMPARE(row.at(4).toInt(), backColor);
    QCOMPARE(row.at(5).toInt(), textColor);
    const bool keeps = traits.keepsUsersAndPlacesInMessages;
    QCOMPARE(row.at(6), keeps && userId >= 0 ? QVariant(qint64(userId)) : QVariant());
    QCOMPARE(row.at(7), keeps && placeId >= 0 ? QVariant(qint64(placeId)) : QVariant());
    // The call takes no time, so the store sets it itself; the case can only ask that there is
    // one.
    QVERIFY(row.at(8).toDateTime().isValid());

    // The pseudo-tag of the object.
    Rows tags;
    // Follows the IDTAG found in the message, which proves that the message points at the tag made
    // for it.
    SEED(*session, selectMessages(QStringLiteral("SELECT IDMSG, TAGNAME, DESCR FROM MESTAGS WHERE IDTAG = ?"),
                                  {row.at(1)}, tags));
    QCOMPARE(tags.size(), 1);
    // The cut to 127 comes before the "#" is added: 200 characters of object name give a TAGNAME
    // of 128 and a DESCR of 127.
    QCOMPARE(tags.first(), (QVariantList{qint64(kindId), QStringLiteral("#") + objectName.left(127),
                                         objectName.left(127)}));
}

void MessageDbContract::saveMessageTextReusesKindAndPseudoTag()
{
    OPEN_SESSION(session);
    IWemMessageStore *store = session->store;
    const QString pump = QStringLiteral("Нория 1");
    // Makes the kind and the pseudo-tag that the next two calls are expected to find.
    store->saveMessageText(QStringLiteral("Пуск"), 255, 65535, pump, QStringLiteral("первый"), -1, -1);
    // The kind keeps the colours it was made with.
    store->saveMessageText(QStringLiteral("Пуск"), 1, 2, pump, QStringLiteral("второй"), -1, -1);
    // The pseudo-tag is found by the object alone, whatever the kind.
    store->saveMessageText(QStringLiteral("Стоп"), 3, 4, pump, QStringLiteral("третий"), -1, -1);

    Rows kinds;
    SEED(*session, selectMessages(QStringLiteral("SELECT IDMSG, NAME FROM MESLIST ORDER BY IDMSG"), {}, kinds));
    // Two texts were used in three calls, so there are two kinds, numbered in order of first use.
    QCOMPARE(kinds, (Rows{{qint64(100000), QStringLiteral("Пуск")}, {qint64(100001), QStringLiteral("Стоп")}}));
    Rows tags;
    SEED(*session, selectMessages(QStringLiteral("SELECT IDTAG, TAGNAME FROM MESTAGS"), {}, tags));
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.first().at(1).toString(), QStringLiteral("#") + pump);
    // Which id the tag gets is up to the store, so it is read here and expected in all three
    // messages.
    const qint64 tagId = tags.first().at(0).toLongLong();

    Rows rows;
    SEED(*session, selectMessages(QStringLiteral("SELECT IDMSG, IDTAG, DATA, CLB, CLF FROM MESSAGES ORDER BY IDM"), {},
                                  rows));
    // The second message was sent with colours 1 and 2 but is stored with the kind's 255 and
    // 65535. The third makes a kind of its own and so keeps 3 and 4. CLB, the background, comes
    // before CLF in each row.
    QCOMPARE(rows, (Rows{{qint64(100000), tagId, QStringLiteral("первый"), qint64(65535), qint64(255)},
                         {qint64(100000), tagId, QStringLiteral("второй"), qint64(65535), qint64(255)},
                         {qint64(100001), tagId, QStringLiteral("третий"), qint64(4), qint64(3)}}));
}

// --- message rules ---

void MessageDbContract::seedRules(Session &session)
{
    // SEED returns from this function alone when a statement fails, so the calling case would
    // carry on. Callers therefore ask QTest::currentTestFailed() right after the call.
    for (const RuleRow &r : ruleRows())
        SEED(session, execMessages(QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM, EVENTTYPE, EVENTVAL, "
                                                  "CLF_INP, CLB_INP, CLF_OUT, CLB_OUT, CLF_ACK, CLB_ACK) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {r.id, r.name, r.alarm, r.eventType, r.eventValue, r.clfInp, r.clbInp, r.clfOut,
                                    r.clbOut, r.clfAck, r.clbAck}));
    // Unset values go in as nulls: the places of tags 12 and 15 are invalid variants.
    for (const TagRow &t : tagRows())
        SEED(session, execMessages(QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) "
                                                  "VALUES (?, ?, ?, ?, ?)"),
                                   {t.id, t.ruleId, t.name, t.description, t.placeId}));
}

void MessageDbContract::fillMessagesRulesLoadsRules_data()
{
    QTest::addColumn<int>("row");
    // Hands over the index and not the row; the case looks the row up again in the same table. The
    // id and the expectation make up the name shown in the test log.
    for (int i = 0; i < ruleRows().size(); ++i)
        QTest::addRow("%d %s", ruleRows().at(i).id, ruleRows().at(i).loaded ? "loaded" : "not loaded") << i;
}

void MessageDbContract::fillMessagesRulesLoadsRules()
{
    QFETCH(int, row);
    const RuleRow &expected = ruleRows().at(row);
    OPEN_SESSION(session);
    seedRules(*session);
    // seedRules reports a failure to QtTest but cannot end this function.
    if (QTest::currentTestFailed())
        return;
    FilledRules filled;
    QVERIFY(session->store->fillMessagesRules(filled.tags, filled.rules));
    // Expects three rules, 1, 3 and 5. Comparing the count as well as the one row catches extra
    // rules that no row asks about.
    const int loadedCount = int(std::count_if(ruleRows().begin(), ruleRows().end(), [](const RuleRow &r) {
        return r.loaded;
    }));
    QCOMPARE(filled.rules.size(), loadedCount);

    const WemMessageRule *rule = nullptr;
    // Goes through the whole list without stopping at the first match, so that a rule loaded twice
    // is noticed.
    for (MessageRule *candidate : filled.rules) {
        if (candidate->id() == expected.id) {
            QVERIFY2(!rule, "a rule loaded twice");
            rule = dynamic_cast<WemMessageRule *>(candidate);
            QVERIFY2(rule, "the store made a rule of another class");
        }
    }
    // For a row that should not load, the rule must be missing; the field checks below are then
    // skipped.
    QCOMPARE(rule != nullptr, expected.loaded);
    if (!rule)
        return;
    QCOMPARE(rule->name(), expected.name);
    QCOMPARE(rule->flags(), expected.alarm);
    QCOMPARE(rule->testKind(), expected.eventType);
    QCOMPARE(rule->reference(), expected.eventValue);
    // Text colours come from the CLF columns, backgrounds from the CLB ones.
    QCOMPARE(rule->textColorCode(1), expected.clfInp);
    QCOMPARE(rule->backgroundColorCode(1), expected.clbInp);
    QCOMPARE(rule->textColorCode(2), expected.clfOut);
    QCOMPARE(rule->backgroundColorCode(2), expected.clbOut);
    QCOMPARE(rule->textColorCode(3), expected.clfAck);
    QCOMPARE(rule->backgroundColorCode(3), expected.clbAck);
}

void MessageDbContract::fillMessagesRulesLoadsTags_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < tagRows().size(); ++i)
        QTest::addRow("%d %s", tagRows().at(i).id, tagRows().at(i).loaded ? "loaded" : "not loaded") << i;
}

void MessageDbContract::fillMessagesRulesLoadsTags()
{
    QFETCH(int, row);
    const TagRow &expected = tagRows().at(row);
    OPEN_SESSION(session);
    seedRules(*session);
    if (QTest::currentTestFailed())
        return;
    FilledRules filled;
    QVERIFY(session->store->fillMessagesRules(filled.tags, filled.rules));
    // Expects four tags: 10, 12, 14 and 17.
    const int loadedCount = int(std::count_if(tagRows().begin(), tagRows().end(), [](const TagRow &t) {
        return t.loaded;
    }));
    QCOMPARE(filled.tags.size(), loadedCount);

    const MessageTag *tag = nullptr;
    // Looks at all tags for the same reason as the rule case: a second one with this id is a
    // failure.
    for (MessageTag *candidate : filled.tags) {
        if (candidate->id() == expected.id) {
            QVERIFY2(!tag, "a tag loaded twice");
            tag = candidate;
        }
    }
    QCOMPARE(tag != nullptr, expected.loaded);
    if (!tag)
        return;
    QVERIFY(dynamic_cast<const WemMessageTag *>(tag));
    QCOMPARE(tag->tagName(), expected.name);
    QCOMPARE(tag->description(), expected.description);
    // A freshly loaded tag has no index yet, hence -1, and no state, hence 0.
    QCOMPARE(tag->tagIndex(), -1);
    QCOMPARE(tag->state(), 0);
    // A null IDPLACE is left to the store.
    if (!expected.placeId.isNull())
        QCOMPARE(tag->placeId(), traits.readsTagPlaces ? expected.placeId.toInt() : 0);
    // The tag points at its rule among those loaded beside it.
    QVERIFY(tag->rule());
    // The right id is not enough: the next check wants the very object that is in the rules list,
    // not a copy with the same number.
    QCOMPARE(tag->rule()->id(), expected.ruleId);
    QVERIFY(filled.rules.contains(tag->rule()));
}

void MessageDbContract::fillMessagesRulesEmptiesListsWithoutDeleting()
{
    OPEN_SESSION(session);
    seedRules(*session);
    if (QTest::currentTestFailed())
        return;
    // What the lists held before is the caller's: dropped from the lists, not deleted.
    const auto heldRule = std::make_unique<WemMessageRule>();
    // The texts are read again after the load, to show that the records are still alive and
    // unchanged.
    heldRule->setName(QStringLiteral("прежнее"));
    const auto heldTag = std::make_unique<WemMessageTag>();
    heldTag->setTagName(QStringLiteral("прежний"));
    // Its destructor deletes what the lists contain, while the two held records belong to the
    // unique_ptrs above.
    FilledRules filled;
    filled.rules << heldRule.get();
    filled.tags << heldTag.get();
    // The results are kept in variables and checked later: a QVERIFY that failed here would return
    // with the held records still in the lists.
    const bool loaded = session->store->fillMessagesRules(filled.tags, filled.rules);
    const bool heldDropped = !filled.rules.contains(heldRule.get()) && !filled.tags.contains(heldTag.get());
    // Taken out by hand in case the store left them in. Otherwise both FilledRules and the
    // unique_ptr would delete the same record.
    filled.rules.removeAll(heldRule.get());
    filled.tags.removeAll(heldTag.get());
    QVERIFY(loaded);
    QVERIFY(heldDropped);
    QCOMPARE(heldRule->name(), QStringLiteral("прежнее"));
    QCOMPARE(heldTag->tagName(), QStringLiteral("прежний"));
    QVERIFY(!filled.rules.isEmpty());

    // A second load gives new records again; the first ones stay the caller's.
    FilledRules again;
    QVERIFY(session->store->fillMessagesRules(again.tags, again.rules));
    QCOMPARE(again.rules.size(), filled.rules.size());
    QCOMPARE(again.tags.size(), filled.tags.size());
    // Compares addresses: the second load must not hand out records that the first caller owns,
    // since both callers delete theirs.
    for (MessageRule *rule : again.rules)
        QVERIFY(!filled.rules.contains(rule));
}

void MessageDbContract::rulesAnsweredLaterAreThoseFillMessagesRulesReads()
{
    OPEN_SESSION(session);
    seedRules(*session);
    if (QTest::currentTestFailed())
        return;
    FilledRules filled;
    QVERIFY(session->store->fillMessagesRules(filled.tags, filled.rules));
    // The direct read sets the standard; the answer by callback must give the same lines.
    const QStringList expected = contractRulesLines(filled.tags, filled.rules);
    // Two empty reads would also be equal, so there has to be something to compare.
    QVERIFY(!filled.rules.isEmpty() && !filled.tags.isEmpty());

    ContractRulesAnswers got;
    QObject context;
    got.ask(session->store, &context);
    QVERIFY(wemtest::waitUntil([&] { return got.count > 0; }));
    // Checked before the lines, so that a failed read shows its own reason and not a long
    // difference of lists.
    QVERIFY2(got.read, qPrintable(got.error));
    QCOMPARE(got.lines, expected);
    QCOMPARE(got.count, 1);
}

// --- journal ---

void MessageDbContract::seedJournal(Session &session)
{
    // IDMSG, NAME and ALARM. The last one is a text kind, with an id from 100000 up and no alarm.
    const QVector<QVariantList> rules = {
        {1, QStringLiteral("Авария насоса"), 1},
        {2, QStringLiteral("Уровень высокий"), 1},
        {100000, QStringLiteral("Пуск"), 0},
    };
    for (const QVariantList &r : rules)
        SEED(session, execMessages(QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (?, ?, ?)"), r));
    // IDTAG, IDMSG, TAGNAME and DESCR. The journal shows the description, so that is what the
    // description filter has to search.
    const QVector<QVariantList> tags = {
        {10, 1, QStringLiteral("N1.Sost"), QStringLiteral("Нория 1")},
        {11, 2, QStringLiteral("S1.Lvl"), QStringLiteral("Силос O'Brien")},
        {12, 100000, QStringLiteral("#Оператор"), QStringLiteral("Оператор")},
    };
    for (const QVariantList &t : tags)
        SEED(session, execMessages(QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) "
                                                  "VALUES (?, ?, ?, ?)"),
                                   t));
    SEED(session, execMessages(QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (1, ?)"), {QStringLiteral("Иванов")}));
    SEED(session, execMessages(QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (2, ?)"), {QStringLiteral("Петров")}));
    SEED(session, execMessages(QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (1, ?)"), {QStringLiteral("Пульт")}));
    SEED(session, execMessages(QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (2, ?)"), {QStringLiteral("Склад")}));

    // An invalid variant, which bind turns into a database null.
    const QVariant none;
    // IDM, DT, IDMSG, IDTAG, ACT, DATA, CLB, CLF, IDUSER, IDPLACE. Rows 4 and 5 lack
    // their rule or their tag and never show.
    const QVector<QVariantList> messages = {
        {1, at(10, 0, 0), 1, 10, QStringLiteral("A"), none, 255, 0, 1, 1},
        {2, at(10, 0, 30), 2, 11, QStringLiteral("A"), none, 65280, 16777215, none, none},
        {3, at(10, 1, 0), 100000, 12, QStringLiteral("M"), QStringLiteral("Пуск машины 'Н1'"), 16777215, 0, 1, 1},
        {4, at(10, 2, 0), 99, 10, QStringLiteral("A"), none, 1, 1, 1, 1},
        {5, at(10, 3, 0), 1, 99, QStringLiteral("A"), none, 1, 1, 1, 1},
        {6, at(11, 0, 0), 1, 10, QStringLiteral("A"), none, 8421504, 16711680, 2, 2},
    };
    // A variant list matches the question marks by position, so the order of values above must
    // follow the column list here.
    for (const QVariantList &m : messages)
        SEED(session, execMessages(QStringLiteral("INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, DATA, CLB, CLF, "
                                                  "IDUSER, IDPLACE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   m));
}

void MessageDbContract::journalSelectsAndOrders_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("ruleFilter");
    QTest::addColumn<QString>("descriptionFilter");
    QTest::addColumn<QString>("dataFilter");
    QTest::addColumn<QString>("userFilter");
    QTest::addColumn<QString>("placeFilter");
    // Row ids, newest first; the second list for a store that keeps no users and places.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("idsWithoutUsersAndPlaces");

    const QDateTime dayStart = at(0, 0, 0);
    const QDateTime dayEnd = at(23, 59, 59);
    // A null string means no filter. That is not the same as a filter of blanks, which has rows of
    // its own below.
    const QString none;
    // Newest first. Rows 4 and 5 are left out even with no filter, because rule 99 and tag 99 do
    // not exist.
    const QList<int> all{6, 3, 2, 1};
    QTest::newRow("whole day") << dayStart << dayEnd << none << none << none << none << none << all << all;
    // Row 2 lies exactly on the lower bound and row 3 exactly on the upper one.
    QTest::newRow("bounds are inclusive") << at(10, 0, 30) << at(10, 1, 0) << none << none << none << none << none
                                          << QList<int>{3, 2} << QList<int>{3, 2};
    // From 10:00:01 to 10:00:59, so row 1 at 10:00:00 and row 3 at 10:01:00 both fall out by one
    // second.
    QTest::newRow("a second inside each bound") << at(10, 0, 1) << at(10, 0, 59) << none << none << none << none
                                                << none << QList<int>{2} << QList<int>{2};
    // A reversed range is no error; it simply matches nothing.
    QTest::newRow("from after to") << at(10, 1, 0) << at(10, 0, 0) << none << none << none << none << none
                                   << QList<int>{} << QList<int>{};
    // The text is given as the description filter and finds "Силос O'Brien" of row 2, with its
    // apostrophe and in another letter case.
    QTest::newRow("rule name, latin case ignored") << dayStart << dayEnd << none << QStringLiteral("o'BRIEN") << none
                                                   << none << none << QList<int>{2} << QList<int>{2};
    // Part of the name is enough: the filter finds "Авария насоса" in rows 1 and 6. Upper and
    // lower case must be matched for Cyrillic letters as well as Latin ones.
    QTest::newRow("rule name, cyrillic case ignored") << dayStart << dayEnd << QStringLiteral("АВАРИЯ") << none
                                                      << none << none << none << QList<int>{6, 1} << QList<int>{6, 1};
    // Blanks around the text are dropped before the search; taken literally, they would match no
    // rule name.
    QTest::newRow("rule filter trimmed") << dayStart << dayEnd << QStringLiteral("  Уровень ") << none << none << none
                                         << none << QList<int>{2} << QList<int>{2};
    QTest::newRow("data with apostrophes") << dayStart << dayEnd << none << none << QStringLiteral("'Н1'") << none
                                           << none << QList<int>{3} << QList<int>{3};
    // Trimmed, the filter is empty and would match any text, but a null matches nothing, so row 3,
    // the one with data, remains.
    QTest::newRow("blank data filter keeps rows with data") << dayStart << dayEnd << none << none
                                                            << QStringLiteral("   ") << none << none << QList<int>{3}
                                                            << QList<int>{3};
    QTest::newRow("filters combine") << dayStart << dayEnd << QStringLiteral("Авария") << QStringLiteral("Нория")
                                     << none << none << none << QList<int>{6, 1} << QList<int>{6, 1};
    // Filters are joined by "and": no row has both this rule and this description.
    QTest::newRow("filters exclude each other") << dayStart << dayEnd << QStringLiteral("Авария")
                                                << QStringLiteral("Силос") << none << none << none << QList<int>{}
                                                << QList<int>{};
    QTest::newRow("filter that looks like SQL") << dayStart << dayEnd << QStringLiteral("' OR ''='") << none << none
                                                << none << none << QList<int>{} << QList<int>{};
    // Rows 1 and 3 belong to this user. A store that keeps no users pays no heed to the filter and
    // gives the whole day.
    QTest::newRow("user") << dayStart << dayEnd << none << none << none << QStringLiteral("Иванов") << none
                          << QList<int>{3, 1} << all;
    QTest::newRow("place") << dayStart << dayEnd << none << none << none << none << QStringLiteral("Склад")
                           << QList<int>{6} << all;
    // The user has row 6 alone, and that row is at the other place.
    QTest::newRow("user and place exclude each other") << dayStart << dayEnd << none << none << none
                                                       << QStringLiteral("Петров") << QStringLiteral("Пульт")
                                                       << QList<int>{} << all;
    // The blank filter works as for data: row 2 has no user and drops out.
    QTest::newRow("blank user filter keeps rows with a user") << dayStart << dayEnd << none << none << none
                                                              << QStringLiteral(" ") << none << QList<int>{6, 3, 1}
                                                              << all;
}

void MessageDbContract::journalSelectsAndOrders()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, ruleFilter);
    QFETCH(QString, descriptionFilter);
    QFETCH(QString, dataFilter);
    QFETCH(QString, userFilter);
    QFETCH(QString, placeFilter);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, idsWithoutUsersAndPlaces);
    OPEN_SESSION(session);
    seedJournal(*session);
    if (QTest::currentTestFailed())
        return;
    QList<WemJournalRecord> records;
    // The second argument gets a stray text here and an empty string in the other cases; the rows
    // found must not depend on it.
    session->store->fillMessagesJournal(records, QStringLiteral("placeholder"), from, to, ruleFilter,
                                        descriptionFilter, dataFilter, userFilter, placeFilter);
    QList<int> got;
    for (const WemJournalRecord &record : records)
        got << record.id;
    // The lists are compared in order, so this checks the sorting along with the selection.
    QCOMPARE(got, traits.keepsUsersAndPlacesInMessages ? ids : idsWithoutUsersAndPlaces);
}

void MessageDbContract::journalRecordCarriesEveryField()
{
    OPEN_SESSION(session);
    seedJournal(*session);
    if (QTest::currentTestFailed())
        return;
    QList<WemJournalRecord> records;
    session->store->fillMessagesJournal(records, QString(), at(0, 0, 0), at(23, 59, 59), QString(), QString(),
                                        QString(), QString(), QString());
    // The records are rows 6, 3, 2 and 1 in that order, which the indexes below rely on.
    QCOMPARE(records.size(), 4);
    const bool keeps = traits.keepsUsersAndPlacesInMessages;

    const WemJournalRecord &text = records.at(1);
    QCOMPARE(text.id, 3);
    QCOMPARE(text.dateTime, at(10, 1, 0));
    QCOMPARE(text.ruleName, QStringLiteral("Пуск"));
    QCOMPARE(text.tagDescription, QStringLiteral("Оператор"));
    QCOMPARE(text.clb, 16777215);
    QCOMPARE(text.clf, 0);
    // White and black look the same whichever way the bytes are read; the order of the channels is
    // settled by the blue below.
    QCOMPARE(text.backColor, QColor(255, 255, 255));
    QCOMPARE(text.textColor, QColor(0, 0, 0));
    QCOMPARE(text.data, QStringLiteral("Пуск машины 'Н1'"));
    QCOMPARE(text.act, QStringLiteral("M"));
    QCOMPARE(text.userName, keeps ? QStringLiteral("Иванов") : QString());
    QCOMPARE(text.placeName, keeps ? QStringLiteral("Пульт") : QString());

    // Row 2 has null for data, user and place. They must come back as empty texts, and the row
    // must not be lost for lack of a user.
    const WemJournalRecord &noUser = records.at(2);
    QCOMPARE(noUser.id, 2);
    QCOMPARE(noUser.ruleName, QStringLiteral("Уровень высокий"));
    QCOMPARE(noUser.tagDescription, QStringLiteral("Силос O'Brien"));
    // 65280 is 0x00FF00: the middle byte is green.
    QCOMPARE(noUser.backColor, QColor(0, 255, 0));
    QCOMPARE(noUser.textColor, QColor(255, 255, 255));
    QVERIFY(noUser.data.isEmpty());
    QCOMPARE(noUser.act, QStringLiteral("A"));
    QVERIFY(noUser.userName.isEmpty());
    QVERIFY(noUser.placeName.isEmpty());

    const WemJournalRecord &newest = records.at(0);
    QCOMPARE(newest.id, 6);
    QCOMPARE(newest.dateTime, at(11, 0, 0));
    QCOMPARE(newest.backColor, QColor(128, 128, 128));
    // 16711680 is 0xFF0000 and must come out blue: red sits in the lowest byte of the stored
    // number and blue in the highest, the reverse of the usual RGB order.
    QCOMPARE(newest.textColor, QColor(0, 0, 255));
    QCOMPARE(newest.userName, keeps ? QStringLiteral("Петров") : QString());
    QCOMPARE(newest.placeName, keeps ? QStringLiteral("Склад") : QString());
}

void MessageDbContract::journalReplacesTheList()
{
    OPEN_SESSION(session);
    seedJournal(*session);
    if (QTest::currentTestFailed())
        return;
    WemJournalRecord old;
    old.id = 4242;
    // Two old records and a range with no messages: the list must end up empty, not merely
    // unextended.
    QList<WemJournalRecord> records{old, old};
    session->store->fillMessagesJournal(records, QString(), at(12, 0, 0), at(13, 0, 0), QString(), QString(),
                                        QString(), QString(), QString());
    QVERIFY(records.isEmpty());
    records = {old};
    session->store->fillMessagesJournal(records, QString(), at(0, 0, 0), at(23, 59, 59), QString(), QString(),
                                        QString(), QString(), QString());
    // Four and not five: the old record gave way to the new ones instead of staying in front of
    // them.
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.first().id, 6);
}

// --- tag history ---

void MessageDbContract::tagHistory_data()
{
    // Both bounds are given in seconds after archiveStart, where row r lies at 60 * r.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("fromSeconds");
    QTest::addColumn<int>("toSeconds");
    // Archive row numbers whose points come back; -1: the tag's column.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("column");
    // 1 true, 0 false, -1 left to the provider.
    QTest::addColumn<int>("answer");

    const QString silo1 = QStringLiteral("Silo1.T");
    QTest::newRow("whole archive") << silo1 << 0 << 240 << QList<int>{0, 1, 2, 3, 4} << 1 << 1;
    // 60 and 180 are the times of rows 1 and 3, and both belong to the result.
    QTest::newRow("bounds are inclusive") << silo1 << 60 << 180 << QList<int>{1, 2, 3} << 1 << 1;
    // 61 to 179 leaves just row 2, at 120 seconds.
    QTest::newRow("a second inside each bound") << silo1 << 61 << 179 << QList<int>{2} << 1 << 1;
    // No points between two rows is still a successful answer for a tag that exists.
    QTest::newRow("between two rows") << silo1 << 61 << 119 << QList<int>{} << 1 << 1;
    QTest::newRow("from after to") << silo1 << 180 << 60 << QList<int>{} << 1 << 1;
    QTest::newRow("second tag of the archive") << QStringLiteral("Silo2.T") << 0 << 240 << QList<int>{0, 1, 2, 3, 4}
                                               << 2 << 1;
    // Column 0 is a filler: no rows are expected, so it is not used. A provider may call an
    // unknown tag a failure or an empty history.
    QTest::newRow("unknown tag") << QStringLiteral("Silo9.T") << 0 << 240 << QList<int>{} << 0 << -1;
    // Tag names are told apart by letter case, so this one counts as unknown.
    QTest::newRow("name in other case") << QStringLiteral("silo1.t") << 0 << 240 << QList<int>{} << 0 << -1;
    QTest::newRow("name that looks like SQL") << QStringLiteral("x' OR '1'='1") << 0 << 240 << QList<int>{} << 0
                                              << -1;
    // Its TAGLIST row names an archive that ARCLIST lacks: there is no table to read.
    QTest::newRow("tag without an archive") << QStringLiteral("Ghost.T") << 0 << 240 << QList<int>{} << 0 << 0;
}

void MessageDbContract::tagHistory()
{
    QFETCH(QString, tag);
    QFETCH(int, fromSeconds);
    QFETCH(int, toSeconds);
    QFETCH(QList<int>, rows);
    QFETCH(int, column);
    QFETCH(int, answer);
    OPEN_SESSION(session);
    IBPP::Database &db = session->tagsDb;
    // One table holds all tags of an archive, a column each. T2 has another type than T1, so
    // integer and fixed-point columns are both read.
    SEED(*session, exec(db, QStringLiteral("CREATE TABLE ARC_MIN (REC INTEGER, DT TIMESTAMP, T1 INTEGER, "
                                           "T2 NUMERIC(9, 0))")));
    // ARCLIST leads from an archive's number to its table; TAGLIST leads from a tag's name to the
    // archive and, by IDTAG, to the column: 2 means T2.
    SEED(*session, exec(db, QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (1, 'ARC_MIN')")));
    SEED(*session, exec(db, QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES (?, 1, 1)"),
                        {QStringLiteral("Silo1.T")}));
    SEED(*session, exec(db, QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES (?, 1, 2)"),
                        {QStringLiteral("Silo2.T")}));
    // Archive 9 has no row in ARCLIST, so the way to a table breaks off there.
    SEED(*session, exec(db, QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES (?, 9, 1)"),
                        {QStringLiteral("Ghost.T")}));
    // Row 2, for example, is stored at 120 seconds with T1 = 12 and T2 = -10.
    for (int r = 0; r < archiveRows; ++r)
        SEED(*session, exec(db, QStringLiteral("INSERT INTO ARC_MIN (REC, DT, T1, T2) VALUES (?, ?, ?, ?)"),
                            {r, archiveStart.addSecs(60 * r), archivedValue(1, r), archivedValue(2, r)}));

    // What the list held before goes.
    QVector<TagHistoryPoint> values{TagHistoryPoint(-1, -1)};
    // The answer is kept apart from the values, because some rows leave it open while the values
    // are checked for all of them.
    const bool answered = session->history->getTagHistory(tag, archiveStart.addSecs(fromSeconds),
                                                          archiveStart.addSecs(toSeconds), values);
    // An answer of -1 skips this check, since both true and false are accepted there.
    if (answer >= 0)
        QCOMPARE(answered, answer == 1);
    // x is the time in whole seconds since the epoch and y the value, both as double. For row 2 of
    // the first tag that is archiveStart plus 120 seconds, and 12.
    QVector<TagHistoryPoint> expected;
    for (int r : rows)
        expected << TagHistoryPoint(double(archiveStart.addSecs(60 * r).toSecsSinceEpoch()),
                                    double(archivedValue(column, r)));
    // The archive is read in the server's order.
    std::sort(values.begin(), values.end(), [](const TagHistoryPoint &a, const TagHistoryPoint &b) {
        // The times differ from row to row, so ordering by x alone leaves no ties.
        return a.x() < b.x();
    });
    // Where no rows are expected, this also demands that the held point (-1, -1) is gone, even
    // when the provider answered false.
    QCOMPARE(values, expected);
}
