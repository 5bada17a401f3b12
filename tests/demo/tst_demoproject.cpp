// The demo as a newcomer meets it, in one process and offscreen: the demo's databases
// made from our schema files and the demo's rows, the demo plant on the KvBus simulator,
// and the program's main window running the demo project. The demo operator logs in
// through the login dialog, opens the unit panel of a stopped conveyor and switches it
// on with its confirmation; the command reaches the plant, the plant starts the machine,
// the machine object shows it running, and the journal row is in the message database.
// With WEM_SCREENSHOT_DIR set, the main screen, the unit panel and the alarm strip with
// an alarm are saved there as pictures.

#include "tests/support/wemtest.h"

#include "app/mainwindow.h"
#include "app/wemimagebox.h"
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "messages/wemalarmmessage.h"
#include "app/wemproject.h"
#include "app/wemuser.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqmchb.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "messages/messageprocessmodul.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbusthread.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/stationdblogin.h"
#include "tests/app/stationstore.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tools/demoplant/demoplant.h"
#include "tools/demousers/demousers.h"
#include "tools/fbcreatedb/fbschemascript.h"
#include "tools/kvbussim/kvbussimserver.h"
#include "visual/vismcha.h"
#include "visual/vismchbeditor.h"
#include "visual/visseqcbutton.h"
#include "visual/visuniteditor.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString demoDir = QStringLiteral(WEM_DEMO_DIR);
const QString schemaDir = QStringLiteral(WEM_SCHEMA_DIR);
const QString machineBase = QStringLiteral("Trans.MCHB_K3");

using wemtest::waitUntil;

void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("WEM_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    widget->grab().save(QDir(dir).filePath(name));
}

} // namespace

