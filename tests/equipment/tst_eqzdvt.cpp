// The diverter valve: its direction texts and commands, the refresh it shares with the
// gate valve, its settings rows per direction and its project check.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqzdvt.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/loggingtagprovider.h"
#include "tests/support/settingsrows.h"

#include <memory>

namespace {

// These are the three tags of the gate valve under the base Line.ZDVT_K1. They have to match the
// names the diverter builds for itself, or it reports them as lost.
const QString sost = QStringLiteral("Line.ZDVT_K1_Sost");
const QString control = QStringLiteral("Line.ZDVT_K1_Control");
const QString blok = QStringLiteral("Line.ZDVT_K1_Blok");

// The constructor already starts the plant and does one refresh, so a test begins with the given
// values read. Tests that need a missing tag or another provider build an EquipmentPlant
// themselves.
struct Diverter : EquipmentPlant
{
    EqZDVT *v = add(new EqZDVT);

    explicit Diverter(const QStringList &names = {"Силос 1", "Силос 2"}, int sostValue = 0, int controlValue = 0)
    {
        // The names go in before the plant runs. They also set the range of directions that
        // setDirection() accepts.
        v->setDirectionNames(names);
        provider.addTag(sost, IWemCurrentTag::TagInt, sostValue);
        provider.addTag(control, IWemCurrentTag::TagInt, controlValue);
        provider.addTag(blok, IWemCurrentTag::TagInt, 0);
        run();
        tick();
    }
    // Filters the provider's list of writes by the control tag and keeps their order. Writes to
    // other tags do not show in it.
    QList<int> controlWrites() const
    {
        QList<int> values;
        for (const FakeTagProvider::Write &w : provider.writes())
            if (w.name == control)
                values << w.value.toInt();
        return values;
    }
};

} // namespace

