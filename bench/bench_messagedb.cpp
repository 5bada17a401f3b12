// The message-database providers (over our Firebird layer, DpIBPPDB, and over Qt's SQL
// driver, DpFirebirdDB) against their floor: the same statements run by isql-fb on the
// same embedded databases.
//
//   * storing 10,000 alarm events, one transaction each;
//   * reading a month of the journal (200,000 rows) with a text filter;
//   * reading one tag's history for a week of one-second rows (604,800 rows).
//
//   build-rel/bench/bench_messagedb --benchmark_min_time=0
//
// The databases are made once and kept in WEM_BENCH_DATA (default: "messagedb-data"
// in the working folder); the first run fills them, which takes a while. The embedded
// engine gives a database to one process at a time, so the provider lets go of both
// before isql-fb runs. The isql-fb figures are whole program runs (start, attach, the
// statements, output to /dev/null); "isql-fb attach only" is that fixed cost alone.

#include "bench/benchisql.h"
#include "bench/benchmain.h"
#include "bench/benchmessagedb.h"
#include "bench/benchsupport.h"
#include "core/cp1251.h"
#include "core/wemmodal.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"
#include "providers/db/dpfirebirddb.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int alarmEvents = 10000;
constexpr int journalRows = 200000;
constexpr int journalDays = 30;
constexpr int historySeconds = 7 * 24 * 3600;
constexpr int ruleCount = 40;
constexpr int tagCount = 400;

const QDateTime journalStart(QDate(2026, 2, 1), QTime(0, 0, 0));
const QDateTime historyStart(QDate(2026, 2, 1), QTime(0, 0, 0));
// The text filter of the journal read: one plant object among the 400.
const QString journalFilter = QStringLiteral("нория 17");
const QString historyTag = QStringLiteral("Silo3.T");

QString dataFolder()
{
    return benchsupport::benchDataFolder(QStringLiteral("messagedb-data"));
}

QString messagesPath()
{
    return dataFolder() + QStringLiteral("/messages.fdb");
}

QString tagsPath()
{
    return dataFolder() + QStringLiteral("/tags.fdb");
}

QString schemaFile(const char *name)
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/") + QLatin1String(name);
}

QString stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

IBPP::Database handle(const QString &path)
{
    return IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(), QString(), QStringLiteral("WIN1251"));
}