class TestDemoProject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        if (FbTestDb::serverRun())
            QSKIP("the demo runs embedded");
        // The database providers take their login from the station's file.
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
    }

    void init() { WemClock::useTestClock(); }

    void operatorSwitchesAConveyorOn()
    {
        // The demo's databases, as the demo command makes them.
        QTemporaryDir run;
        QVERIFY(run.isValid());
        const auto create = [&](const QString &file, const QStringList &schemas) {
            IBPP::Database db(QString(), run.filePath(file), QString(), QString(), QString(), QStringLiteral("WIN1251"));
            QString error;
            const bool made = FbSchemaScript::createDatabase(db, schemas, error);
            if (!made)
                qWarning("%s", qPrintable(error));
            return made;
        };
        QVERIFY(create("messages.fdb", {schemaDir + "/messages.sql", demoDir + "/messages-demo.sql"}));
        QVERIFY(create("tags.fdb", {schemaDir + "/tagarchive.sql"}));
        QVERIFY(create("users.fdb", {schemaDir + "/userex.sql", demoDir + "/userex-demo.sql"}));
        QVERIFY(create("routes.fdb", {schemaDir + "/routes.sql", demoDir + "/routes-demo.sql"}));
        QMap<QString, QString> passwords;
        QString error;
        QVERIFY2(DemoUsers::setPasswords(IBPP::Database(QString(), run.filePath("users.fdb"), QString(), QString(),
                                                        QString(), QStringLiteral("WIN1251")),
                                         {QStringLiteral("Оператор")}, &passwords, &error),
                 qPrintable(error));

        // The plant.
        KvBusSimServer sim;
        QVERIFY2(sim.loadTable(demoDir + "/plant.tags", &error), qPrintable(error));
        DemoPlant::Options options;
        options.alarmEveryMs = 0;
        DemoPlant plant(sim, options);
        plant.scan();
        const int port = sim.start(0);
        QVERIFY(port > 0);

        // The demo project, pointed at this plant and these databases as the demo command
        // points its copy.
        for (const char *page : {"elevator.vpr", "elevator.Providers.vpg", "elevator.Equipment.vpg", "elevator.Screens.vpg"}) {
            QFile source(demoDir + "/" + QLatin1String(page));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(source.readAll());
            text.replace(QStringLiteral("<property propname=\"hostPort\">17420</property>"),
                         QStringLiteral("<property propname=\"hostPort\">%1</property>").arg(port));
            for (const char *file : {"messages.fdb", "tags.fdb", "users.fdb", "routes.fdb"})
                text.replace(QStringLiteral(">%1<").arg(QLatin1String(file)),
                             QStringLiteral(">%1<").arg(run.filePath(QLatin1String(file))));
            QFile copy(run.filePath(QLatin1String(page)));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(text.toUtf8());
        }
        QFile project(run.filePath("elevator.vpr"));

        // The program runs it (its start-up has filled the class registry).
        registerComponentClasses();
        MainWindow window;
        // The pictures the build rendered, as the demo finds them beside its run folder.
        imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
        QPointer<WemProject> root = window.runProject(project.fileName(), nullptr);
        QVERIFY(root);
        auto *screens = root->findChild<VisualProject *>(QStringLiteral("Screens"));
        auto *client = root->findChild<KvBusClient *>(QStringLiteral("TagServer"));
        auto *messageDb = root->findChild<DpIBPPDB *>(QStringLiteral("MessageDb"));
        auto *alarms = root->findChild<MessageProcessModul *>(QStringLiteral("Alarms"));
        auto *machine = root->findChild<EqMCHB *>(QStringLiteral("K3"));
        auto *picture = screens ? screens->findChild<VisMCHA *>(QStringLiteral("K3")) : nullptr;
        auto *unitPanel = screens ? screens->findChild<VisUnitEditor *>(QStringLiteral("UnitPanel")) : nullptr;
        QVERIFY(screens && client && messageDb && alarms && machine && picture && unitPanel);

        std::atomic_int cycles{0};
        connect(client->thread(), &ProviderThread::dataChanged, this, [&] { ++cycles; }, Qt::DirectConnection);
        // One second of the station and the plant: the controller's tick, the client's
        // cycle that it wakes, and the plant's answer.
        const auto second = [&] {
            const int before = cycles;
            WemClock::advance(1000);
            plant.step(1000);
            waitUntil([&] { return cycles > before || !client->isReady(); }, 5000);
            QCoreApplication::processEvents();
        };

        // The operator presses "Вход": the station connects and asks who logs in.
        ModalScript modals;
        modals.answer(typeLogin(QStringLiteral("Оператор"), passwords.value(QStringLiteral("Оператор"))));
        screens->login();
        for (int i = 0; i < 30 && modals.pending() > 0; ++i) {
            second();
            waitUntil([&] { return messageDb->isOpen() || !messageDb->isOnline(); }, 2000);
        }
        QCOMPARE(modals.pending(), 0);
        QVERIFY(screens->user()->kind != 0);
        QCOMPARE(screens->user()->name, QString("Оператор"));
        for (int i = 0; i < 3; ++i)
            second();
        QCOMPARE(machine->sostValue(), 0);
        saveScreenshot(screens->projectWidget(), "demo-main.png");

        // The unit panel of the transport line, and its scraper conveyor.
        emit picture->activated();
        QVERIFY(unitPanel->panel() && !unitPanel->panel()->isHidden());
        VisMchbEditor *sub = nullptr;
        for (VisSubUnitEditor *shown : unitPanel->shownSubPanels()) {
            auto *candidate = qobject_cast<VisMchbEditor *>(shown);
            if (candidate && candidate->equipment() == machine)
                sub = candidate;
        }
        QVERIFY(sub);
        WemClock::advance(500);
        saveScreenshot(unitPanel->panel(), "demo-unitpanel.png");

        // "ВКЛ", confirmed without the bell.
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->bellOption()->setChecked(false);
            dialog->executeButton()->click();
            return dialog->result();
        });
        QTest::mousePress(sub->manualOnButton(), Qt::LeftButton);
        QTest::mouseRelease(sub->manualOnButton(), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);

        // The command in the plant, the machine starting and then running.
        for (int i = 0; i < 3 && (sim.valueOf(machineBase + "_Control").toInt() & 0x3) != 0x3; ++i)
            second();
        QCOMPARE(sim.valueOf(machineBase + "_Control").toInt() & 0x3, 0x3);
        for (int i = 0; i < 8 && machine->runState() != 1; ++i)
            second();
        QCOMPARE(machine->sostValue(), 1);
        QCOMPARE(machine->runState(), 1);

        // The journal row in the message database.
        QList<WemJournalRecord> rows;
        messageDb->fillMessagesJournal(rows, QString(), WemClock::now().addDays(-1), WemClock::now().addDays(1),
                                       QString(), QString(), QString(), QString(), QString());
        int found = 0;
        for (const WemJournalRecord &row : rows) {
            if (row.data == QStringLiteral("Руч.ВКЛ") && row.userName == QStringLiteral("Оператор"))
                ++found;
        }
        QCOMPARE(found, 1);

        // The route slot of the transport line: the operator chooses the first route.
        auto *selectRoute = screens->findChild<VisSEQCButton *>(QStringLiteral("RouteSelect"));
        QVERIFY(selectRoute);
        modals.answer([](QDialog *d) {
            auto *routes = d->findChild<QTableWidget *>(QStringLiteral("routesTable"));
            if (!routes)
                return int(QDialog::Rejected);
            routes->setCurrentCell(0, 1);
            return int(QDialog::Accepted);
        });
        selectRoute->button()->click();
        QCOMPARE(modals.pending(), 0);
        const QString slot = QStringLiteral("Trans.SEQC_R1");
        for (int i = 0; i < 3 && sim.valueOf(slot + "_Code").toInt() != 4; ++i)
            second();
        QCOMPARE(sim.valueOf(slot + "_Code").toInt(), 4);
        QCOMPARE(sim.valueOf(slot + "_Address0").toInt(), 6);
        QCOMPARE(sim.valueOf(slot + "_Delays1").toInt(), 3 * 256 + 5);
        QCOMPARE(sim.valueOf(slot + "_Address4").toInt(), 65535);

        // An alarm: the machine trips, the alarm strip shows it.
        QVERIFY(plant.trip(machineBase));
        for (int i = 0; i < 4 && !alarms->topActiveMessage(); ++i)
            second();
        QVERIFY(alarms->topActiveMessage());
        QVERIFY(alarms->topActiveMessage()->text().contains(QStringLiteral("Скребковый конвейер 3")));
        saveScreenshot(screens->projectWidget(), "demo-alarm.png");

        root->workStop();
        delete root;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sim.stop();
    }
};

WEM_TEST_MAIN(TestDemoProject)
#include "tst_demoproject.moc"