class TestEqZDVT : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots, so the logger and the class registry are ready for each
    // plant built later.
    void initTestCase()
    {
        initClassLogger(QString());
        registerComponentClasses();
    }

    void directionTexts_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("state");
        const QStringList two{"Силос 1", "Силос 2"};
        QTest::newRow("0") << two << 0 << "Авто" << "Среднее";
        QTest::newRow("1") << two << 1 << "Силос 1" << "Силос 1";
        QTest::newRow("2") << two << 2 << "Силос 2" << "Силос 2";
        QTest::newRow("3 beyond the names") << two << 3 << "" << "";
        QTest::newRow("-1") << two << -1 << "" << "";
        QTest::newRow("no names, 0") << QStringList() << 0 << "Авто" << "Среднее";
        QTest::newRow("no names, 1") << QStringList() << 1 << "" << "";
    }
    // The texts depend on the names alone, so a valve without a plant or provider is enough.
    void directionTexts()
    {
        QFETCH(QStringList, names);
        QFETCH(int, index);
        QFETCH(QString, command);
        QFETCH(QString, state);
        EqZDVT valve;
        valve.setDirectionNames(names);
        // The count includes index 0: two names give 3, and no names still give 1.
        QCOMPARE(valve.directionCount(), names.size() + 1);
        QCOMPARE(valve.directionText(index, true), command);
        QCOMPARE(valve.directionText(index, false), state);
    }

    // The number of the direction is the whole word written. The register holds 0x42 before, and
    // direction 3 sends 3, not 0x43: unlike the gate valve, no old bits are kept. The highest
    // direction accepted is the number of names, so with three names 4 is refused, and with none
    // only 0 is left.
    void directionCommandIsQueuedUnchanged_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<int>>("written");
        const QStringList three{"А", "Б", "В"};
        QTest::newRow("automatic") << three << 0 << QList<int>{0};
        QTest::newRow("direction 3") << three << 3 << QList<int>{3};
        QTest::newRow("direction 4 refused") << three << 4 << QList<int>{};
        QTest::newRow("-1 refused") << three << -1 << QList<int>{};
        QTest::newRow("no names: automatic only") << QStringList() << 1 << QList<int>{};
    }
    void directionCommandIsQueuedUnchanged()
    {
        QFETCH(QStringList, names);
        QFETCH(int, direction);
        QFETCH(QList<int>, written);
        Diverter plant(names, 0, 0x42);
        // setDirection() tells the caller whether the command was accepted. An empty expected list
        // stands for a refusal, so the result and the writes are checked against the same column.
        QCOMPARE(plant.v->setDirection(direction), !written.isEmpty());
        plant.tick();
        QCOMPARE(plant.controlWrites(), written);
    }

    // Manual mode is taken from the control word last read and not from the command just given.
    // The word 2 means manual, and sending 0 changes nothing in the valve until the register
    // itself reads 0.
    void manualWhileADirectionIsCommanded()
    {
        Diverter plant({"А", "Б"}, 2, 2);
        QVERIFY(plant.v->isManual());
        plant.v->setDirection(0);
        plant.tick();
        QVERIFY(plant.v->isManual()); // until the plant answers
        // Plays the plant's answer: the provider's value changes from 2 to 0 and the next refresh
        // brings it into the valve.
        plant.provider.setValue(control, 0);
        plant.tick();
        QVERIFY(!plant.v->isManual());
    }

    // While the valve moves, bit 7 is set on top of the direction: 130 is 0x82, that is 0x80 + 2.
    // state() hands out the raw value, so code that needs the direction has to mask it with 0x7F.
    void movingStateKeepsItsDirection()
    {
        Diverter plant({"А", "Б"}, 130);
        QCOMPARE(plant.v->state(), 130);
        QCOMPARE(plant.v->state() & 0x7F, 2);
        QVERIFY(plant.v->state() & 0x80);
    }

    // State, block, control, each write straight after the read of its tag: the sequence is the
    // gate valve's. The direction is commanded first and still written last, since the refresh
    // sets the order.
    void refreshFollowsTheValveOrder()
    {
        // Stands before the plant so that it outlives it, as the group holds a link to it.
        LoggingTagProvider tags;
        for (const QString &name : {sost, control, blok})
            tags.addTag(name, IWemCurrentTag::TagInt, 0);
        EquipmentPlant plant;
        plant.group.setDataProvider(WemLink(&tags));
        auto *v = plant.add(new EqZDVT);
        // One name is needed for the command below, because without names direction 1 would be
        // refused and no control write would appear.
        v->setDirectionNames({"А"});
        plant.run();
        // This refresh does the lookups. Clearing the log after it leaves the reads and writes of
        // a normal refresh.
        plant.tick();
        tags.log.clear();
        v->setDirection(1);
        v->setControlBlocked(1);
        plant.tick();
        QCOMPARE(tags.log, (QStringList{"read " + sost, "read " + blok, "write " + blok + " 1", "read " + control,
                                        "write " + control + " 1"}));
    }

    // Each direction brings three rows: a heading, its output and its sensor. The channel number
    // is the place of the name in the list counted from 1, so "Сброс" as third name gets _Chnl3Out
    // and _Chnl3In. Changing the order of the names therefore moves the captions to other
    // channels.
    void settingsRowsPerDirection()
    {
        Diverter plant({"Нория", "Силос", "Сброс"});
        // The title is set after the plant has started and still appears in the headings, because
        // the rows are made when the table is asked for.
        plant.v->setTitle(QStringLiteral("Перекидной"));
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        const QString base = QStringLiteral("Line.ZDVT_K1");
        const QString heading = QStringLiteral("1|Silo 4Перекидной - направление: ");
        QCOMPARE(settingsRows(*table), (QStringList{
                                           heading + "Нория|",
                                           "4|Управление|" + base + "_Chnl1Out",
                                           "4|Датчик|" + base + "_Chnl1In",
                                           heading + "Силос|",
                                           "4|Управление|" + base + "_Chnl2Out",
                                           "4|Датчик|" + base + "_Chnl2In",
                                           heading + "Сброс|",
                                           "4|Управление|" + base + "_Chnl3Out",
                                           "4|Датчик|" + base + "_Chnl3In",
                                       }));
    }

    // With no names not even a heading is declared. The gate valve differs here, as it has its
    // heading and channel rows without any names set.
    void noDirectionsNoRows()
    {
        Diverter plant(QStringList{});
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        QCOMPARE(table->rowCount(), 0);
    }

    // The state tag exists, so only control and block are lost, in the same order and with the
    // same text as for the gate valve. The valve has no direction names here, and that adds no
    // problem of its own.
    void problemsAsTheGateValve()
    {
        EquipmentPlant plant;
        auto *v = plant.add(new EqZDVT);
        plant.provider.addTag(sost, IWemCurrentTag::TagInt, 0);
        plant.run();
        plant.tick();
        QStringList texts;
        for (const ComponentProblem &p : v->problems(0))
            texts << p.tag + "|" + p.message;
        QCOMPARE(texts, (QStringList{control + "|Тэг потерян", blok + "|Тэг потерян"}));
        QCOMPARE(v->tagBase(), QString("Line.ZDVT_K1"));
    }
};

WEM_TEST_MAIN(TestEqZDVT)
#include "tst_eqzdvt.moc"