// Fills the message database: rules, their tags, users, places and a month of events.
bool fillMessages(QString &error)
{
    IBPP::Database db = handle(messagesPath());
    if (!FbSchemaScript::createDatabase(db, {schemaFile("messages.sql")}, error))
        return false;
    try {
        db.connect();
        IBPP::Transaction tr(db);
        tr.start();
        IBPP::Statement st(db, tr);
        fillBenchRulesAndTags(st, ruleCount, tagCount);
        st.execute(QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (1, 'Иванов')"));
        st.execute(QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (1, 'Пульт')"));
        st.prepare(QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
                                  "VALUES (?, ?, ?, 'A', 255, 0, 1, 1)"));
        const qint64 span = qint64(journalDays) * 24 * 3600;
        for (int m = 1; m <= journalRows; ++m) {
            const int tag = 1 + (m * 7919) % tagCount;
            st.set(1, IBPP::Timestamp::fromQDateTime(journalStart.addSecs(span * (m - 1) / journalRows)));
            st.set(2, 1 + tag % ruleCount);
            st.set(3, tag);
            st.execute();
        }
        tr.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Fills the tag archive: one archive of ten tags, a row a second for a week.
bool fillTags(QString &error)
{
    IBPP::Database db = handle(tagsPath());
    if (!FbSchemaScript::createDatabase(db, {schemaFile("tagarchive.sql")}, error))
        return false;
    try {
        db.connect();
        {
            IBPP::Transaction tr(db);
            tr.start();
            IBPP::Statement st(db, tr);
            st.execute(QStringLiteral("CREATE TABLE ARC_SEC (REC INTEGER, DT TIMESTAMP, T1 INTEGER, T2 INTEGER, "
                                      "T3 INTEGER, T4 INTEGER, T5 INTEGER)"));
            tr.commit();
        }
        IBPP::Transaction tr(db);
        tr.start();
        IBPP::Statement st(db, tr);
        st.execute(QStringLiteral("CREATE INDEX IDX_ARC_SEC_DT ON ARC_SEC (DT)"));
        st.execute(QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (1, 'ARC_SEC')"));
        for (int t = 1; t <= 5; ++t)
            st.execute(QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES ('Silo%1.T', 1, %1)").arg(t));
        st.prepare(QStringLiteral("INSERT INTO ARC_SEC (REC, DT, T1, T2, T3, T4, T5) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int s = 0; s < historySeconds; ++s) {
            st.set(1, s);
            st.set(2, IBPP::Timestamp::fromQDateTime(historyStart.addSecs(s)));
            for (int t = 1; t <= 5; ++t)
                st.set(2 + t, (s / 60 + t * 13) % 400);
            st.execute();
        }
        tr.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool prepareDatabases(QString &error)
{
    const QString done = dataFolder() + QStringLiteral("/filled");
    if (QFile::exists(done))
        return true;
    QFile::remove(messagesPath());
    QFile::remove(tagsPath());
    std::fprintf(stderr, "filling the benchmark databases in %s ...\n", qPrintable(dataFolder()));
    if (!fillMessages(error) || !fillTags(error))
        return false;
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

// The events of the store benchmark go into a copy, so the journal stays as filled.
QString storeCopyPath()
{
    return dataFolder() + QStringLiteral("/store-copy.fdb");
}

bool freshStoreCopy()
{
    QFile::remove(storeCopyPath());
    return QFile::copy(messagesPath(), storeCopyPath());
}

// The text of the last window a provider showed (one that cannot attach a database says
// so in one); nobody is there to answer it, so it is answered at once.
QString &lastWindowText()
{
    static QString text;
    return text;
}

void answerWindows()
{
    WemModal::setAnswerer([](QDialog *dialog) {
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        lastWindowText() = texts.join(QLatin1Char(' '));
        return int(QDialog::Rejected);
    });
}

// Why the provider failed: its fault and the window it showed, on one line.
template <class Provider>
QString failure(const char *what, Provider &provider)
{
    QString why = QString::fromLatin1(what);
    for (const QString &part : {provider.faultText(), lastWindowText()}) {
        if (!part.trimmed().isEmpty())
            why += QStringLiteral(": ") + part.simplified();
    }
    lastWindowText().clear();
    return why;
}

// The provider with both databases attached; null with the reason in why.
template <class Provider>
std::unique_ptr<Provider> openProvider(const QString &messages, QString &why)
{
    auto provider = std::make_unique<Provider>();
    provider->setHost(QString());
    provider->setDbMessages(messages);
    provider->setDbTags(tagsPath());
    provider->setDbUserName(QStringLiteral("SYSDBA"));
    lastWindowText().clear();
    provider->open();
    QElapsedTimer waited;
    waited.start();
    while (!provider->isOpen() && provider->isOnline() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    if (!provider->isOpen()) {
        why = failure("cannot open the provider", *provider);
        return nullptr;
    }
    return provider;
}

// One isql-fb run of the script; the wall time in seconds, or -1 when it failed.
double runIsql(const QString &database, const QString &script)
{
    return runBenchIsql(dataFolder(), database, script);
}

// The provider's statement of one stored event.
QString insertStatement(int i)
{
    const int tag = 1 + i % tagCount;
    return QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) VALUES "
                          "('%1', %2, %3, 'A', 16777215, 255, 1, 1);")
        .arg(stamp(journalStart.addSecs(i)))
        .arg(1 + tag % ruleCount)
        .arg(tag);
}

// The journal query as the provider runs it, the filter written in as a literal.
QString journalStatement()
{
    return QStringLiteral("SELECT MESSAGES.IDM, MESSAGES.DT, MESLIST.NAME, MESTAGS.DESCR, MESSAGES.CLB, MESSAGES.CLF, "
                          "MESSAGES.DATA, MESSAGES.ACT, USERS.NAME AS USERNAME, PLACES.NAME AS PLACENAME "
                          "FROM MESSAGES "
                          "JOIN MESLIST ON MESSAGES.IDMSG = MESLIST.IDMSG "
                          "JOIN MESTAGS ON MESSAGES.IDTAG = MESTAGS.IDTAG "
                          "LEFT JOIN USERS ON MESSAGES.IDUSER = USERS.IDUSER "
                          "LEFT JOIN PLACES ON MESSAGES.IDPLACE = PLACES.ID "
                          "WHERE MESSAGES.DT >= '%1' AND MESSAGES.DT <= '%2' AND MESTAGS.DESCR CONTAINING '%3' "
                          "ORDER BY MESSAGES.DT DESC;\n")
        .arg(stamp(journalStart), stamp(journalStart.addDays(journalDays)), journalFilter);
}

QString historyStatement()
{
    return QStringLiteral("SELECT TAGLIST.IDTAG, ARCLIST.ARCNAME FROM TAGLIST LEFT JOIN ARCLIST ON "
                          "TAGLIST.IDARC = ARCLIST.IDARC WHERE TAGLIST.TAGNAME = '%1';\n"
                          "SELECT REC, DT, T3 AS V FROM ARC_SEC WHERE DT BETWEEN '%2' AND '%3';\n")
        .arg(historyTag, stamp(historyStart), stamp(historyStart.addSecs(historySeconds - 1)));
}

template <class Provider>
void BM_ProviderStoreAlarmEvents(benchmark::State &state)
{
    WemMessageRule rule;
    WemMessageTag tag;
    tag.setRule(&rule);
    WemAlarmMessage message;
    message.setMessageTag(&tag);
    message.setUserId(1);
    message.setPlaceId(1);
    message.scheme()->setTextColorCode(255);
    message.scheme()->setBackgroundColorCode(16777215);
    for (auto _ : state) {
        state.PauseTiming();
        QString why = QStringLiteral("cannot copy the database");
        std::unique_ptr<Provider> provider = freshStoreCopy() ? openProvider<Provider>(storeCopyPath(), why) : nullptr;
        if (!provider) {
            state.SkipWithError(qPrintable(why));
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < alarmEvents; ++i) {
            const int tagId = 1 + i % tagCount;
            tag.setId(tagId);
            rule.setId(1 + tagId % ruleCount);
            message.setTime(journalStart.addSecs(i));
            if (!provider->saveMessage(&message)) {
                state.SkipWithError(qPrintable(failure("saveMessage failed", *provider)));
                break;
            }
        }
        // The events are written off the GUI thread; the time counts until they are in.
        QElapsedTimer written;
        written.start();
        while (!provider->isJournalIdle() && written.elapsed() < 600000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        state.PauseTiming();
        provider.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = alarmEvents;
}

void BM_IsqlStoreAlarmEvents(benchmark::State &state)
{
    QString script;
    for (int i = 0; i < alarmEvents; ++i)
        script += insertStatement(i) + QStringLiteral("\nCOMMIT;\n");
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshStoreCopy()) {
            state.SkipWithError("cannot copy the database");
            break;
        }
        state.ResumeTiming();
        const double seconds = runIsql(storeCopyPath(), script);
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["events"] = alarmEvents;
}

template <class Provider>
void BM_ProviderJournalMonth(benchmark::State &state)
{
    QString why;
    std::unique_ptr<Provider> provider = openProvider<Provider>(messagesPath(), why);
    if (!provider) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    QList<WemJournalRecord> records;
    for (auto _ : state) {
        // DpIBPPDB answers 1 for a read journal, DpFirebirdDB 2 for rows and 1 for none.
        if (provider->fillMessagesJournal(records, QString(), journalStart, journalStart.addDays(journalDays),
                                          QString(), journalFilter, QString(), QString(), QString())
            < 1) {
            state.SkipWithError(qPrintable(failure("fillMessagesJournal failed", *provider)));
            break;
        }
    }
    state.counters["rows"] = records.size();
}

void BM_IsqlJournalMonth(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = runIsql(messagesPath(), journalStatement());
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

template <class Provider>
void BM_ProviderTagHistoryWeek(benchmark::State &state)
{
    QString why;
    std::unique_ptr<Provider> provider = openProvider<Provider>(messagesPath(), why);
    if (!provider) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    QVector<TagHistoryPoint> points;
    for (auto _ : state) {
        if (!provider->getTagHistory(historyTag, historyStart, historyStart.addSecs(historySeconds - 1), points)) {
            state.SkipWithError(qPrintable(failure("getTagHistory failed", *provider)));
            break;
        }
    }
    state.counters["points"] = points.size();
}

void BM_IsqlTagHistoryWeek(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = runIsql(tagsPath(), historyStatement());
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_IsqlAttachOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = runIsql(messagesPath(), QString());
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK_TEMPLATE(BM_ProviderStoreAlarmEvents, DpIBPPDB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_ProviderStoreAlarmEvents, DpFirebirdDB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IsqlStoreAlarmEvents)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_TEMPLATE(BM_ProviderJournalMonth, DpIBPPDB)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_TEMPLATE(BM_ProviderJournalMonth, DpFirebirdDB)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IsqlJournalMonth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_TEMPLATE(BM_ProviderTagHistoryWeek, DpIBPPDB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_TEMPLATE(BM_ProviderTagHistoryWeek, DpFirebirdDB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IsqlTagHistoryWeek)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_IsqlAttachOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    // A provider that cannot attach a database may show a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    answerWindows();
    DpIBPPDB::prepareEmbeddedEngine();
    QString error;
    if (!prepareDatabases(error)) {
        std::fprintf(stderr, "cannot make the benchmark databases: %s\n", qPrintable(error));
        return 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
