// The two data sets of the thermometry reports: the current one lists the suspensions of
// the linked silos in text order and answers "PDVN", "T<n>" and "?"; the stored one runs
// its query on a real thermometry database with the moment bound as a value.

#include "tests/support/equipmentplant.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/longnamequote.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/thermoarchiverows.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/report.h"
#include "reports/engine/reportbounds.h"
#include "reports/engine/rpdatasetext.h"
#include "reports/engine/rpdatastorage.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/vistermocurrentdataset.h"
#include "thermo/vistermostoreddata.h"

#include <QScopeGuard>

namespace {

// Two silos of one version-5 module each: silo 1 under "TA" names "П2" and "П10",
// silo 2 under "TB" names "П1" and, once more, "П2". Sensor s of suspension p reads
// base + 10 * p + s tenths (base 200 in TA, 300 in TB).
struct CurrentPlant
{
    EquipmentPlant plant;
    EqTermoSK *silo1 = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    EqTermoSK *silo2 = plant.addToFolder(new EqTermoSK, QStringLiteral("S2"));

    CurrentPlant()
    {
        addModule(silo1, QStringLiteral("TA"), {QStringLiteral("П2"), QStringLiteral("П10")}, 200);
        addModule(silo2, QStringLiteral("TB"), {QStringLiteral("П1"), QStringLiteral("П2")}, 300);
        plant.run();
        plant.tick();
    }
    void addModule(EqTermoSK *silo, const QString &path, const QStringList &names, int base)
    {
        auto *module = new EqTermoMbST5;
        module->setObjectName(path);
        module->setTagPath(path);
        module->setNames(names);
        if (!silo->addChild(module))
            qFatal("CurrentPlant: the module does not fit in the silo");
        for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
            for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                plant.provider.addTag(path + QStringLiteral(".PDV%1.T%2").arg(p).arg(s), IWemCurrentTag::TagInt,
                                      base + 10 * p + s);
            plant.provider.addTag(path + QStringLiteral(".PDV%1.Time").arg(p), IWemCurrentTag::TagInt, 0);
        }
        plant.provider.addTag(path + QStringLiteral(".SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
    }
};

// Every row of a data set: the fields joined by "|".
QStringList datasetRows(IRpDataSetExt &set, const QStringList &fields, QString &error)
{
    QStringList rows;
    set.first(error);
    for (int guard = 0; !set.eof(error) && guard < 100; ++guard) {
        QStringList values;
        for (const QString &field : fields)
            values << set.value(field, error).toString();
        rows << values.join(QLatin1Char('|'));
        set.next(error);
    }
    return rows;
}

const QDateTime storedDay(QDate(2024, 5, 10), QTime(8, 0));

// Reads the stored set's rows and waits for its answer; false when none came.
bool loadStored(VisTermoStoredData &set)
{
    bool came = false;
    set.load([&came] { came = true; });
    return wemtest::waitUntil([&came] { return came; }) && !set.isLoading();
}

} // namespace

class TestVisTermoDatasets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WemClock::useTestClock();
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
    }
    void cleanupTestCase() { WemClock::useRealClock(); }

    // --- Current data ---

    void currentRowsInTextOrder()
    {
        CurrentPlant p;
        VisTermoCurrentDataset set;
        QObject *asObject = &set;
        QVERIFY(qobject_cast<IRpDataSetExt *>(asObject));
        set.setEquipment({WemLink(p.silo1), WemLink(p.plant.unit), WemLink(p.silo2)});
        QString error;
        // A name two silos list comes twice; its values from the first silo that lists it.
        QCOMPARE(datasetRows(set, {"PDVN", "T1", "T6"}, error),
                 (QStringList{"П1|30.0|30.5", "П10|21.0|21.5", "П2|20.0|20.5", "П2|20.0|20.5"}));
        QVERIFY(error.isEmpty());
        QVERIFY(!set.next(error));
        QVERIFY(!set.value(QStringLiteral("PDVN"), error).isValid());
    }

    void currentFieldNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("name") << "PDVN" << "П1";
        QTest::newRow("sensor 2") << "T2" << "30.1";
        QTest::newRow("names are case-sensitive") << "pdvn" << "?";
        QTest::newRow("sensor field in lower case") << "t1" << "?";
        QTest::newRow("no number") << "Tx" << "?";
        QTest::newRow("T alone") << "T" << "?";
        QTest::newRow("sensor 0 is no sensor") << "T0" << "3013.0";
        QTest::newRow("beyond the suspension") << "T7" << "3013.0";
        QTest::newRow("anything else") << "NAME" << "?";
    }

    void currentFieldNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        CurrentPlant p;
        VisTermoCurrentDataset set;
        set.setEquipment({WemLink(p.silo2)});
        QString error;
        set.first(error);
        QCOMPARE(set.value(field, error).toString(), value);
        QVERIFY(error.isEmpty());
    }

    void currentStatusCodesAndLostSilos()
    {
        CurrentPlant p;
        VisTermoCurrentDataset set;
        set.setEquipment({WemLink(p.silo1)});
        QString error;
        p.plant.provider.setValue(QStringLiteral("TA.SYSTEM.ErrorFlag"), 1);
        p.plant.tick();
        QCOMPARE(datasetRows(set, {"PDVN", "T1"}, error), (QStringList{"П10|3001.0", "П2|3001.0"}));
        // The rows are made at first(): a silo gone meanwhile answers "?".
        set.first(error);
        delete p.silo1;
        QCOMPARE(set.value(QStringLiteral("PDVN"), error).toString(), QStringLiteral("П10"));
        QCOMPARE(set.value(QStringLiteral("T1"), error).toString(), QStringLiteral("?"));
        set.first(error);
        QVERIFY(set.eof(error));
    }

    void currentWithoutSilosIsEmpty()
    {
        VisTermoCurrentDataset set;
        QString error;
        set.first(error);
        QVERIFY(set.eof(error));
        QVERIFY(!set.next(error));
        QVERIFY(error.isEmpty());
    }

    // --- Stored data ---

    void storedQueryBindsTheMoment()
    {
        VisTermoStoredData set;
        QCOMPARE(set.query().size(), 11);
        QCOMPARE(set.query().at(4), QStringLiteral("       where t.dt >= '%1' "));
        int markers = 0;
        const QString sql = set.statement(&markers);
        QCOMPARE(markers, 1);
        QVERIFY2(sql.contains(QStringLiteral("where t.dt >= ? group by t.idpdv")), qPrintable(sql));
        QVERIFY(!sql.contains(QStringLiteral("%1")));
        QVERIFY(!sql.contains(QStringLiteral("  ")));
        set.setQuery({QStringLiteral("select * from temperature where dt >= %1 "), QStringLiteral("or dt = '%1'")});
        QCOMPARE(set.statement(&markers), QStringLiteral("select * from temperature where dt >= ? or dt = ?"));
        QCOMPARE(markers, 2);
    }

    void storedRowsAtTheMoment()
    {
        FbTestDb db({FbTestDb::thermoSchema()}, QStringLiteral("thermo.fdb"));
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        DpTermoDB provider;
        provider.setObjectName(QStringLiteral("ThermoDb"));
        provider.setHost(db.host());
        provider.setDataBase(db.path());

        VisTermoStoredData set;
        set.setMoment(storedDay);
        QString error;

        // Before any load the run fails, as it must not show an empty archive.
        set.first(error);
        QVERIFY(set.eof(error));
        QVERIFY(!error.isEmpty());
        error.clear();

        // Not connected: said, so the page shows it.
        set.setDataBase(WemLink(&provider));
        QVERIFY(loadStored(set));
        set.first(error);
        QVERIFY(set.eof(error));
        QVERIFY2(error.contains(QStringLiteral("ThermoDb")), qPrintable(error));
        error.clear();

        provider.open();
        QVERIFY(wemtest::waitUntil([&] { return provider.isOpen(); }));
        // П1 has rows before and after the moment; П2 only before; П3 two at its first
        // time after it; П'4 a quote in its name.
        const auto store = [&](int minutes, const QString &name, float t) {
            return provider.storeTemperature(storedDay.addSecs(60 * minutes), name, {t, t + 1, t + 2}, 0);
        };
        QVERIFY(store(-30, QStringLiteral("П1"), 10.0f));
        QVERIFY(store(0, QStringLiteral("П1"), 11.0f));
        QVERIFY(store(30, QStringLiteral("П1"), 12.0f));
        QVERIFY(store(-10, QStringLiteral("П2"), 20.0f));
        QVERIFY(store(5, QStringLiteral("П3"), 30.0f));
        QVERIFY(store(5, QStringLiteral("П3"), 31.0f));
        QVERIFY(store(50, QStringLiteral("П3"), 32.0f));
        QVERIFY(store(20, QStringLiteral("П'4"), 40.0f));

        QVERIFY(loadStored(set));
        QStringList rows = datasetRows(set, {"NAME", "T1", "T3"}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), QStringLiteral("П'4|40|42"));
        QCOMPARE(rows.at(1), QStringLiteral("П1|11|13"));
        QCOMPARE(rows.mid(2).join(','), QStringLiteral("П3|30|32,П3|31|33"));
        set.first(error);
        QCOMPARE(set.value(QStringLiteral("DT"), error).toDateTime(), storedDay.addSecs(20 * 60));

        // A later moment: only what was stored from then on.
        set.setMoment(storedDay.addSecs(40 * 60));
        QVERIFY(loadStored(set));
        QCOMPARE(datasetRows(set, {"NAME", "T1"}, error), QStringList{"П3|32"});
        // Asked again before the answer: only the newest load answers, with its rows.
        int earlier = 0;
        int newer = 0;
        set.setMoment(storedDay);
        set.load([&earlier] { ++earlier; });
        set.setMoment(storedDay.addSecs(40 * 60));
        set.load([&newer] { ++newer; });
        QVERIFY(set.isLoading());
        QVERIFY(wemtest::waitUntil([&newer] { return newer > 0; }));
        QCoreApplication::processEvents();
        QCOMPARE(earlier, 0);
        QCOMPARE(newer, 1);
        QCOMPARE(datasetRows(set, {"NAME", "T1"}, error), QStringList{"П3|32"});
        set.setMoment(storedDay.addDays(1));
        QVERIFY(loadStored(set));
        set.first(error);
        QVERIFY(set.eof(error));
        QVERIFY(error.isEmpty());

        // A project's own query keeps its quoted placeholder.
        set.setMoment(storedDay);
        set.setQuery({QStringLiteral("select p.name from pdv p where exists (select 1 from temperature t "),
                      QStringLiteral("where t.idpdv = p.id and t.dt < '%1') order by p.name")});
        QVERIFY(loadStored(set));
        QCOMPARE(datasetRows(set, {"NAME"}, error), (QStringList{"П1", "П2"}));

        // A broken query: the provider's text, at end.
        set.setQuery({QStringLiteral("select from")});
        QVERIFY(loadStored(set));
        set.first(error);
        QVERIFY(set.eof(error));
        QVERIFY(error.startsWith(QStringLiteral("Ошибка открытия набора данных.\n")));
        provider.close();
    }

    // A link that leads to no thermometry database (none, one whose provider is gone, one
    // to a component of another kind) gives no rows and fails the report's run, the error
    // naming the link: an empty archive page would read as "nothing stored".
    void noThermometryDatabaseFailsTheRunNamingTheLink_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("named");
        QTest::newRow("no link") << "none" << "Связь dataBase пуста";
        QTest::newRow("provider gone") << "gone" << "Связь dataBase пуста";
        QTest::newRow("another kind") << "silo" << "Связь dataBase ведёт к \"Plant/S1\" (EqTermoSK)";
    }
    void noThermometryDatabaseFailsTheRunNamingTheLink()
    {
        QFETCH(QString, target);
        QFETCH(QString, named);
        QObject plant;
        plant.setObjectName(QStringLiteral("Plant"));
        auto *silo = new EqTermoSK;
        silo->setParent(&plant);
        silo->setObjectName(QStringLiteral("S1"));
        VisTermoStoredData set;
        set.setMoment(storedDay);
        if (target == "gone") {
            auto *provider = new DpTermoDB;
            set.setDataBase(WemLink(provider));
            delete provider;
        } else if (target == "silo") {
            set.setDataBase(WemLink(silo));
        }

        QString error;
        QVERIFY(loadStored(set));
        set.first(error);
        QVERIFY(set.eof(error));
        QVERIFY(!set.next(error));
        QVERIFY(!set.value(QStringLiteral("NAME"), error).isValid());
        QVERIFY2(error.contains(named), qPrintable(error));

        std::unique_ptr<Report> report(reportbuild::listing());
        auto *rows = new RpDataSetExt;
        rows->setObjectName(QStringLiteral("Rows"));
        report->addChild(rows);
        QVERIFY(report->setExtDataSource(QStringLiteral("Rows"), &set));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY(!report->generate());
        QVERIFY2(report->errorString().contains(named), qPrintable(report->errorString()));
    }

    // A name of the project that the failure of the run quotes is quoted cut, in the text
    // the report page shows in red and logs: quoted whole, a thermometry database named
    // with a megabyte made both megabytes long.
    void longNamesInTheFailureAreQuotedCut_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("database not connected") << "database";
        QTest::newRow("link to another kind") << "silo";
    }
    void longNamesInTheFailureAreQuotedCut()
    {
        QFETCH(QString, target);
        const QString longName(100000, QLatin1Char('n'));
        DpTermoDB provider;
        provider.setObjectName(longName);
        provider.setHost(longName);
        provider.setDataBase(longName);
        EqTermoSK silo;
        silo.setObjectName(longName);
        VisTermoStoredData set;
        set.setMoment(storedDay);
        if (target == "database")
            set.setDataBase(WemLink(&provider));
        else
            set.setDataBase(WemLink(&silo));

        QString error;
        QVERIFY(loadStored(set));
        set.first(error);
        QVERIFY(set.eof(error));
        std::unique_ptr<Report> report(reportbuild::listing());
        auto *rows = new RpDataSetExt;
        rows->setObjectName(QStringLiteral("Rows"));
        report->addChild(rows);
        QVERIFY(report->setExtDataSource(QStringLiteral("Rows"), &set));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY(!report->generate());
        const QString fault = wemtest::longNameQuoteFault({error, report->errorString()});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A NULL reading and a sensor beyond the suspension's count (the archive's 0) read as
    // an empty text; a suspension that no linked silo knows keeps all six.
    void storedRowsShowNoValueWhereNoneWasRead()
    {
        ThermoArchiveRows rows;
        QVERIFY2(rows.open(), qPrintable(rows.thermo.file.errorText()));
        DpTermoDB &provider = rows.provider();
        EqTermoSK &silo = rows.silo;
        QCOMPARE(silo.sensorCount(QStringLiteral("Б1")), 3);
        QCOMPARE(silo.sensorCount(QStringLiteral("П1")), -1);

        VisTermoStoredData set;
        set.setDataBase(WemLink(&provider));
        set.setMoment(storedDay);
        const QStringList fields{"NAME", "T1", "T2", "T3", "T4", "T6"};
        QString error;
        QVERIFY(loadStored(set));
        QCOMPARE(datasetRows(set, fields, error), (QStringList{"Б1|21|22|23|0|0", "П1|11||13|14|16"}));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        set.setEquipment({WemLink(&silo)});
        QCOMPARE(datasetRows(set, fields, error), (QStringList{"Б1|21|22|23||", "П1|11||13|14|16"}));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        set.first(error);
        set.next(error);
        QCOMPARE(set.value(QStringLiteral("T2"), error), QVariant(QString()));
        QCOMPARE(set.value(QStringLiteral("t5"), error), QVariant(15.0f));

        // A run's end ends the rows; the next run goes over the same ones again, as the
        // report's second run over one load does.
        set.first(error);
        set.close();
        QVERIFY(set.eof(error));
        QVERIFY(!set.next(error));
        QCOMPARE(datasetRows(set, {"NAME"}, error), (QStringList{"Б1", "П1"}));
    }

    // A field the query lacks fails the report's run, and the error names it wherever it
    // stands in the row (an empty text would print and the run would pass); the run that
    // stopped at the first row lets the provider's cursor go.
    void aFieldTheQueryLacksFailsTheRunNamingIt_data()
    {
        QTest::addColumn<QString>("rowText");
        QTest::newRow("missing field last") << "[Rows.NAME] [Rows.NOPE]";
        QTest::newRow("missing field first") << "[Rows.NOPE] [Rows.NAME]";
    }
    void aFieldTheQueryLacksFailsTheRunNamingIt()
    {
        QFETCH(QString, rowText);
        FbTestDb db({FbTestDb::thermoSchema(), QDir(QString::fromLocal8Bit(qgetenv("WEM_TEST_DATA"))).filePath("thermorows.sql")},
                    QStringLiteral("thermo.fdb"));
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        DpTermoDB provider;
        provider.setHost(db.host());
        provider.setDataBase(db.path());
        provider.open();
        QVERIFY(wemtest::waitUntil([&] { return provider.isOpen(); }));
        VisTermoStoredData set;
        set.setDataBase(WemLink(&provider));
        set.setMoment(storedDay);

        QString error;
        QVERIFY(loadStored(set));
        set.first(error);
        QVERIFY(!set.value(QStringLiteral("NOPE"), error).isValid());
        QVERIFY2(error.startsWith(QStringLiteral("Ошибка получения данных.\n")), qPrintable(error));

        reportbuild::Listing spec;
        spec.rowText = rowText;
        spec.sumField = QStringLiteral("T1");
        std::unique_ptr<Report> report(reportbuild::listing(spec));
        auto *rows = new RpDataSetExt;
        rows->setObjectName(QStringLiteral("Rows"));
        report->addChild(rows);
        QVERIFY(report->setExtDataSource(QStringLiteral("Rows"), &set));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY(!report->generate());
        const QString failure = report->errorString();
        QVERIFY2(failure.contains(QStringLiteral("\"Rows.NOPE\"")), qPrintable(failure));
        QVERIFY2(!failure.contains(QStringLiteral("Rows.NAME")), qPrintable(failure));
        provider.close();
    }

    // The stored rows count in the memory of the report's run as a report's SQL rows do,
    // and an archive whose rows would hold more than the run may is read no further: the
    // run fails with the bound's refusal, which names the report and the data set.
    void storedRowsCountInTheRunAndStopAtItsBound_data()
    {
        QTest::addColumn<int>("budgetKb");
        QTest::addColumn<bool>("refused");
        QTest::newRow("within the run's memory: counted in it") << 0 << false;
        QTest::newRow("past the run's memory: refused naming the data set") << 1024 << true;
    }
    void storedRowsCountInTheRunAndStopAtItsBound()
    {
        QFETCH(int, budgetKb);
        QFETCH(bool, refused);
        // Some two megabytes of rows, one a suspension.
        constexpr int suspensions = 3000;
        FbTestDb db({FbTestDb::thermoSchema()}, QStringLiteral("thermo.fdb"));
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        {
            IBPP::Database database = db.database();
            database.connect();
            IBPP::Transaction transaction(database);
            transaction.start();
            IBPP::Statement statement(database, transaction);
            statement.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                             "INSERT INTO PDV (ID, NAME) VALUES (:I, 'П' || :I); "
                                             "INSERT INTO TEMPERATURE (IDPDV, DT, T1, T2, T3, T4, T5, T6) "
                                             "VALUES (:I, '2024-05-10 08:05:00', 11, 12, 13, 14, 15, 16); "
                                             "I = I + 1; END END")
                                  .arg(suspensions));
            transaction.commit();
            database.disconnect();
        }
        ReportBounds::setRunLimits(0, qint64(budgetKb) << 10);
        const auto limitsBack = qScopeGuard([] { ReportBounds::setRunLimits(0, 0); });
        DpTermoDB provider;
        provider.setHost(db.host());
        provider.setDataBase(db.path());
        provider.open();
        QVERIFY(wemtest::waitUntil([&] { return provider.isOpen(); }));

        reportbuild::Listing spec;
        spec.rowText = QStringLiteral("[Rows.NAME] [Rows.T1]");
        spec.sumField = QStringLiteral("T1");
        spec.rowHeight = 0.5;
        std::unique_ptr<Report> report(reportbuild::listing(spec));
        report->setObjectName(QStringLiteral("Архив"));
        report->setMaxPageCount(ReportBounds::maxPageLimit);
        auto *rows = new RpDataSetExt;
        rows->setObjectName(QStringLiteral("Rows"));
        report->addChild(rows);
        VisTermoStoredData set;
        set.setDataBase(WemLink(&provider));
        set.setMoment(storedDay);
        QVERIFY(report->setExtDataSource(QStringLiteral("Rows"), &set));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        set.setReadBound(QStringLiteral("Rows"), report->readBound(QStringLiteral("Rows")));
        QVERIFY(loadStored(set));
        const bool generated = report->generate();
        provider.close();
        if (refused) {
            QVERIFY(!generated);
            const QString failure = report->errorString();
            QVERIFY2(failure.contains(QStringLiteral("Отчёт \"Архив\" не сформирован: строки набора данных "
                                                     "\"Rows\" заняли бы в памяти больше 1 МБ")),
                     qPrintable(failure));
            QCOMPARE(set.heldBytes(), qint64(0));
            return;
        }
        QVERIFY2(generated, qPrintable(report->errorString()));
        QString error;
        set.first(error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Each row holds at least its nine archive columns' values.
        QVERIFY2(set.heldBytes() > qint64(suspensions) * 9 * qint64(sizeof(QVariant)),
                 qPrintable(QString::number(set.heldBytes())));
        QCOMPARE(report->dataStorage()->rowBytes(), set.heldBytes());
    }
};

QTEST_MAIN(TestVisTermoDatasets)
#include "tst_vistermodatasets.moc"
