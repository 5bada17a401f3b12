// The route set of a sequence controller: its slots and tag names, the words it computes,
// loading a route chosen in the route dialog into a slot (rights, journal, refusals of a
// route the controller must not get), clearing, starting with the conflict test, and the
// action codes; a route loaded into the KvBus simulator.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "providers/db/fbattacher.h"
#include "routes/idataprovider.h"
#include "routes/eqseqcset.h"
#include "routes/routedevicetable.h"
#include "routes/routesdialog.h"
#include "tests/routes/routesfixture.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/kvbusplant.h"
#include "tests/support/classlogspy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/windowansweredatarefresh.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString seqcPrefix = QStringLiteral("PLC2.LINE1.SEQC_R1");
const QString seqcPrefix2 = QStringLiteral("PLC2.LINE1.SEQC_R2");

void addSlotTags(FakeTagProvider &tags, const QString &prefix, int positions, int state = 0)
{
    tags.addTag(prefix + "_Sost", IWemCurrentTag::TagInt, state);
    tags.addTag(prefix + "_Current", IWemCurrentTag::TagInt, 0);
    tags.addTag(prefix + "_Code", IWemCurrentTag::TagInt, 0);
    for (int k = 0; k < positions; ++k) {
        tags.addTag(prefix + "_Address" + QString::number(k), IWemCurrentTag::TagInt, 7);
        tags.addTag(prefix + "_ModeFlags" + QString::number(k), IWemCurrentTag::TagInt, 0);
        tags.addTag(prefix + "_Delays" + QString::number(k), IWemCurrentTag::TagInt, 0);
    }
}

// The route set's slot base ^.LINE1 in PLC2 and the routes database of the fixture.
void configureSeqcSet(EqSEQCSet *set, const RoutesFixture &routes)
{
    set->setTagPath(QStringLiteral("^.LINE1"));
    set->setTagRoot(QStringLiteral("PLC2"));
    set->setGetHost(routes.db.host());
    set->setGetPath(routes.db.path());
    set->setGetUser(routes.db.user());
    set->setGetPassword(routes.db.password());
    set->addVarName(QStringLiteral("R1"));
}

// The route dialog's table of the chosen route's devices (the one of eleven columns).
QTableWidget *devicesOf(QDialog *d)
{
    for (QTableWidget *table : d->findChildren<QTableWidget *>()) {
        if (table->columnCount() == RouteDeviceTable::ColumnCount)
            return table;
    }
    return nullptr;
}

// Chooses the route in the given row of the route dialog and presses OK (or CANCEL). The
// routes, and the devices of the route chosen, come off the GUI thread while the dialog
// is open.
std::function<int(QDialog *)> chooseRoute(int row, int result = QDialog::Accepted, bool *editable = nullptr,
                                          std::function<void()> meanwhile = {})
{
    return [=](QDialog *d) {
        if (!qobject_cast<RoutesDialog *>(d))
            return int(QDialog::Rejected);
        auto *routes = d->findChild<QTableWidget *>(QStringLiteral("routesTable"));
        if (!wemtest::waitUntil([&] { return routes->rowCount() > 0; }))
            return int(QDialog::Rejected);
        if (row >= 0) {
            routes->setCurrentCell(row, 1);
            QTableWidget *devices = devicesOf(d);
            wemtest::waitUntil([&] { return devices->rowCount() > 0; });
        }
        if (editable)
            *editable = d->findChild<QPushButton *>(QStringLiteral("btnAdd"))->isVisibleTo(d);
        if (meanwhile)
            meanwhile();
        return result;
    };
}

// A route set "SEQC" with the slots R1 and R2 (tag path ^.LINE1, root PLC2), its
// provider's tags, a routes database with the route "М1" of three mechanisms, a message
// store for the journal and a project whose user holds the right to start routes. Given
// a routes path, the set looks there instead of in the fixture's database; otherwise it
// has attached the fixture's.
struct SeqcStation : EquipmentPlant
{
    RoutesFixture routes;
    FakeMessageStore store;
    VisualProject project;
    EqSEQCSet *set = addToFolder(new EqSEQCSet, QStringLiteral("SEQC"));
    int route = 0;
    int rowA = 0;

