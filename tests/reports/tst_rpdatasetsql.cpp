// Report databases, SQL data sets and SQL choice lists against a real Firebird database
// made from a schema of ours: the cursor, the column conversion, the connection by name
// or of its own, the failures and their texts. Runs embedded and as
// reports/rpdatasetsql@server.

#include "tests/support/clockdrive.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/forkedstep.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"
#include "reports/engine/report.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpprmdate.h"
#include "reports/engine/rpprmsqlcombobox.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/reportfakes.h"

#include <QDateTime>
#include <QScopeGuard>

#include <vector>

namespace {

QString rowsSchema()
{
    return QStringLiteral(WEM_TEST_DATA_DIR "/reportrows.sql");
}

RpDbIBPP *reportDb(const FbTestDb &fixture, const QString &name = QStringLiteral("Db"))
{
    auto *db = new RpDbIBPP;
    db->setObjectName(name);
    db->setHostName(fixture.host());
    db->setDatabaseName(fixture.path());
    db->setUserName(fixture.user());
    db->setPassword(fixture.password());
    return db;
}

RpDataSetSql *sqlSet(const QString &dbName, const QString &query, const QString &name = QStringLiteral("S"))
{
    auto *set = new RpDataSetSql;
    set->setObjectName(name);
    set->setDatabaseName(dbName);
    set->setQuery(query.split(QLatin1Char('\n')));
    return set;
}

RpPrmSqlComboBox *grainList(const QString &query = QStringLiteral("SELECT CODE, TITLE FROM GRAINS ORDER BY TONS"))
{
    auto *list = new RpPrmSqlComboBox;
    list->setObjectName(QStringLiteral("Grain"));
    list->setDbName(QStringLiteral("Db"));
    list->setQuery({query});
    return list;
}

// The listing over the data set "S", its rows' codes and tons summed.
Report *grainListing()
{
    reportbuild::Listing spec;
    spec.dataSet = QStringLiteral("S");
    spec.rowText = QStringLiteral("[S.CODE] [S.TONS]");
    spec.sumField = QStringLiteral("TONS");
    return reportbuild::listing(spec);
}

// The answer of a screen's preparation or run.
struct OffThreadAnswer
{
    int count = 0;
    bool ok = false;
    QString error;

    std::function<void(bool)> done()
    {
        return [this](bool answer) {
            ++count;
            ok = answer;
        };
    }
    // The same for an answer that brings its error's text.
    std::function<void(bool, const QString &)> doneWithError()
    {
        return [this](bool answer, const QString &text) {
            ++count;
            ok = answer;
            error = text;
        };
    }
};

} // namespace

