// The message journal over a large message database: the query of the window that the
// journal opens with (the last 7.5 hours) on 200,000 stored events, through the provider
// alone and through the journal window that fills its table from it.
//
//   build-rel/bench/bench_journal
//
// The database is made once and kept in WEM_BENCH_DATA (default: "journal-data" in the
// working folder); the first run fills it. The events span 30 days, one every 13
// seconds, so the window holds some 2,100 of them.

#include "bench/benchmain.h"
#include "bench/benchmessagedb.h"
#include "bench/benchsupport.h"
#include "core/wemclock.h"
#include "messages/journalwindow.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int journalRows = 200000;
constexpr int journalDays = 30;
constexpr int ruleCount = 40;
constexpr int tagCount = 400;

const QDateTime journalStart(QDate(2026, 2, 1), QTime(0, 0, 0));
const QDateTime journalEnd = journalStart.addDays(journalDays);

QString dataFolder()
{
    return benchsupport::benchDataFolder(QStringLiteral("journal-data"));
}

QString messagesPath()
{
    return dataFolder() + QStringLiteral("/journal.fdb");
}

QString tagsPath()
{
    return dataFolder() + QStringLiteral("/tags.fdb");
}

QString schemaFile(const char *name)
{
    return QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/") + QLatin1String(name);
}

IBPP::Database handle(const QString &path)
{
    return IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(), QString(), QStringLiteral("WIN1251"));
}

// Rules, their tags, users, places and a month of events: alarm events and, every
// tenth, an operator action with a text.
bool fillMessages(QString &error)
{
    IBPP::Database db = handle(messagesPath());
    if (!FbSchemaScript::createDatabase(db, {schemaFile("messages.sql")}, error))
        return false;
    IBPP::Database tags = handle(tagsPath());
    if (!FbSchemaScript::createDatabase(tags, {schemaFile("tagarchive.sql")}, error))
        return false;
    try {
        db.connect();
        IBPP::Transaction tr(db);
        tr.start();
        IBPP::Statement st(db, tr);
        fillBenchRulesAndTags(st, ruleCount, tagCount);
        st.execute(QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (1, 'Иванов')"));
        st.execute(QStringLiteral("INSERT INTO USERS (IDUSER, NAME) VALUES (2, 'Петров')"));
        st.execute(QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (1, 'Пульт')"));
        st.execute(QStringLiteral("INSERT INTO PLACES (ID, NAME) VALUES (2, 'Склад')"));
        st.prepare(QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, DATA, ACT, CLB, CLF, IDUSER, IDPLACE) "
                                  "VALUES (?, ?, ?, ?, ?, 255, 0, ?, ?)"));
        const qint64 span = qint64(journalDays) * 24 * 3600;
        for (int m = 1; m <= journalRows; ++m) {
            const int tag = 1 + (m * 7919) % tagCount;
            const bool action = m % 10 == 0;
            st.set(1, IBPP::Timestamp::fromQDateTime(journalStart.addSecs(span * m / journalRows)));
            st.set(2, 1 + tag % ruleCount);
            st.set(3, tag);
            if (action)
                st.set(4, QStringLiteral("Пуск маршрута %1").arg(m % 50));
            else
                st.setNull(4);
            st.set(5, action ? QStringLiteral("M") : QStringLiteral("A"));
            st.set(6, 1 + m % 2);
            st.set(7, 1 + m % 2);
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

bool prepareDatabase(QString &error)
{
    const QString done = dataFolder() + QStringLiteral("/filled");
    if (QFile::exists(done))
        return true;
    QFile::remove(messagesPath());
    QFile::remove(tagsPath());
    std::fprintf(stderr, "filling the benchmark database in %s ...\n", qPrintable(dataFolder()));
    if (!fillMessages(error))
        return false;
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

std::unique_ptr<DpIBPPDB> openProvider()
{
    auto provider = std::make_unique<DpIBPPDB>();
    provider->setHost(QString());
    provider->setDbMessages(messagesPath());
    provider->setDbTags(tagsPath());
    provider->setDbUserName(QStringLiteral("SYSDBA"));
    provider->open();
    QElapsedTimer waited;
    waited.start();
    while (!provider->isOpen() && provider->isOnline() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    if (!provider->isOpen())
        return nullptr;
    return provider;
}

// The provider's query of the default window at the end of the month, with no filter
// and with a text filter.
void BM_ProviderJournalDefaultWindow(benchmark::State &state)
{
    std::unique_ptr<DpIBPPDB> provider = openProvider();
    if (!provider) {
        state.SkipWithError("cannot open the provider");
        return;
    }
    const QString objectFilter = state.range(0) ? QStringLiteral("нория 17") : QString();
    QList<WemJournalRecord> records;
    for (auto _ : state) {
        if (provider->fillMessagesJournal(records, QString(), journalEnd.addSecs(-JournalWindow::automaticSeconds),
                                          journalEnd, QString(), objectFilter, QString(), QString(), QString())
            != 1) {
            state.SkipWithError("fillMessagesJournal failed");
            break;
        }
    }
    state.counters["rows"] = records.size();
}

// The journal window's whole refresh: the query and the table of its rows.
void BM_WindowFillDefaultWindow(benchmark::State &state)
{
    std::unique_ptr<DpIBPPDB> provider = openProvider();
    if (!provider) {
        state.SkipWithError("cannot open the provider");
        return;
    }
    WemClock::useTestClock(journalEnd);
    JournalWindow window(provider.get());
    for (auto _ : state)
        window.fillMessageList();
    state.counters["rows"] = window.table()->rowCount();
    WemClock::useRealClock();
}

} // namespace

BENCHMARK(BM_ProviderJournalDefaultWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WindowFillDefaultWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DpIBPPDB::prepareEmbeddedEngine();
    QString error;
    if (!prepareDatabase(error)) {
        std::fprintf(stderr, "cannot make the benchmark database: %s\n", qPrintable(error));
        return 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