    explicit SeqcStation(int positions = 5, int state = 0, const QString &routesPath = QString())
    {
        configureSeqcSet(set, routes);
        if (!routesPath.isEmpty()) {
            set->setGetHost(QString());
            set->setGetPath(routesPath);
        }
        set->addVarName(QStringLiteral("R2"));
        set->setVisualProject(&project);
        addSlotTags(provider, seqcPrefix, positions, state);
        addSlotTags(provider, seqcPrefix2, positions);
        route = routes.addRoot(QStringLiteral("М1"));
        RoutesChain transparent;
        transparent.transparent = 1;
        RoutesChain all;
        all.transparent = 3;
        all.armo = all.ctrlProd = all.prod = all.ctrlOnly = all.soleOwner = 1;
        RoutesChain delays;
        delays.timestart = 3;
        delays.timestop = 5;
        rowA = routes.addChainRow(route, routes.addMechanism(QStringLiteral("Н-1"), 12), 0, transparent);
        routes.addChainRow(route, routes.addMechanism(QStringLiteral("К-1"), 13), 1, all);
        routes.addChainRow(route, routes.addMechanism(QStringLiteral("В-1"), 14), 2, delays);
        const QDir dir(wemtest::workDir());
        controller.setUp(dir.filePath("seqc.project.ini"), dir.filePath("wemadmin.ini"), &store);
        run();
        if (routesPath.isEmpty() && !wemtest::waitUntil([this] { return routesAttached(); }))
            qWarning("SeqcStation: the routes database was not attached");
        tick(2);
        allow({3});
    }
    bool routesAttached() const { return set->routesDatabase() && set->routesDatabase()->isConnected(); }
    // Lets the read of a chosen route, which runs off the GUI thread, come back.
    bool settle() const
    {
        return wemtest::waitUntil([this] { return !set->isReadingRoute(); });
    }
    // Runs the set again with the routes database on another host (a proxy to the test
    // server); false when it did not attach there.
    bool attachThrough(const QString &host)
    {
        group.workStop();
        set->setGetHost(host);
        run();
        const bool attached = wemtest::waitUntil([this] { return routesAttached(); });
        tick(2);
        return attached;
    }
    void allow(const QList<int> &rights) { project.user()->setClassic(QStringLiteral("Иванов"), 5, rights); }
    void act(const QString &name, int action)
    {
        QString n = name;
        set->apply_actionsByTag(n, action);
    }
    QMap<QString, int> writes() const
    {
        QMap<QString, int> values;
        for (const FakeTagProvider::Write &w : provider.writes())
            values.insert(w.name, w.value.toInt());
        return values;
    }
};

} // namespace

class TestEqSEQCSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void slotsFollowTheVariableNames()
    {
        SeqcStation s;
        QCOMPARE(s.set->tagBase(), QStringLiteral("PLC2.LINE1.SEQC"));
        QCOMPARE(s.set->slotCount(), 2);
        QCOMPARE(s.set->slotAt(0)->prefix, seqcPrefix.toUtf8());
        QCOMPARE(s.set->slotAt(1)->number, quint8(1));
        QCOMPARE(s.set->slotAt(0)->stateIndex, s.provider.tagIndex(seqcPrefix + "_Sost"));
        QCOMPARE(s.set->slotAt(0)->codeIndex, s.provider.tagIndex(seqcPrefix + "_Code"));
        s.set->addVarName(QStringLiteral("R1"));
        s.set->addVarName(QStringLiteral("r1"));
        QCOMPARE(s.set->varNames(), (QStringList{"R1", "R2", "r1"}));
        QVERIFY(s.set->hasVarName(QStringLiteral("r1")));
        QVERIFY(!s.set->hasVarName(QStringLiteral("R3")));
        s.group.workStop();
        QCOMPARE(s.set->slotCount(), 0);
        QCOMPARE(s.set->varNames().size(), 3);
    }

    void words_data()
    {
        QTest::addColumn<int>("transparent");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("timestart");
        QTest::addColumn<int>("timestop");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("delay");
        QTest::newRow("transparency 1") << 1 << 0 << 0 << 0 << 258 << 0;
        QTest::newRow("transparency 2") << 2 << 0 << 0 << 0 << 516 << 0;
        QTest::newRow("transparency 3, every flag") << 3 << 1 << 0 << 0 << 895 << 0;
        QTest::newRow("delays 3 and 5") << 0 << 0 << 3 << 5 << 0 << 773;
        QTest::newRow("stop delay 300 is not masked") << 0 << 0 << 1 << 300 << 0 << 556;
    }
    void words()
    {
        QFETCH(int, transparent);
        QFETCH(int, flags);
        QFETCH(int, timestart);
        QFETCH(int, timestop);
        StructRoots d;
        d.fl_transparent = transparent;
        d.fl_armo = d.fl_ctrlprod = d.fl_prod = d.FL_CTRLONLY = d.fl_soleowner = flags;
        d.timestart = timestart;
        d.timestop = timestop;
        QTEST(EqSEQCSet::modeWord(d), "mode");
        QTEST(EqSEQCSet::delayWord(d), "delay");
    }

    void aChosenRouteIsLoadedWholeAndJournalled()
    {
        SeqcStation s;
        ModalScript modals;
        bool editable = true;
        modals.answer(chooseRoute(0, QDialog::Accepted, &editable));
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(s.settle());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(!editable);
        const QMap<QString, int> w = s.writes();
        QCOMPARE(w.value(seqcPrefix + "_Address0"), 12);
        QCOMPARE(w.value(seqcPrefix + "_Address1"), 13);
        QCOMPARE(w.value(seqcPrefix + "_Address2"), 14);
        QCOMPARE(w.value(seqcPrefix + "_ModeFlags0"), 258);
        QCOMPARE(w.value(seqcPrefix + "_ModeFlags1"), 895);
        QCOMPARE(w.value(seqcPrefix + "_Delays2"), 773);
        QCOMPARE(w.value(seqcPrefix + "_Address3"), 65535);
        QCOMPARE(w.value(seqcPrefix + "_Code"), 3);
        QVERIFY(!w.contains(seqcPrefix + "_Address4"));
        QVERIFY(!w.contains(seqcPrefix + "_ModeFlags3"));
        QCOMPARE(w.size(), 11);
        QCOMPARE(s.store.savedTexts.size(), 1);
        QCOMPARE(s.store.savedTexts.first().data, QStringLiteral("Загрузка: слот R1, маршрут \"М1\", устройств 3"));
        QCOMPARE(s.store.savedTexts.first().userId, 5);
    }

    void onlyAUserWithTheEditRightEditsInTheDialog()
    {
        SeqcStation s;
        s.allow({3, 10});
        ModalScript modals;
        bool editable = false;
        modals.answer(chooseRoute(0, QDialog::Rejected, &editable));
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(editable);
        QVERIFY(s.provider.writes().isEmpty());
    }

    void theWrongRouteNeverReachesTheController_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("start delay 300") << "update rootdevices set timestart = 300 where id = ?" << "задержка старта";
        QTest::newRow("flag 2") << "update rootdevices set fl_prod = 2 where id = ?" << "признак Пд";
        QTest::newRow("transparency 4") << "update rootdevices set fl_transparent = 4 where id = ?" << "прозрачность";
        QTest::newRow("position the controller lacks") << "" << "PLC2.LINE1.SEQC_R1_Address3";
    }
    void theWrongRouteNeverReachesTheController()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        SeqcStation s(change.isEmpty() ? 3 : 5);
        if (!change.isEmpty())
            QVERIFY(s.routes.run(change, {s.rowA}));
        ModalScript modals;
        modals.answer(chooseRoute(0));
        modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(s.settle());
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY2(modals.seen().last().text.contains(message), qPrintable(modals.seen().last().text));
        QVERIFY(s.provider.writes().isEmpty());
        QVERIFY(s.store.savedTexts.isEmpty());
    }

    void nothingIsWrittenWithoutAChosenRoute_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("messages");
        QTest::newRow("OK without a route") << -1 << int(QDialog::Accepted) << 2;
        QTest::newRow("cancelled") << 0 << int(QDialog::Rejected) << 1;
    }
    void nothingIsWrittenWithoutAChosenRoute()
    {
        QFETCH(int, row);
        QFETCH(int, result);
        QFETCH(int, messages);
        SeqcStation s;
        ModalScript modals;
        modals.answer(chooseRoute(row, result));
        if (messages > 1)
            modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(s.settle());
        QCOMPARE(modals.seen().size(), messages);
        QVERIFY(s.provider.writes().isEmpty());
    }

    void aProjectStoppedWhileTheDialogIsOpenGetsNothing()
    {
        SeqcStation s;
        ModalScript modals;
        modals.answer(chooseRoute(0, QDialog::Accepted, nullptr, [&s] { s.group.workStop(); }));
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(s.settle());
        QVERIFY(s.provider.writes().isEmpty());
    }

    void aRunningOrUnreadSlotIsRefused_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("linkJustBack");
        QTest::newRow("loading a running slot") << int(EqSEQCSet::SelectAction) << false;
        QTest::newRow("clearing a running slot") << int(EqSEQCSet::ClearAction) << false;
        QTest::newRow("clearing before the state was read again") << int(EqSEQCSet::ClearAction) << true;
    }
    void aRunningOrUnreadSlotIsRefused()
    {
        QFETCH(int, action);
        QFETCH(bool, linkJustBack);
        SeqcStation s(5, linkJustBack ? 0 : 1);
        if (linkJustBack) {
            s.provider.setReady(false);
            s.tick();
            s.provider.setReady(true);
        }
        ModalScript modals;
        modals.answer(0);
        s.act(QStringLiteral("R1"), action);
        QCOMPARE(modals.seen().size(), 1);
        if (!linkJustBack && action == EqSEQCSet::ClearAction)
            QCOMPARE(modals.seen().first().text, QStringLiteral("В невозможно очистить маршрут не в стопе"));
        QVERIFY(s.provider.writes().isEmpty());
    }

    void aStoppedSlotIsCleared_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withState");
        QTest::newRow("state 0") << 0 << true;
        QTest::newRow("state -1") << -1 << true;
        QTest::newRow("no state tag") << 0 << false;
    }
    void aStoppedSlotIsCleared()
    {
        QFETCH(int, state);
        QFETCH(bool, withState);
        SeqcStation s(5, state);
        if (!withState) {
            s.group.workStop();
            s.provider.clearTags();
            addSlotTags(s.provider, QStringLiteral("PLC2.LINE1.SEQC_X"), 1);
            s.provider.addTag(seqcPrefix + "_Code", IWemCurrentTag::TagInt, 3);
            s.provider.addTag(seqcPrefix + "_Address0", IWemCurrentTag::TagInt, 12);
            s.run();
            s.tick();
        }
        s.act(QStringLiteral("R1"), EqSEQCSet::ClearAction);
        const QMap<QString, int> w = s.writes();
        QCOMPARE(w.size(), 2);
        QCOMPARE(w.value(seqcPrefix + "_Address0"), 65535);
        QCOMPARE(w.value(seqcPrefix + "_Code"), 0);
        QCOMPARE(s.store.savedTexts.size(), 1);
    }

    void clearingLooksAtTheSlotAgainAfterTheCard_data()
    {
        QTest::addColumn<bool>("linkDrops"); // else the slot starts
        QTest::newRow("the slot started meanwhile") << false;
        QTest::newRow("the link dropped and came back meanwhile") << true;
    }
    void clearingLooksAtTheSlotAgainAfterTheCard()
    {
        // The user's rules want the card for route actions; while it is awaited the
        // refreshes go on and see the slot change.
        QFETCH(bool, linkDrops);
        SeqcStation s;
        FakeCardReader reader;
        s.project.setCardReader(WemLink(&reader));
        makeCardUser(s.project.user(), QStringLiteral("Seqc*"));
        ModalScript modals;
        modals.answer(layCardAfter(reader, [&] {
            if (linkDrops) {
                s.provider.setReady(false);
                s.tick();
                s.provider.setReady(true);
            } else {
                s.provider.setValue(seqcPrefix + "_Sost", 1);
                s.tick();
            }
        }));
        modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::ClearAction);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().first().className, QStringLiteral("CardConfirmDialog"));
        if (!linkDrops)
            QCOMPARE(modals.seen().last().text, QStringLiteral("В невозможно очистить маршрут не в стопе"));
        QVERIFY(s.provider.writes().isEmpty());
        QVERIFY(s.store.savedTexts.isEmpty());
    }

    void withoutTheRightNothingHappens()
    {
        SeqcStation s;
        s.allow({4});
        ModalScript modals;
        modals.answer(0); // the refusal
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::ClearAction);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().first().text, QStringLiteral("Недостаточно прав на выполнение операции!"));
        QVERIFY(s.provider.writes().isEmpty());
        QVERIFY(s.store.savedTexts.isEmpty());
    }

    void otherCodesAndUnknownNamesDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("action");
        QTest::newRow("code 3") << "R1" << 3;
        QTest::newRow("code 24") << "R1" << 24;
        QTest::newRow("stop only traces") << "R1" << int(EqSEQCSet::StopAction);
        QTest::newRow("unknown name") << "R9" << int(EqSEQCSet::SelectAction);
        QTest::newRow("name in other case") << "r1" << int(EqSEQCSet::ClearAction);
    }
    void otherCodesAndUnknownNamesDoNothing()
    {
        QFETCH(QString, name);
        QFETCH(int, action);
        SeqcStation s;
        // A modal window would fail the test: none may open.
        s.act(name, action);
        QVERIFY(s.provider.writes().isEmpty());
        QVERIFY(s.store.savedTexts.isEmpty());
    }

    void conflictsAreFoundAtAnyPosition_data()
    {
        // The addresses of the routes in slots R1 and R2, each followed by the end mark.
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("same device at position 0") << QList<int>{12} << QList<int>{12} << true;
        QTest::newRow("no device in common") << QList<int>{12, 20} << QList<int>{13, 21} << false;
        QTest::newRow("shared at positions 1 and 0") << QList<int>{12, 13} << QList<int>{13, 14} << true;
        QTest::newRow("shared at positions 0 and 2") << QList<int>{30, 31} << QList<int>{10, 11, 30} << true;
        QTest::newRow("shared at the same later position") << QList<int>{12, 20} << QList<int>{13, 20} << true;
        QTest::newRow("only the low 16 bits count") << QList<int>{12, 20} << QList<int>{20 + 65536} << true;
        QTest::newRow("an empty route") << QList<int>{} << QList<int>{12} << false;
        QTest::newRow("after the end mark nothing counts") << QList<int>{12, 65535, 13} << QList<int>{13} << false;
        // The controller has five positions per slot: a route that fills them has no end
        // mark, and the positions it lacks are no device 0.
        QTest::newRow("a full slot ends with its last position") << QList<int>{12, 13, 14, 15, 16} << QList<int>{0}
                                                                  << false;
        QTest::newRow("device 0 in a full slot counts") << QList<int>{12, 13, 14, 15, 0} << QList<int>{0} << true;
    }
    void conflictsAreFoundAtAnyPosition()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(bool, conflict);
        SeqcStation s;
        const auto load = [&s](const QString &prefix, const QList<int> &addresses) {
            for (int k = 0; k <= addresses.size(); ++k)
                s.provider.setValue(prefix + "_Address" + QString::number(k), k < addresses.size() ? addresses.at(k)
                                                                                                   : 65535);
        };
        load(seqcPrefix, first);
        load(seqcPrefix2, second);
        QCOMPARE(s.set->routesShareDevice(0, 1), conflict);
        QCOMPARE(s.set->routesShareDevice(1, 0), conflict);
        QCOMPARE(s.set->routeSetInAnotherSlot(0), conflict);
        QCOMPARE(s.set->routeSetInAnotherSlot(1), conflict);
    }

    void aStartInConflictIsRefused()
    {
        SeqcStation s;
        const auto set = [&s](const QString &prefix, int k, int value) {
            s.provider.setValue(prefix + "_Address" + QString::number(k), value);
        };
        set(seqcPrefix, 0, 12);
        set(seqcPrefix, 1, 13);
        set(seqcPrefix, 2, 65535);
        set(seqcPrefix2, 0, 13);
        set(seqcPrefix2, 1, 65535);

        ModalScript modals;
        modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::StartAction);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(s.store.savedTexts.isEmpty());
        set(seqcPrefix2, 0, 65535);
        s.act(QStringLiteral("R1"), EqSEQCSet::StartAction);
        QCOMPARE(s.store.savedTexts.size(), 1);
        QVERIFY(s.provider.writes().isEmpty());
    }

    void theRoutesDatabaseIsAttachedAgainWhileItIsDown()
    {
        ClassLogSpy log;
        const QString later = wemtest::workDir() + QStringLiteral("/routes-later.fdb");
        QFile::remove(later);
        SeqcStation s(5, 0, later);
        QVERIFY(s.set->routesDatabase());
        ModalScript modals;
        modals.answer(1);
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains(EqSEQCSet::noRoutesDbText()));
        // The operator reads which database is missing.
        QVERIFY2(modals.seen().at(0).text.contains(later), qPrintable(modals.seen().at(0).text));
        QVERIFY(!s.routesAttached());
        // The retries while it is missing log its fault once, as it begins.
        const QString down = QStringLiteral("SEQC: база маршрутов не подключена");
        QVERIFY(wemtest::waitUntil([&] { return log.count(down) > 0; }));
        for (int retry = 0; retry < 3; ++retry) {
            WemClock::advance(FbAttacher::retryIntervalMs);
            QTest::qWait(500);
        }
        QVERIFY2(log.count(down) == 1, qPrintable(log.entries().join(QLatin1Char('\n'))));
        QVERIFY(QFile::copy(s.routes.db.path(), later));
        QFile(later).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                    | QFile::ReadOther | QFile::WriteOther);
        // Attached in the background by a retry, without an action asking. The attaches
        // run on a worker in real time, which a loaded machine stretches: the first one
        // (of the missing file) may still be under way at the first retry, which then
        // starts nothing. So the clock moves retry by retry, each given a second of real
        // time, for as long as a minute.
        QVERIFY(wemtest::paceClockUntil([&] { return s.routesAttached(); }, FbAttacher::retryIntervalMs, 1000,
                                        60000));
        // And its end once.
        QCOMPARE(log.count(QStringLiteral("SEQC: база маршрутов\nБаза данных снова отвечает.")), 1);
        QCOMPARE(log.count(down), 1);
        modals.answer(chooseRoute(0));
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(s.settle());
        QCOMPARE(s.writes().value(seqcPrefix + "_Code"), 3);
    }

    // A routes database whose file the engine may not write, as in a run folder on a
    // read-only file system, where the log cannot be written either: the refusal of a load
    // names the database and the engine's reason.
    void aRoutesDatabaseRefusedForItsFilesRightsIsNamedWithTheReason()
    {
        if (FbTestDb::serverRun())
            QSKIP("the server opens the file, with its own rights");
        FbTestDb refused({FbTestDb::routesSchema()}, QStringLiteral("routes.fdb"));
        QVERIFY2(refused.isValid(), qPrintable(refused.errorText()));
        ReadOnlyFolder readOnly(QFileInfo(refused.path()).absolutePath());
        if (!readOnly.isReadOnly())
            QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + readOnly.why()));
        ClassLogSpy log;
        SeqcStation s(5, 0, refused.path());
        QVERIFY(wemtest::waitUntil([&] { return log.count(QStringLiteral("база маршрутов не подключена")) > 0; }));
        ModalScript modals;
        modals.answer(1);
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QCOMPARE(modals.seen().size(), 1);
        const QString text = modals.seen().at(0).text;
        QVERIFY2(text.startsWith(EqSEQCSet::noRoutesDbText() + QLatin1Char('\n') + refused.path() + QLatin1Char('\n'))
                     && text.contains(QStringLiteral("no permission for read-write access")),
                 qPrintable(text));
        QVERIFY(s.provider.writes().isEmpty());
    }

    void aRouteButtonOnASilentRoutesServerNeitherStallsNorGoesUnsaid()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        SeqcStation s(5, 0, silent.firebirdPath(QStringLiteral("routes.fdb")));
        ModalScript modals;
        modals.answer(1).answer(1).answer(1);
        // Measured from the second press on: the first window of a program pays for setting
        // up its fonts, which is no wait on the server.
        std::unique_ptr<StallMeter> meter;
        for (int i = 0; i < 3; ++i) {
            if (i == 1)
                meter = std::make_unique<StallMeter>();
            s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
            QVERIFY(wemtest::advanceUntil([&] { return modals.seen().size() == i + 1; },
                                          FbAttacher::connectTimeoutMs * 2));
            QVERIFY(modals.seen().at(i).text.contains(EqSEQCSet::noRoutesDbText()));
            // Past the attach's timeout, so that the next press finds it given up on.
            WemClock::advance(FbAttacher::connectTimeoutMs + 100);
            QCoreApplication::processEvents();
        }
        // The attach did go to the server, on a worker.
        QVERIFY(wemtest::waitUntil([&] { return silent.connectionCount() >= 1; }, 5000));
        QVERIFY2(meter->longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter->longestMs())));
        meter->stop();
        QVERIFY(s.provider.writes().isEmpty());
    }

    // The chosen route is read off the GUI thread; what happened to the slot meanwhile
    // decides whether it is written: the last thing the operator did to a slot stands, and
    // a slot that started is refused.
    void aRouteReadMeanwhileGoesOnlyIntoAnUntouchedStoppedSlot_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("writes");
        QTest::newRow("nothing") << "" << 0 << 11;
        QTest::newRow("the slot started") << "start" << 1 << 0;
        QTest::newRow("the slot cleared") << "clear" << 0 << 2;
        QTest::newRow("the project stopped") << "stop" << 0 << 0;
    }
    void aRouteReadMeanwhileGoesOnlyIntoAnUntouchedStoppedSlot()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, refusals);
        QFETCH(int, writes);
        SeqcStation s;
        ModalScript modals;
        modals.answer(chooseRoute(0));
        if (refusals)
            modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        // The read was handed over and has not come back yet: its answer is queued.
        QVERIFY(s.set->isReadingRoute());
        if (meanwhile == "start") {
            s.provider.setValue(seqcPrefix + "_Sost", 1);
            s.tick();
        } else if (meanwhile == "clear") {
            s.act(QStringLiteral("R1"), EqSEQCSet::ClearAction);
        } else if (meanwhile == "stop") {
            s.group.workStop();
        }
        QVERIFY(s.settle());
        QCOMPARE(modals.seen().size(), 1 + refusals);
        if (refusals)
            QCOMPARE(modals.seen().last().text, QStringLiteral("Слот R1 не в стопе: загрузить маршрут невозможно."));
        QCOMPARE(s.provider.writes().size(), writes);
        if (meanwhile == "clear")
            QCOMPARE(s.writes().value(seqcPrefix + "_Address0"), 65535);
    }

    // The chosen route comes back while a refresh shows its state text, whose pause lets
    // the answer in: a refusal's window opens once the refresh has ended, and the
    // refreshes go on while the operator reads it.
    void aRefusalReadBackAtARefreshOpensOutsideTheRefresh_data()
    {
        QTest::addColumn<QString>("change"); // "start" starts the slot while the route is read
        QTest::addColumn<QString>("message");
        QTest::newRow("the slot started") << "start" << "Слот R1 не в стопе: загрузить маршрут невозможно.";
        QTest::newRow("a start delay the controller must not get")
            << "update rootdevices set timestart = 300 where id = ?" << "задержка старта";
    }
    void aRefusalReadBackAtARefreshOpensOutsideTheRefresh()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        SeqcStation s;
        WindowAnsweredAtARefresh watch(s.controller);
        s.tick(3);
        QCOMPARE(s.controller.state(), int(ProcessController::Working));
        if (change != "start")
            QVERIFY(s.routes.run(change, {s.rowA}));
        ModalScript modals;
        modals.answer(chooseRoute(0));
        modals.answer(watch.window(0));
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(s.set->isReadingRoute());
        if (change == "start")
            s.provider.setValue(seqcPrefix + "_Sost", 1);
        // The refresh waits until the read is back, so that its state text's pause lets
        // the answer in.
        watch.holdEachRefresh();
        s.tick();
        QVERIFY(s.settle());
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY2(modals.seen().last().text.contains(message), qPrintable(modals.seen().last().text));
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        QVERIFY(s.provider.writes().isEmpty());
    }

    // The routes server falls silent after the set attached (a relay stops passing
    // anything): neither the route dialog nor the read of the chosen route holds the
    // screen, and the operator reads that the routes database does not answer.
    void aRoutesServerFallingSilentAfterTheAttachNeitherStallsNorGoesUnsaid_data()
    {
        // Where the server falls silent: 0 before the routes are read, 1 before the chosen
        // route's devices are shown, 2 before the chosen route is read for the slot.
        QTest::addColumn<int>("stallAt");
        QTest::addColumn<QString>("said");
        QTest::newRow("reading the routes") << 0 << "База маршрутов не отвечает";
        QTest::newRow("reading the chosen route's devices") << 1 << "База маршрутов не отвечает";
        QTest::newRow("reading the chosen route for the slot") << 2 << EqSEQCSet::routesDbSilentText();
    }
    void aRoutesServerFallingSilentAfterTheAttachNeitherStallsNorGoesUnsaid()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        QFETCH(int, stallAt);
        QFETCH(QString, said);
        SeqcStation s;
        auto proxy = std::make_unique<StallingProxy>(quint16(s.routes.db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        QVERIFY(s.attachThrough(proxy->firebirdHost()));
        ModalScript modals;
        // A first choice with the server answering: the dialog's statements attach, and the
        // first window pays for setting up its fonts, which is no wait on the server.
        modals.answer(chooseRoute(0, QDialog::Rejected));
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QCOMPARE(modals.seen().size(), 1);

        StallingProxyRescue rescue(proxy);
        if (stallAt == 0)
            proxy->stall();
        StallMeter meter;
        QString status;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<RoutesDialog *>(d);
            auto *routes = d->findChild<QTableWidget *>(QStringLiteral("routesTable"));
            if (stallAt > 0) {
                wemtest::waitUntil([&] { return routes->rowCount() > 0; });
                if (stallAt == 1)
                    proxy->stall();
                routes->setCurrentCell(0, 1);
            }
            if (stallAt == 2) {
                QTableWidget *devices = devicesOf(d);
                wemtest::waitUntil([&] { return devices->rowCount() > 0; });
                proxy->stall();
            } else {
                wemtest::advanceUntil([&] { return !dialog->statusText().isEmpty(); },
                                      FbAttacher::connectTimeoutMs * 2);
            }
            status = dialog->statusText();
            return int(QDialog::Accepted);
        });
        modals.answer(0);
        s.act(QStringLiteral("R1"), EqSEQCSet::SelectAction);
        QVERIFY(wemtest::advanceUntil([&] { return modals.seen().size() == 3; }, FbAttacher::connectTimeoutMs * 2));
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        if (stallAt < 2) {
            QVERIFY2(status.contains(said), qPrintable(status));
            // Nothing was chosen: the OK is refused.
            QVERIFY2(modals.seen().at(2).text.contains(QStringLiteral("Маршрут не выбран")),
                     qPrintable(modals.seen().at(2).text));
        } else {
            QVERIFY2(modals.seen().at(2).text.contains(said), qPrintable(modals.seen().at(2).text));
        }
        QVERIFY(s.provider.writes().isEmpty());
        QVERIFY(s.store.savedTexts.isEmpty());
    }

    void aLoadedRouteIsInTheSimulatorWithinTwoCycles()
    {
        RoutesFixture routes;
        KvBusPlant kv;
        for (const QString &suffix : {"_Sost", "_Current", "_Code"})
            kv.sim.addTag(seqcPrefix + suffix, KvBusTag::ttINT, 0);
        for (int k = 0; k < 5; ++k) {
            for (const QString &kind : {"_Address", "_ModeFlags", "_Delays"})
                kv.sim.addTag(seqcPrefix + kind + QString::number(k), KvBusTag::ttINT, 7);
        }
        auto *set = kv.plant.addToFolder(new EqSEQCSet, QStringLiteral("SEQC"));
        configureSeqcSet(set, routes);
        VisualProject project;
        project.user()->setClassic(QStringLiteral("Иванов"), 5, {3});
        set->setVisualProject(&project);
        const int route = routes.addRoot(QStringLiteral("М1"));
        for (int i = 0; i < 3; ++i)
            routes.addChainRow(route, routes.addMechanism(QStringLiteral("Н-%1").arg(i), 30 + i), i);
        QVERIFY(kv.connect());
        kv.plant.run();
        QVERIFY(wemtest::waitUntil([&] { return set->routesDatabase() && set->routesDatabase()->isConnected(); }));
        QVERIFY(kv.tick());
        QVERIFY(kv.tick());
        ModalScript modals;
        modals.answer(chooseRoute(0));
        QString name = QStringLiteral("R1");
        int action = EqSEQCSet::SelectAction;
        set->apply_actionsByTag(name, action);
        QVERIFY(wemtest::waitUntil([&] { return !set->isReadingRoute(); }));
        QVERIFY(kv.tick());
        QVERIFY(kv.tick());
        for (int k = 0; k < 3; ++k)
            QCOMPARE(kv.sim.valueOf(seqcPrefix + "_Address" + QString::number(k)).toInt(), 30 + k);
        QCOMPARE(kv.sim.valueOf(seqcPrefix + "_Address3").toInt(), 65535);
        QCOMPARE(kv.sim.valueOf(seqcPrefix + "_Address4").toInt(), 7);
        QCOMPARE(kv.sim.valueOf(seqcPrefix + "_Code").toInt(), 3);
    }
};

WEM_TEST_MAIN(TestEqSEQCSet)
#include "tst_eqseqcset.moc"