class TestRpDataSetSql : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FbTestDb> fixture;
    Report *report = nullptr;

    RpDataStorage *storage() { return report->dataStorage(); }

    // A report with the fixture's database under the name "Db", prepared.
    void makeReport(const QList<RpParameter *> &parameters = {})
    {
        report = new Report;
        report->addChild(reportDb(*fixture));
        for (RpParameter *parameter : parameters)
            report->addChild(parameter);
        QString error;
        QList<RpParameter *> list;
        for (int i = 0; i < report->parameterCount(); ++i)
            list << report->parameter(i);
        QVERIFY2(storage()->prepare(list, &error), qPrintable(error));
    }

    // The grain listing over the report database at the host given, with the grain list
    // and "S" reading the query; the grain list returned.
    RpPrmSqlComboBox *grainListingAt(const QString &host, const QString &query)
    {
        report = grainListing();
        RpDbIBPP *db = reportDb(*fixture);
        db->setHostName(host);
        report->addChild(db);
        RpPrmSqlComboBox *grains = grainList();
        report->addChild(grains);
        report->addChild(sqlSet(QStringLiteral("Db"), query));
        return grains;
    }

    // A relay to the test's server that can fall silent or slow, the grain listing over it
    // (grainListingAt) prepared through it, and its list; failure says what failed, empty
    // when nothing did.
    struct Relayed
    {
        std::unique_ptr<StallingProxy> proxy;
        RpPrmSqlComboBox *grains = nullptr;
        QString failure;
    };
    Relayed prepareThroughRelay(const QString &query)
    {
        Relayed relayed;
        relayed.proxy = std::make_unique<StallingProxy>(quint16(fixture->host().section(QLatin1Char('/'), 1).toUInt()));
        if (!relayed.proxy->isListening()) {
            relayed.failure = QStringLiteral("the relay does not listen");
            return relayed;
        }
        relayed.grains = grainListingAt(relayed.proxy->firebirdHost(), query);
        OffThreadAnswer prepared;
        report->prepareOffThread(report, prepared.done());
        if (!wemtest::waitUntil([&] { return prepared.count > 0; }))
            relayed.failure = QStringLiteral("the preparation did not answer");
        else if (!prepared.ok)
            relayed.failure = report->errorString();
        return relayed;
    }

    // Reads the grain list again, or the rows of a run, off the thread.
    void readOffThread(bool list, RpPrmSqlComboBox *grains, OffThreadAnswer &answer)
    {
        answer = OffThreadAnswer();
        if (list)
            grains->prepareOffThread(storage(), report, answer.doneWithError());
        else
            report->generateOffThread(report, answer.done());
    }

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void init()
    {
        fixture = std::make_unique<FbTestDb>(QStringList{rowsSchema()});
        QVERIFY2(fixture->isValid(), qPrintable(fixture->errorText()));
    }

    void cleanup()
    {
        delete report;
        report = nullptr;
        fixture.reset();
    }

    void columnsConvert_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QDate day(2024, 3, 5);
        const QTime moment(13, 45, 7);
        QTest::newRow("smallint") << 1 << "V_SMALL" << QVariant(-7);
        QTest::newRow("integer") << 1 << "V_INT" << QVariant(123456);
        QTest::newRow("bigint") << 1 << "V_BIG" << QVariant(qlonglong(9000000000LL));
        QTest::newRow("float") << 1 << "V_FLOAT" << QVariant(1.5f);
        QTest::newRow("double") << 1 << "V_DOUBLE" << QVariant(2.25);
        QTest::newRow("numeric keeps its fraction") << 1 << "V_NUM" << QVariant(12.34);
        QTest::newRow("date") << 1 << "V_DATE" << QVariant(day);
        QTest::newRow("time without milliseconds") << 1 << "V_TIME" << QVariant(moment);
        QTest::newRow("timestamp without milliseconds") << 1 << "V_STAMP" << QVariant(QDateTime(day, moment));
        QTest::newRow("char padded") << 1 << "V_CHAR" << QVariant(QStringLiteral("abc   "));
        QTest::newRow("varchar") << 1 << "V_TEXT" << QVariant(QStringLiteral("Wheat"));
        QTest::newRow("blob is no value") << 1 << "V_BLOB" << QVariant();
        QTest::newRow("boolean is no value") << 1 << "V_BOOL" << QVariant();
        QTest::newRow("alias, any case") << 1 << "v_int" << QVariant(123456);
        QTest::newRow("null integer") << 2 << "V_INT" << QVariant(0);
        QTest::newRow("null date") << 2 << "V_DATE" << QVariant(0);
        QTest::newRow("null text") << 2 << "V_TEXT" << QVariant(0);
        QTest::newRow("null blob") << 2 << "V_BLOB" << QVariant(0);
        QTest::newRow("cyrillic char") << 3 << "V_CHAR" << QVariant(QStringLiteral("Рожь  "));
        QTest::newRow("cyrillic varchar") << 3 << "V_TEXT" << QVariant(QStringLiteral("Пшеница «Ёлка» '3'"));
    }

    void columnsConvert()
    {
        QFETCH(int, id);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        makeReport();
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT * FROM KINDS WHERE ID = %1").arg(id));
        report->addChild(set);
        QString error;
        set->first(storage(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!set->eof(error));
        const QVariant value = set->value(field, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
    }

    void cursorWalksTheRowsReadWhole()
    {
        makeReport();
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT CODE\nFROM GRAINS\nORDER BY TONS"));
        report->addChild(set);
        QString error;
        QStringList codes;
        set->first(storage(), error);
        // The rows are read whole: the walk needs the database no more.
        RpDbIBPP *db = storage()->database(QStringLiteral("Db"));
        QVERIFY(db->disconnectDb(error));
        while (!set->eof(error)) {
            codes << set->value(QStringLiteral("CODE"), error).toString();
            QVERIFY(set->next(error));
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(codes, (QStringList{"W", "R", "O", "X"}));
        QVERIFY(!set->next(error));
        // first starts again from the source.
        QVERIFY2(db->connectDb(error), qPrintable(error));
        set->first(storage(), error);
        QCOMPARE(set->value(QStringLiteral("CODE"), error).toString(), QStringLiteral("W"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A run that ended keeps none of its rows.
        set->close();
        set->value(QStringLiteral("CODE"), error);
        QVERIFY2(error.contains(QStringLiteral("Нет результата запроса.")), qPrintable(error));
    }

    void emptyResultIsAtItsEnd()
    {
        makeReport();
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT * FROM GRAINS WHERE TONS < 0"));
        report->addChild(set);
        QString error;
        set->first(storage(), error);
        QVERIFY(error.isEmpty());
        QVERIFY(set->eof(error));
        QVERIFY(!set->next(error));
    }

    void parameterValuesStayData()
    {
        auto *date = new RpPrmDate;
        date->setObjectName(QStringLiteral("D"));
        auto *text = new FakeParameter(QStringLiteral("T"), QStringLiteral("Рожь' OR '1'='1"));
        makeReport({date, text});
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT COUNT(*) AS N FROM GRAINS WHERE TITLE = '[T]'"));
        report->addChild(set);
        QString error;
        set->first(storage(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(set->value(QStringLiteral("N"), error), QVariant(qlonglong(0)));

        text->setValue(QStringLiteral("Рожь"));
        set->first(storage(), error);
        QCOMPARE(set->value(QStringLiteral("N"), error), QVariant(qlonglong(2)));

        date->setDate(QDate(2024, 3, 5));
        RpDataSetSql *byDate = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT ID FROM KINDS WHERE V_DATE = '[D]'"),
                                      QStringLiteral("ByDate"));
        report->addChild(byDate);
        byDate->first(storage(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(byDate->value(QStringLiteral("ID"), error), QVariant(1));
    }

    void ownConnectionTakesTheStationLogin()
    {
        QVERIFY(FbTestDb::writeStationLogin());
        makeReport();
        // Its name matches no report database: the four properties are its own connection.
        RpDataSetSql *set = sqlSet(fixture->path(), QStringLiteral("SELECT TITLE FROM GRAINS WHERE CODE = 'O'"));
        set->setHostName(fixture->host());
        report->addChild(set);
        QString error;
        set->first(storage(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(set->value(QStringLiteral("TITLE"), error).toString(), QStringLiteral("Овёс"));

        // A report database of that name wins over the own properties.
        RpDataSetSql *named = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT COUNT(*) AS N FROM GRAINS"),
                                     QStringLiteral("Named"));
        named->setHostName(QStringLiteral("127.0.0.1/1"));
        report->addChild(named);
        named->first(storage(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(named->value(QStringLiteral("N"), error), QVariant(qlonglong(4)));
    }

    void failuresEndAsTexts_data()
    {
        QTest::addColumn<QString>("dbName");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::newRow("sql error") << "Db" << "SELECT NOPE FROM GRAINS" << "" << "%1\nОшибка выполнения запроса.\n ";
        QTest::newRow("unknown column") << "Db" << "SELECT CODE FROM GRAINS" << "TITLE"
                                        << "%1\nОшибка выполнения запроса.\n ";
        QTest::newRow("own connection fails") << "/nonexistent/base.fdb" << "SELECT 1 FROM RDB$DATABASE" << ""
                                              << "/nonexistent/base.fdb\n";
    }

    void failuresEndAsTexts()
    {
        QFETCH(QString, dbName);
        QFETCH(QString, query);
        QFETCH(QString, field);
        QFETCH(QString, start);
        makeReport();
        RpDataSetSql *set = sqlSet(dbName, query);
        report->addChild(set);
        QString error;
        set->first(storage(), error);
        if (!field.isEmpty()) {
            QVERIFY(error.isEmpty());
            QCOMPARE(set->value(field, error), QVariant());
        }
        QVERIFY2(error.startsWith(start.arg(dbName)), qPrintable(error));
        QVERIFY(error.size() > start.arg(dbName).size());
        QVERIFY(set->eof(error));
    }

    // A field the query lacks fails the run at its first row, and the error names it,
    // wherever it stands in the row.
    void missingFieldFailsTheRunNamingIt_data()
    {
        QTest::addColumn<QString>("rowText");
        QTest::newRow("missing field last") << "[S.CODE] [S.NOPE]";
        QTest::newRow("missing field first") << "[S.NOPE] [S.CODE]";
    }
    void missingFieldFailsTheRunNamingIt()
    {
        QFETCH(QString, rowText);
        reportbuild::Listing spec;
        spec.dataSet = QStringLiteral("S");
        spec.rowText = rowText;
        spec.sumField = QStringLiteral("TONS");
        report = reportbuild::listing(spec);
        report->addChild(reportDb(*fixture));
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT CODE, TONS FROM GRAINS ORDER BY TONS"));
        report->addChild(set);
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY(!report->generate());
        const QString error = report->errorString();
        QVERIFY2(error.contains(QStringLiteral("\"S.NOPE\"")), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("S.CODE")), qPrintable(error));
    }

    void runStoppedEarlyRunsAgainWhole()
    {
        // A row a page (a band of 20 cm, two of which a page's 29.7 cm never hold) and a
        // limit of two pages: the four rows are read, and the run stops on the third page,
        // its cursor in the middle of the rows.
        reportbuild::Listing spec;
        spec.dataSet = QStringLiteral("S");
        spec.rowText = QStringLiteral("[S.CODE]");
        spec.sumField = QStringLiteral("TONS");
        spec.rowHeight = 20.0;
        report = reportbuild::listing(spec);
        report->setObjectName(QStringLiteral("Зерно"));
        report->addChild(reportDb(*fixture));
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT CODE, TONS FROM GRAINS ORDER BY TONS"));
        report->addChild(set);
        report->setMaxPageCount(2);
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY(!report->generate());
        QCOMPARE(report->errorString(), QStringLiteral("Ограничение количества страниц 2..."));

        // A limit of one page: four rows are more than one page could ever print, and the
        // read stops there, naming the report and the data set.
        report->setMaxPageCount(1);
        QVERIFY(!report->generate());
        const QString refusal = report->errorString();
        QVERIFY2(refusal.startsWith(QStringLiteral("Отчёт \"Зерно\" не сформирован: в наборе данных \"S\" больше ")),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("maxPageCount")), qPrintable(refusal));
        QCOMPARE(report->pageCount(), 0);

        report->setMaxPageCount(10);
        QVERIFY2(report->generate(), qPrintable(report->errorString()));
        QCOMPARE(report->pageCount(), 4);
        QCOMPARE(reportbuild::pageTexts(report->page(3)).last(), QStringLiteral("Итого: 100"));
    }

    void unconnectedReportDatabaseIsRefused()
    {
        report = new Report;
        RpDbIBPP *db = reportDb(*fixture);
        report->addChild(db);
        RpDataSetSql *set = sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        report->addChild(set);
        QString error;
        set->first(storage(), error);
        QCOMPARE(error, QStringLiteral("Ошибка подключения к базе данных.\nDb"));
        QVERIFY(set->eof(error));
    }

    void databaseConnectsAnew()
    {
        std::unique_ptr<RpDbIBPP> db(reportDb(*fixture));
        QString error;
        QVERIFY(!db->isConnected(error));
        QVERIFY2(db->connectDb(error), qPrintable(error));
        const IBPP::Database first = db->handle();
        QVERIFY2(db->connectDb(error), qPrintable(error));
        QVERIFY(db->isConnected(error));
        // The first attachment goes on a worker: a server could hold its detach.
        QVERIFY(WorkerThreads::waitForAll(20000));
        QVERIFY(!first.connected());
        QVERIFY(db->disconnectDb(error));
        QVERIFY(!db->isConnected(error));

        db->setDatabaseName(fixture->path() + QStringLiteral(".missing"));
        QVERIFY(!db->connectDb(error));
        QVERIFY2(error.startsWith(db->databaseName() + QLatin1Char('\n')), qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("\n: Db")), qPrintable(error));
    }

    void choiceListLoadsValuesAndDescriptions()
    {
        auto *list = new RpPrmSqlComboBox;
        list->setObjectName(QStringLiteral("Grain"));
        list->setDbName(QStringLiteral("Db"));
        list->setQuery({QStringLiteral("SELECT CODE, TITLE"), QStringLiteral("FROM GRAINS ORDER BY TONS")});
        makeReport({list});
        QCOMPARE(list->values(), (QStringList{"W", "R", "O", "X"}));
        QCOMPARE(list->descriptions(), (QStringList{"Пшеница", "Рожь", "Овёс", "Рожь"}));
        QCOMPARE(list->valueText(), QStringLiteral("W"));
        list->setValueByText(QStringLiteral("Рожь"));
        QCOMPARE(list->value(), QVariant(QStringLiteral("R")));
        QCOMPARE(list->descriptionOf(QStringLiteral("O")), QStringLiteral("Овёс"));
        list->setValueByText(QStringLiteral("Ячмень"));
        QCOMPARE(list->valueText(), QString());
        QString error;
        QVERIFY(list->prepare(storage(), error));
        QCOMPARE(list->values().size(), 4);
    }

    void choiceListFailures_data()
    {
        QTest::addColumn<QString>("dbName");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("one column") << "Db" << "SELECT CODE FROM GRAINS"
                                    << "Ошибка формата данных.\n Запрос должен возвращать значение и описание.\n Grain"
                                    << QStringList{"W"};
        QTest::newRow("no such database") << "Other" << "SELECT CODE, TITLE FROM GRAINS"
                                          << "Ошибка подключения к базе данных.\nOther" << QStringList{};
        QTest::newRow("sql error") << "Db" << "SELECT CODE, TITLE FROM NOWHERE"
                                   << "Db\nОшибка выполнения запроса.\n " << QStringList{};
        QTest::newRow("no rows") << "Db" << "SELECT CODE, TITLE FROM GRAINS WHERE TONS > 100" << ""
                                 << QStringList{};
    }

    void choiceListFailures()
    {
        QFETCH(QString, dbName);
        QFETCH(QString, query);
        QFETCH(QString, error);
        QFETCH(QStringList, values);
        report = new Report;
        report->addChild(reportDb(*fixture));
        auto *list = new RpPrmSqlComboBox;
        list->setObjectName(QStringLiteral("Grain"));
        list->setDbName(dbName);
        list->setQuery({query});
        report->addChild(list);
        QString text;
        const bool prepared = storage()->prepare({list}, &text);
        QCOMPARE(prepared, error.isEmpty());
        QVERIFY2(error.isEmpty() ? text.isEmpty() : text.startsWith(error), qPrintable(text));
        QCOMPARE(list->values(), values);
        QCOMPARE(list->valueText(), QString());
    }

    // A screen prepares and runs the report with the databases on workers: the lists and
    // pages are those of the calling thread's run.
    void offThreadRunGivesTheSamePages()
    {
        const auto build = [this] {
            Report *built = grainListing();
            built->addChild(reportDb(*fixture));
            built->addChild(grainList());
            built->addChild(sqlSet(QStringLiteral("Db"),
                                   QStringLiteral("SELECT CODE, TONS FROM GRAINS WHERE TITLE = (SELECT TITLE FROM "
                                                  "GRAINS WHERE CODE = '[Grain]') ORDER BY TONS")));
            return built;
        };
        std::unique_ptr<Report> here(build());
        QVERIFY2(here->prepare(), qPrintable(here->errorString()));
        QVERIFY(here->setParameterValue(QStringLiteral("Grain"), QStringLiteral("R")));
        QVERIFY2(here->generate(), qPrintable(here->errorString()));
        const QStringList expected = reportbuild::reportTexts(here.get());
        QVERIFY2(expected.contains(QStringLiteral("X 40")), qPrintable(expected.join(" | ")));
        QVERIFY2(!expected.contains(QStringLiteral("W 10")), qPrintable(expected.join(" | ")));

        report = build();
        auto *list = report->findChild<RpPrmSqlComboBox *>();
        OffThreadAnswer prepared;
        report->prepareOffThread(report, prepared.done());
        QVERIFY(wemtest::waitUntil([&] { return prepared.count > 0; }));
        QVERIFY2(prepared.ok, qPrintable(report->errorString()));
        QVERIFY(!report->isBusy());
        QCOMPARE(list->values(), (QStringList{"W", "R", "O", "X"}));
        QCOMPARE(list->valueText(), QStringLiteral("W"));
        list->setValueByText(QStringLiteral("Рожь"));
        OffThreadAnswer generated;
        report->generateOffThread(report, generated.done());
        QVERIFY(report->isBusy());
        QVERIFY(wemtest::waitUntil([&] { return generated.count > 0; }));
        QVERIFY2(generated.ok, qPrintable(report->errorString()));
        QCOMPARE(reportbuild::reportTexts(report), expected);
        QCOMPARE(prepared.count, 1);
        QCOMPARE(generated.count, 1);
    }

    // A run asked for while one is out replaces it: only the later one answers, with its
    // own rows; a run out when the report is cleared does not answer at all.
    void aLaterRunReplacesTheOneOut()
    {
        report = grainListing();
        report->addChild(reportDb(*fixture));
        RpPrmSqlComboBox *grains = grainList();
        report->addChild(grains);
        report->addChild(sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT CODE, TONS FROM GRAINS WHERE CODE = '[Grain]'")));
        OffThreadAnswer prepared;
        report->prepareOffThread(report, prepared.done());
        QVERIFY(wemtest::waitUntil([&] { return prepared.count > 0; }));
        QVERIFY2(prepared.ok, qPrintable(report->errorString()));

        OffThreadAnswer replaced;
        OffThreadAnswer later;
        report->generateOffThread(report, replaced.done());
        grains->setValueByText(QStringLiteral("Овёс"));
        report->generateOffThread(report, later.done());
        QVERIFY(wemtest::waitUntil([&] { return later.count > 0; }));
        QVERIFY2(later.ok, qPrintable(report->errorString()));
        QCOMPARE(replaced.count, 0);
        const QStringList texts = reportbuild::reportTexts(report);
        QVERIFY2(texts.contains(QStringLiteral("O 30")) && !texts.contains(QStringLiteral("W 10")),
                 qPrintable(texts.join(" | ")));

        OffThreadAnswer cleared;
        report->generateOffThread(report, cleared.done());
        report->clear();
        QVERIFY(!report->isBusy());
        QVERIFY(wemtest::waitUntil([] { return WorkerThreads::running() == 0; }));
        QCoreApplication::processEvents();
        QCOMPARE(cleared.count, 0);
        QCOMPARE(later.count, 1);
    }

    // Each press of the page's refresh while a query's rows are read asks for a run: the
    // run out is replaced, its read told to stop at its next row, and the next read goes out
    // only once that one is back. Read as the presses came, the later reads waited together
    // behind the first, each to hold all its rows; left to run on, the replaced read would
    // fetch the rest of its rows besides the last read's. The server counts the rows it gave
    // (a sequence taken for each): from the second press on, the last read's, and what the
    // stopped one took after its stop, however far it had come before.
    void aRunAskedForAgainWaitsForTheQueryReadOut()
    {
        IBPP::Database own = fixture->database();
        qint64 rowsOfARead = 0;
        const QString from = QStringLiteral("FROM RDB$TYPES A CROSS JOIN (SELECT FIRST 60 1 AS ONE FROM RDB$TYPES) B");
        try {
            own.connect();
            FbRows::run(own, QStringLiteral("CREATE SEQUENCE ROWS_GIVEN"));
            rowsOfARead = FbRows::one(own, QStringLiteral("SELECT COUNT(*) ") + from).toLongLong();
        }
        FB_CATCH_DRIVER
        QVERIFY(rowsOfARead > 5000);
        const auto rowsGiven = [&own](qint64 &given) {
            try {
                given = FbRows::one(own, QStringLiteral("SELECT GEN_ID(ROWS_GIVEN, 0) FROM RDB$DATABASE")).toLongLong();
            }
            FB_CATCH_DRIVER
        };
        report = grainListing();
        // A report of totals only: every row is read.
        auto *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
        rows->setHeight(0);
        delete rows->takeGraphicObject(report->findChild<RpMemo *>(QStringLiteral("RowText")));
        report->addChild(reportDb(*fixture));
        report->addChild(sqlSet(QStringLiteral("Db"), QStringLiteral("SELECT 'x' AS CODE, GEN_ID(ROWS_GIVEN, 1) AS TONS ")
                                                          + from));
        OffThreadAnswer prepared;
        report->prepareOffThread(report, prepared.done());
        QVERIFY(wemtest::waitUntil([&] { return prepared.count > 0; }));
        QVERIFY2(prepared.ok, qPrintable(report->errorString()));
        constexpr int presses = 6;
        std::vector<OffThreadAnswer> generated(presses);
        qint64 givenAtStop = -1;
        for (int i = 0; i < presses; ++i) {
            report->generateOffThread(report, generated.at(size_t(i)).done());
            if (i == 1)
                rowsGiven(givenAtStop);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(wemtest::waitUntil([&] { return generated.back().count > 0; }, 120000));
        QVERIFY2(generated.back().ok, qPrintable(report->errorString()));
        for (int i = 0; i < presses - 1; ++i)
            QCOMPARE(generated.at(size_t(i)).count, 0);
        qint64 given = 0;
        rowsGiven(given);
        if (QTest::currentTestFailed())
            return;
        try {
            own.disconnect();
        }
        FB_CATCH_DRIVER
        const qint64 afterStop = given - givenAtStop - rowsOfARead;
        qInfo("%lld rows given for %d presses, %lld by the second, %lld a read", given, presses, givenAtStop,
              rowsOfARead);
        QVERIFY2(given >= rowsOfARead && afterStop < rowsOfARead / 8,
                 qPrintable(QStringLiteral("%1 rows given for %2 presses, %3 by the second, %4 a read")
                                .arg(given)
                                .arg(presses)
                                .arg(givenAtStop)
                                .arg(rowsOfARead)));
    }

    void offThreadFailuresEndAsTexts_data()
    {
        QTest::addColumn<QString>("dbSuffix");
        QTest::addColumn<QString>("listQuery");
        QTest::addColumn<QString>("setDb");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("prepares");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const QString rows = QStringLiteral("SELECT CODE, TONS FROM GRAINS");
        const QString list = QStringLiteral("SELECT CODE, TITLE FROM GRAINS");
        QTest::newRow("database missing") << ".missing" << list << "Db" << rows << false << "<path>\n" << "\n: Db";
        QTest::newRow("list query fails") << "" << "SELECT CODE FROM NOWHERE" << "Db" << rows << false
                                          << "Db\nОшибка выполнения запроса.\n " << "";
        QTest::newRow("list of one column") << "" << "SELECT CODE FROM GRAINS" << "Db" << rows << false
                                            << "Ошибка формата данных." << " Grain";
        QTest::newRow("rows query fails") << "" << list << "Db" << "SELECT NOPE FROM GRAINS" << true
                                          << "Db\nОшибка выполнения запроса.\n " << "";
        QTest::newRow("own connection fails") << "" << list << "/nonexistent/base.fdb" << rows << true
                                              << "/nonexistent/base.fdb\n" << "";
        QTest::newRow("unknown database") << "" << list << "Other" << rows << true << "Other\n" << "";
    }

    void offThreadFailuresEndAsTexts()
    {
        QFETCH(QString, dbSuffix);
        QFETCH(QString, listQuery);
        QFETCH(QString, setDb);
        QFETCH(QString, query);
        QFETCH(bool, prepares);
        QFETCH(QString, start);
        QFETCH(QString, end);
        report = grainListing();
        RpDbIBPP *db = reportDb(*fixture);
        db->setDatabaseName(fixture->path() + dbSuffix);
        report->addChild(db);
        report->addChild(grainList(listQuery));
        report->addChild(sqlSet(setDb, query));
        OffThreadAnswer answer;
        report->prepareOffThread(report, answer.done());
        QVERIFY(wemtest::waitUntil([&] { return answer.count > 0; }));
        QCOMPARE(answer.ok, prepares);
        if (prepares) {
            answer = OffThreadAnswer();
            report->generateOffThread(report, answer.done());
            QVERIFY(wemtest::waitUntil([&] { return answer.count > 0; }));
            QVERIFY(!answer.ok);
            QCOMPARE(report->pageCount(), 0);
        }
        QVERIFY(!report->isBusy());
        const QString error = report->errorString();
        QVERIFY2(error.startsWith(QString(start).replace(QStringLiteral("<path>"), db->databaseName())), qPrintable(error));
        QVERIFY2(error.endsWith(end), qPrintable(error));
        QVERIFY(error.size() > start.size() + end.size());
    }

    // A server that takes the connection and never says a word: a screen's preparation,
    // and a run over a data set's own connection, hold the thread up for no time, and fail
    // within the answer time naming the database, its path and its server.
    void silentServerHoldsNothingUp_data()
    {
        QTest::addColumn<bool>("ownConnection");
        QTest::newRow("report database") << false;
        QTest::newRow("own connection of a data set") << true;
    }

    void silentServerHoldsNothingUp()
    {
        QFETCH(bool, ownConnection);
        SilentServer silent;
        QVERIFY(silent.isListening());
        const QString host = QStringLiteral("127.0.0.1/%1").arg(silent.port());
        report = grainListing();
        const QString query = QStringLiteral("SELECT CODE, TONS FROM GRAINS");
        if (ownConnection) {
            RpDataSetSql *set = sqlSet(fixture->path(), query);
            set->setHostName(host);
            report->addChild(set);
        } else {
            RpDbIBPP *db = reportDb(*fixture);
            db->setHostName(host);
            report->addChild(db);
            report->addChild(sqlSet(QStringLiteral("Db"), query));
        }
        StallMeter meter;
        OffThreadAnswer prepared;
        report->prepareOffThread(report, prepared.done());
        QVERIFY(wemtest::advanceUntil([&] { return prepared.count > 0; }, FbAttacher::connectTimeoutMs * 2));
        QCOMPARE(prepared.ok, ownConnection);
        if (ownConnection) {
            OffThreadAnswer generated;
            report->generateOffThread(report, generated.done());
            QVERIFY(wemtest::advanceUntil([&] { return generated.count > 0; }, FbAttacher::connectTimeoutMs * 2));
            QVERIFY(!generated.ok);
            QCOMPARE(report->pageCount(), 0);
        }
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        const QString error = report->errorString();
        QVERIFY2(error.startsWith(fixture->path() + QLatin1Char('\n')), qPrintable(error));
        QVERIFY2(error.contains(FbAttacher::noAnswerText(host)), qPrintable(error));
        if (!ownConnection)
            QVERIFY2(error.endsWith(QStringLiteral("\n: Db")), qPrintable(error));
    }

    // The server falls silent after the attach (a relay stops passing anything): reading
    // the rows of a run and filling the list again hold nothing up, fail within the answer
    // time naming the database and its server, and the run shows no pages.
    void serverFallingSilentAfterTheAttach_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("rows of a run") << false;
        QTest::newRow("list of a parameter") << true;
    }

    void serverFallingSilentAfterTheAttach()
    {
        QFETCH(bool, list);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Relayed relayed = prepareThroughRelay(QStringLiteral("SELECT CODE, TONS FROM GRAINS"));
        QVERIFY2(relayed.failure.isEmpty(), qPrintable(relayed.failure));
        std::unique_ptr<StallingProxy> &proxy = relayed.proxy;
        RpPrmSqlComboBox *grains = relayed.grains;
        const QString host = proxy->firebirdHost();
        OffThreadAnswer answer;
        report->generateOffThread(report, answer.done());
        QVERIFY(wemtest::waitUntil([&] { return answer.count > 0; }));
        QVERIFY2(answer.ok, qPrintable(report->errorString()));
        QVERIFY(report->pageCount() > 0);

        StallingProxyRescue rescue(proxy);
        proxy->stall();
        StallMeter meter;
        readOffThread(list, grains, answer);
        if (!list)
            QCOMPARE(report->pageCount(), 0);
        // The attachment's silence, then the question whether the server works left
        // unanswered as long.
        QVERIFY(wemtest::advanceUntil([&] { return answer.count > 0; }, FbAttacher::connectTimeoutMs * 3));
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QVERIFY(!answer.ok);
        const QString error = list ? answer.error : report->errorString();
        QVERIFY2(error.contains(FbAttacher::noAnswerText(host)), qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("\n: Db")), qPrintable(error));
        if (!list)
            QCOMPARE(report->pageCount(), 0);
        QCOMPARE(answer.count, 1);
    }

    // A loaded server takes 3 s of the clock over every call of a read, so that the whole
    // read takes far longer than the answer time, but it answers all along: the rows of a
    // run and the list of a parameter are read whole, and the screen is held up by none.
    // Should it fall silent midway, the read fails twice the answer time after its last
    // answer (the silence, then the question whether the server works unanswered as
    // long), naming the database and its server.
    void slowServerIsWaitedForWhileItAnswers_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<int>("silentAfterCalls");
        QTest::newRow("rows of a run") << false << 0;
        QTest::newRow("list of a parameter") << true << 0;
        QTest::newRow("rows of a run, silent midway") << false << 2;
        QTest::newRow("list of a parameter, silent midway") << true << 2;
    }

    void slowServerIsWaitedForWhileItAnswers()
    {
        QFETCH(bool, list);
        QFETCH(int, silentAfterCalls);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        constexpr int everyAnswerMs = 3000;
        Relayed relayed = prepareThroughRelay(QStringLiteral("SELECT CODE, TONS FROM GRAINS ORDER BY TONS"));
        QVERIFY2(relayed.failure.isEmpty(), qPrintable(relayed.failure));
        std::unique_ptr<StallingProxy> &proxy = relayed.proxy;
        RpPrmSqlComboBox *grains = relayed.grains;
        const QString host = proxy->firebirdHost();
        OffThreadAnswer answer;

        proxy->slowAnswers(everyAnswerMs);
        StallMeter meter;
        readOffThread(list, grains, answer);
        // The clock moves on by the server's time for each call once the call is out, and
        // not again before its answer has passed.
        int calls = 0;
        for (;;) {
            QVERIFY(wemtest::waitUntil([&] { return answer.count > 0 || proxy->callsHeld() > calls; }));
            if (answer.count > 0)
                break;
            // The call after the last answer is out: the read has taken that answer.
            if (calls > 0 && calls == silentAfterCalls)
                break;
            ++calls;
            if (calls == silentAfterCalls)
                proxy->slowAnswers(24 * 3600 * 1000);
            WemClock::advance(everyAnswerMs);
            QVERIFY(wemtest::waitUntil([&] { return answer.count > 0 || proxy->callsAnswered() >= calls; }));
        }
        if (silentAfterCalls > 0) {
            QCOMPARE(answer.count, 0);
            WemClock::advance(FbAttacher::connectTimeoutMs - 1);
            QCoreApplication::processEvents();
            QCOMPARE(answer.count, 0);
            // The server is asked whether it works, and leaves the question unanswered as long.
            WemClock::advance(1);
            WemClock::advance(FbAttacher::connectTimeoutMs - 1);
            QCoreApplication::processEvents();
            QCOMPARE(answer.count, 0);
            WemClock::advance(1);
            QVERIFY(wemtest::waitUntil([&] { return answer.count > 0; }));
        }
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(answer.count, 1);
        const QString error = list ? answer.error : report->errorString();
        if (silentAfterCalls > 0) {
            QVERIFY(!answer.ok);
            QVERIFY2(error.contains(FbAttacher::noAnswerText(host)), qPrintable(error));
            QVERIFY2(error.endsWith(QStringLiteral("\n: Db")), qPrintable(error));
            if (!list)
                QCOMPARE(report->pageCount(), 0);
            return;
        }
        QVERIFY2(answer.ok, qPrintable(error));
        QVERIFY2(calls * everyAnswerMs > 2 * FbAttacher::connectTimeoutMs, qPrintable(QString::number(calls)));
        if (list) {
            QCOMPARE(grains->values(), (QStringList{"W", "R", "O", "X"}));
        } else {
            const QStringList texts = reportbuild::reportTexts(report);
            for (const QString &row : {"W 10", "R 20", "O 30", "X 40"})
                QVERIFY2(texts.contains(row), qPrintable(texts.join(" | ")));
        }
    }

    // A query whose first row comes long after the attach's answer time, as a sort of
    // millions of rows does: on a server that works (it takes and answers a new attachment
    // meanwhile) the rows are read, however long past the answer time; past the read bound
    // the run fails told as a slow query on a server that works; on a server that has
    // fallen silent it fails told as silent. The screen is held up by none.
    void firstRowLongAfterTheAnswerTimeIsToldSlowOrSilent_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("firstAnswerMs");
        const int late = 2 * FbAttacher::connectTimeoutMs + 1000;
        const int never = 24 * 3600 * 1000;
        QTest::newRow("rows of a run, first row late: read") << false << "works" << late;
        QTest::newRow("list of a parameter, first row late: read") << true << "works" << late;
        QTest::newRow("rows of a run past the read bound: slow") << false << "works" << never;
        QTest::newRow("list of a parameter past the read bound: slow") << true << "works" << never;
        QTest::newRow("rows of a run, server silent: silent") << false << "silent" << never;
    }

    void firstRowLongAfterTheAnswerTimeIsToldSlowOrSilent()
    {
        QFETCH(bool, list);
        QFETCH(QString, server);
        QFETCH(int, firstAnswerMs);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        const bool silent = server == QLatin1String("silent");
        const bool read = firstAnswerMs < FbAttacher::readAnswerTimeoutMs;
        // A short read bound keeps a run past it short; it lies well past the answer time.
        FbAttacher::setReadAnswerBound(read ? 0 : 3 * FbAttacher::connectTimeoutMs);
        const auto boundBack = qScopeGuard([] { FbAttacher::setReadAnswerBound(0); });
        Relayed relayed = prepareThroughRelay(QStringLiteral("SELECT CODE, TONS FROM GRAINS ORDER BY TONS"));
        QVERIFY2(relayed.failure.isEmpty(), qPrintable(relayed.failure));
        std::unique_ptr<StallingProxy> &proxy = relayed.proxy;
        RpPrmSqlComboBox *grains = relayed.grains;
        const QString host = proxy->firebirdHost();
        OffThreadAnswer answer;

        StallingProxyRescue rescue(proxy);
        if (silent)
            proxy->stall();
        else
            proxy->slowNextAnswerOfOpenConnections(firstAnswerMs);
        StallMeter meter;
        const qint64 askedMs = WemClock::elapsedMs();
        readOffThread(list, grains, answer);
        // The clock stands while a server that works is asked (in real time) whether it
        // does, and once the held first answer has passed: the rest of the read then takes
        // none of the clock, however long a loaded machine takes over it.
        QVERIFY(wemtest::advanceUntilHeld(
            [&] { return answer.count > 0; },
            [&] {
                return (!silent && FbAttacher::probesOut() > 0)
                       || (proxy && proxy->callsHeld() > 0 && !proxy->holdsAnswerAhead());
            },
            2 * FbAttacher::readAnswerBoundMs()));
        const qint64 answeredAfterMs = WemClock::elapsedMs() - askedMs;
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(answer.count, 1);
        const QString error = list ? answer.error : report->errorString();
        if (read) {
            QVERIFY2(answer.ok, qPrintable(error));
            QVERIFY2(answeredAfterMs >= firstAnswerMs, qPrintable(QString::number(answeredAfterMs)));
            if (list) {
                QCOMPARE(grains->values(), (QStringList{"W", "R", "O", "X"}));
            } else {
                const QStringList texts = reportbuild::reportTexts(report);
                for (const QString &row : {"W 10", "R 20", "O 30", "X 40"})
                    QVERIFY2(texts.contains(row), qPrintable(texts.join(" | ")));
            }
            return;
        }
        QVERIFY(!answer.ok);
        if (!list)
            QCOMPARE(report->pageCount(), 0);
        QVERIFY2(error.endsWith(QStringLiteral("\n: Db")), qPrintable(error));
        if (silent) {
            QVERIFY2(error.contains(FbAttacher::noAnswerText(host)), qPrintable(error));
            QVERIFY2(answeredAfterMs < FbAttacher::readAnswerBoundMs(), qPrintable(QString::number(answeredAfterMs)));
        } else {
            QVERIFY2(error.contains(FbAttacher::slowAnswerText(host, FbAttacher::readAnswerBoundMs())),
                     qPrintable(error));
            QVERIFY2(!error.contains(FbAttacher::noAnswerText(host)), qPrintable(error));
            QVERIFY2(answeredAfterMs >= FbAttacher::readAnswerBoundMs(), qPrintable(QString::number(answeredAfterMs)));
        }
    }

    // A read whose rows are more than the station's memory holds, though far within the
    // run's bound, is refused saying so, naming the report and the data set: read ahead on
    // the report database's worker or on the set's own connection, or on the run's thread
    // (a tool's run). A choice list that runs out so fails as its query would, saying why.
    // The read runs in a child whose memory ends some tens of megabytes above the test's.
    void aReadThatRunsOutOfMemoryIsRefusedSayingSo_data()
    {
        QTest::addColumn<QString>("setDb");
        QTest::addColumn<bool>("offThread");
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("expected");
        const QString refusal =
            QStringLiteral("Отчёт \"Зерно\" не сформирован: набор данных \"S\" не прочитан (не хватило памяти).");
        QTest::newRow("read ahead, report database") << "Db" << true << false << refusal;
        QTest::newRow("read ahead, own connection") << "<path>" << true << false << refusal;
        QTest::newRow("on the run's thread") << "Db" << false << false << refusal;
        QTest::newRow("choice list") << "Db" << true << true
                                     << QStringLiteral("Db\nОшибка выполнения запроса.\n не хватило памяти");
    }
    void aReadThatRunsOutOfMemoryIsRefusedSayingSo()
    {
        QFETCH(QString, setDb);
        QFETCH(bool, offThread);
        QFETCH(bool, list);
        QFETCH(QString, expected);
        // Ten thousand rows of 30000 characters: 600 MB as texts, beyond the child's memory
        // and within the run's 512 MB bound only as the rows come, never as a whole.
        const QString huge = QStringLiteral(
            "WITH RECURSIVE D (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM D WHERE N < 99) "
            "SELECT A.N * 100 + B.N AS CODE, LPAD('', 30000, 'x') AS TONS FROM D A CROSS JOIN D B");
        const QString rows = QStringLiteral("SELECT CODE, TONS FROM GRAINS");
        report = grainListing();
        report->setObjectName(QStringLiteral("Зерно"));
        report->addChild(reportDb(*fixture));
        if (list)
            report->addChild(grainList(huge));
        RpDataSetSql *set = sqlSet(setDb == QLatin1String("<path>") ? fixture->path() : setDb, list ? rows : huge);
        set->setHostName(fixture->host());
        set->setUserName(fixture->user());
        set->setPassword(fixture->password());
        report->addChild(set);
        QVERIFY(WorkerThreads::waitForAll(30000));
        const ForkedStep child = ForkedStep::run(
            [&] {
                // No timeout of the program's clock while a busy machine reads.
                WemClock::useTestClock();
                if (!offThread) {
                    if (!report->prepare())
                        return (QStringLiteral("not prepared: ") + report->errorString()).toUtf8();
                    report->generate();
                    return report->errorString().toUtf8();
                }
                OffThreadAnswer prepared;
                report->prepareOffThread(report, prepared.done());
                if (!wemtest::waitUntil([&] { return prepared.count > 0; }, 120000))
                    return QByteArray("the preparation did not answer");
                if (prepared.ok) {
                    OffThreadAnswer generated;
                    report->generateOffThread(report, generated.done());
                    if (!wemtest::waitUntil([&] { return generated.count > 0; }, 120000))
                        return QByteArray("the run did not answer");
                }
                return report->errorString().toUtf8();
            },
            180000, qint64(64) << 20);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), expected);
    }
};

WEM_TEST_MAIN(TestRpDataSetSql)
#include "tst_rpdatasetsql.moc"
