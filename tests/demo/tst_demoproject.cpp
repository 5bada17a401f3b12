// The demo as a newcomer meets it, in one process and offscreen: the demo's databases
// made from our schema files and the demo's rows, the demo plant on the KvBus simulator,
// and the program's main window running the demo project. The demo operator logs in
// through the login dialog, opens the unit panel of a stopped conveyor and switches it
// on with its confirmation; the command reaches the plant, the plant starts the machine,
// the machine object shows it running, and the journal row is in the message database.
// The same operator opens a gate valve of the receiving line from its sub-panel and starts
// the drive of the transport line; the engineer sends the trolley over the silos to
// another silo; the plant answers each. With WEM_SCREENSHOT_DIR set, the main screen, the unit panel,
// the alarm strip with an alarm and the silos with the trolley under way are saved
// there as pictures.
// The demo administrator finds the user administration filled, and every page of
// "Настройки проекта" as the demo fills it (the bench line's MLN module searched, silo 1's
// ST5 module forced through the plant's tags and put back); the operator finds the user
// administration empty. "Настройка" on the tool strip opens "Настройки проекта" once the
// administration password is given, and of the logged-in users for the administrator
// alone. At each login the strict service group's program has ended before
// the station connects; "Справка" starts the help window, or raises it when it is open. On the silos the operator may not change the weighing block's batch; the engineer
// changes it from the indicator's pop-up and the plant doses the new batch.
// With WEM_SCREENSHOT_DIR set, the main screen, the unit panel, the alarm strip with an
// alarm and the silos are saved there as pictures.

#include "tests/support/basedbanswer.h"
#include "tests/support/wemtest.h"

#include "app/mainwindow.h"
#include "app/wemimagebox.h"
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "messages/wemalarmmessage.h"
#include "app/wemproject.h"
#include "app/wemctrlbutton.h"
#include "app/wemunit.h"
#include "core/wemuser.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/wemlink.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentsubunit.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqtelega.h"
#include "equipment/eqzdva.h"
#include "equipment/visdlt.h"
#include "equipment/visfreqeditor.h"
#include "equipment/vistelega.h"
#include "equipment/vistelegactrl.h"
#include "equipment/viszdva.h"
#include "equipment/viszdvaeditor.h"
#include "equipment/viszdvteditor.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "messages/messageprocessmodul.h"
#include "core/componentxml.h"
#include "core/wemaction.h"
#include "core/processcontroller.h"
#include "editor/projectbypages.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"
#include "editor/getcompdialog.h"
#include "editor/templates/templatedialog.h"
#include "editor/templates/templateparametereditor.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/tpeparent.h"
#include "editor/templates/tpestring.h"
#include "equipment/eqmdta.h"
#include "equipment/equipmentunit.h"
#include "editor/actions/wemslotsviewer.h"
#include "editor/comptreemodel.h"
#include "editor/wemtreeview.h"
#include "propedit/wemobjectinspector.h"
#include "visual/vismchlabel.h"
#include "providers/comm/comport.h"
#include "providers/comm/comportthread.h"
#include "providers/comm/cpmtermo5.h"
#include "providers/comm/cpmtermomln.h"
#include "providers/comm/vistestermdldat.h"
#include "providers/comm/vistestermdlfind.h"
#include "providers/comm/vistestermdlrks.h"
#include "providers/comm/vistestermodules.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbusthread.h"
#include "providers/db/dpbasedb.h"
#include "app/visinputdialog.h"
#include "equipment/eqvarset.h"
#include "visual/viscoloredtable.h"
#include "visual/viscombobox.h"
#include "visual/visdblabel.h"
#include "visual/visdynamicpic.h"
#include "visual/vislabelwdg.h"
#include "visual/visrouteline.h"
#include "providers/db/dpibpbunkdb.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fbattacher.h"
#include "providers/db/stationdblogin.h"
#include "tests/app/stationstore.h"
#include "tests/support/classlogspy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/listkeys.h"
#include "tests/support/platformclick.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "propedit/pewstringlist.h"
#include "propedit/propedt.h"
#include "tests/support/shellprograms.h"
#include "tools/demoplant/demoplant.h"
#include "tools/demousers/demousers.h"
#include "equipment/vismachwidget.h"
#include "visual/visbunker.h"
#include "visual/bunkupdateui.h"
#include "visual/visbutton.h"
#include "visual/vislinebase.h"
#include "visual/visroutedevsstate.h"
#include "visual/vistext.h"
#include "visual/vistextwdg.h"
#include "core/cp1251.h"
#include "visual/vislabel.h"
#include "visual/vislabelwdg.h"
#include "routes/eqseqcset.h"
#include "routes/routedevicetable.h"
#include "routes/idataprovider.h"
#include "thermo/dptermoarc.h"
#include "thermo/dptermoarcthread.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermosk.h"
#include "thermo/termovalue.h"
#include "thermo/vistermohistorydialog.h"
#include "thermo/vistermosk.h"
#include "thermo/vistermoskeditor.h"
#include "tools/fbcreatedb/fbschemascript.h"
#include "tools/kvbussim/kvbussimserver.h"
#include "tools/modulesim/modulesim.h"
#include "equipment/parametervalueeditor.h"
#include "visual/visindicweigh.h"
#include "visual/vismcha.h"
#include "visual/vismchlabel.h"
#include "visual/vismdta.h"
#include "visual/vissubunit.h"
#include "visual/vistabpage.h"
#include "visual/vismchbeditor.h"
#include "visual/visseqcbutton.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"
#include "admin/processes/cserviceunit.h"
#include "admin/processes/visprocessctrl.h"
#include "admin/processes/winprocess.h"
#include "admin/tagplatemodel.h"
#include "admin/visadmindialog.h"
#include "admin/visaeaddreditorwdg.h"
#include "admin/visaeapplicationwdg.h"
#include "admin/visaeclientwdg.h"
#include "admin/visaecomportswdg.h"
#include "admin/visaedbsettingswdg.h"
#include "admin/visaeframetermomln.h"
#include "admin/visaetagtblwdg.h"
#include "admin/visaetermost5wdg.h"
#include "admin/visaeuserswdg.h"
#include "admin/visadminsettingseditor.h"
// The peripheral pages of "Настройка".
#include "admin/visaecompsproblwdg.h"
#include "admin/visaeextprogramwdg.h"
#include "admin/visaemanagerprcwdg.h"
#include "admin/visaereportpagewdg.h"
#include "admin/visaeseqcedtwdg.h"
#include "admin/visaetaglistwidget.h"
#include "routes/routesall.h"
#include "users/dpfbuserex.h"
#include "users/userexadmingate.h"
#include "users/userexadminwdg.h"
#include "users/userexcardlogdlg.h"
#include "users/visuserexadmin.h"
#include "visual/visbutton.h"
#include "visual/vislevel.h"
#include "visual/vistoollabel.h"
#include "visual/passworddialog.h"
#include "visual/visadminctrl.h"
#include "core/passwordhash.h"

#include "reports/engine/report.h"
#include "reports/engine/rpmemofix.h"
#include "reports/engine/rppagefix.h"
#include "reports/page/visreportpage.h"
#include "reports/page/visreportpagewdg.h"
#include "thermo/vistermopdv.h"
#include "thermo/vistermopdvwidget.h"
#include "thermo/vistermoreport.h"
#include "thermo/vistermoreportwdg.h"
#include "thermo/vistpdv.h"
#include "thermo/vistpdvwidget.h"

#include "equipment/parametertablewindow.h"
#include "tests/support/dialogprobe.h"
#include "providers/comm/testindicatorframe.h"

#include <QAbstractSlider>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include "messages/eqmessages.h"
#include "messages/pewwemmessagesdescrlist.h"
#include "propedit/pewscript.h"
#include "visual/visindicvalue.h"

#include <QAbstractButton>
#include <QAction>
#include <QXmlStreamWriter>
#include <QInputDialog>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSettings>

#include <algorithm>

#include <csignal>

namespace {

// The help program has blocked the quit signals, the first thing it does: from then on
// a terminate ends it through its normal exit. The station keeps none of its output.
bool quitSignalsBlocked(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigBlk:"))
            continue;
        bool ok = false;
        const qulonglong blocked = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (blocked & (1ull << (SIGTERM - 1))) != 0;
    }
    return false;
}

const QString demoDir = QStringLiteral(WEM_DEMO_DIR);
const QString schemaDir = QStringLiteral(WEM_SCHEMA_DIR);
const QString machineBase = QStringLiteral("Trans.MCHB_K3");

using wemtest::waitUntil;

// A tab's page that shows and fills its tab set's room: its tab set lays it out only once
// it shows, in a turn of the event loop of its own.
bool laidOutOnItsTab(QWidget *page)
{
    return page && page->isVisible() && page->parentWidget() && page->geometry() == page->parentWidget()->rect();
}

void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("WEM_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    widget->grab().save(QDir(dir).filePath(name));
}

// The demo as the demo command runs it: its databases made from our schema files and the
// demo's rows, the plant on the KvBus simulator, and the program's main window running a
// copy of the demo project pointed at both.
// The differences between two project trees of the same shape, one line each: a class,
// a child count, a name or a stored value that differs; links compare by the position of
// their target in its tree, so that a renamed target is still the same one.
QStringList treeDifferences(Component *a, Component *b)
{
    auto positionOf = [](Component *c) {
        QStringList rows;
        for (Component *x = c; x; x = qobject_cast<Component *>(x->parent()))
            if (auto *parent = qobject_cast<Component *>(x->parent()))
                rows.prepend(QString::number(parent->indexOf(x)));
        return c ? rows.join(QLatin1Char('/')) : QStringLiteral("none");
    };
    QStringList differences;
    const QString where = Component::fullName(b);
    if (QLatin1String(a->metaObject()->className()) != QLatin1String(b->metaObject()->className()))
        return {where + QStringLiteral(": class")};
    if (a->objectName() != b->objectName())
        differences << where + QStringLiteral(": name ") + a->objectName();
    const QMetaObject *meta = a->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable() || QLatin1String(property.name()) == "objectName")
            continue;
        // A value one side stores and the other does not (a font set, or only inherited).
        if (property.isStored(a) != property.isStored(b)) {
            differences << where + QStringLiteral(": stored ") + QLatin1String(property.name());
            continue;
        }
        if (!property.isStored(a))
            continue;
        const QVariant va = property.read(a);
        const QVariant vb = property.read(b);
        bool same = false;
        if (va.userType() == qMetaTypeId<WemLink>())
            same = positionOf(va.value<WemLink>().object()) == positionOf(vb.value<WemLink>().object());
        else if (va.userType() == qMetaTypeId<WemLinkList>()) {
            const WemLinkList la = va.value<WemLinkList>();
            const WemLinkList lb = vb.value<WemLinkList>();
            same = la.size() == lb.size();
            for (int k = 0; same && k < la.size(); ++k)
                same = positionOf(la.at(k).object()) == positionOf(lb.at(k).object());
        } else if (va.userType() == QMetaType::QFont) {
            same = va.value<QFont>().toString() == vb.value<QFont>().toString();
        } else if (va.userType() >= QMetaType::User) {
            // The list types compare as the project file writes them.
            QString ta, tb;
            QXmlStreamWriter wa(&ta), wb(&tb);
            same = ComponentXml::writeUserValue(wa, va, a, ComponentXml::RelativeLinks)
                   && ComponentXml::writeUserValue(wb, vb, b, ComponentXml::RelativeLinks) && ta == tb;
        } else {
            same = va == vb;
        }
        if (!same)
            differences << where + QStringLiteral(": ") + QLatin1String(property.name());
    }
    auto actionText = [&positionOf](WemAction *action) {
        return action ? QStringLiteral("%1 %2 %3").arg(action->signal(), action->slot(),
                                                        positionOf(qobject_cast<Component *>(action->receiver())))
                      : QStringLiteral("none");
    };
    if (a->actionCount() != b->actionCount())
        differences << where + QStringLiteral(": actions");
    for (int i = 0; i < qMin(a->actionCount(), b->actionCount()); ++i) {
        if (actionText(a->action(i)) != actionText(b->action(i)))
            differences << where + QStringLiteral(": action ") + QString::number(i);
    }
    if (a->childCount() != b->childCount())
        return differences << where + QStringLiteral(": children");
    for (int i = 0; i < a->childCount(); ++i)
        differences << treeDifferences(a->child(i), b->child(i));
    return differences;
}

class DemoRun
{
public:
    QTemporaryDir run;
    KvBusSimServer sim;
    std::unique_ptr<DemoPlant> plant;
    // The serial lines on the module simulator.
    ModuleSim modules;
    QMap<QString, QString> passwords;
    MainWindow window;
    QPointer<WemProject> root;
    VisualProject *screens = nullptr;
    KvBusClient *client = nullptr;
    DpIBPPDB *messageDb = nullptr;
    DpTermoDB *thermoDb = nullptr;
    CServiceUnit *service = nullptr;
    // Logins whose connection began, and those of them whose service program had ended
    // (normally, having checked the folder once for each) before it began.
    int connections = 0;
    int connectionsAfterService = 0;
    QString error;
    // Changes the copied project before the program runs it, as an engineer does in the
    // editor: called with the copy's main file; false stops the start.
    std::function<bool(const QString &mainFile)> edit;

    ~DemoRun()
    {
        if (root) {
            root->workStop();
            delete root;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sim.stop();
    }

    // False, with the reason in error, when the demo could not be brought up.
    bool start(const QStringList &users)
    {
        if (!run.isValid())
            return fail("no temporary folder");
        if (!create("messages.fdb", {schemaDir + "/messages.sql", demoDir + "/messages-demo.sql"})
            || !create("tags.fdb", {schemaDir + "/tagarchive.sql"})
            || !create("users.fdb", {schemaDir + "/userex.sql", demoDir + "/userex-demo.sql", demoDir + "/userex-rules.sql"})
            || !create("production.fdb", {schemaDir + "/production.sql", demoDir + "/production-demo.sql"})
            || !create("bunkers.fdb", {schemaDir + "/bunkers.sql", demoDir + "/bunkers-demo.sql"})
            || !create("routes.fdb", {schemaDir + "/routes.sql", demoDir + "/routes-demo.sql"})
            || !create("thermo.fdb", {schemaDir + "/thermo.sql", demoDir + "/thermo-demo.sql"}))
            return false;
        if (!DemoUsers::setPasswords(IBPP::Database(QString(), run.filePath("users.fdb"), QString(), QString(),
                                                    QString(), QStringLiteral("WIN1251")),
                                     users, &passwords, &error))
            return false;

        // The plant.
        if (!sim.loadTable(demoDir + "/plant.tags", &error))
            return false;
        DemoPlant::Options options;
        options.alarmEveryMs = 0;
        plant.reset(new DemoPlant(sim, options));
        plant->scan();
        const int port = sim.start(0);
        if (port <= 0)
            return fail("the simulator did not start");
        if (!modules.loadConfig(demoDir + "/modules.conf", &error) || !modules.start(&error))
            return false;

        // The demo project, pointed at this plant and these databases as the demo command
        // points its copy.
        for (const char *page : {"elevator.vpr", "elevator.Providers.vpg", "elevator.Equipment.vpg",
                                 "elevator.Screens.vpg", "elevator.Services.vpg"}) {
            QFile source(demoDir + "/" + QLatin1String(page));
            if (!source.open(QIODevice::ReadOnly))
                return fail(source.fileName());
            QString text = QString::fromUtf8(source.readAll());
            text.replace(QStringLiteral(">SERVICE_SCRIPT<"), QStringLiteral(">%1/demo-service.sh<").arg(demoDir));
            text.replace(QStringLiteral(">DEMO_RUN<"), QStringLiteral(">%1<").arg(run.path()));
            text.replace(QStringLiteral(">HELP_PROGRAM<"), QStringLiteral(">%1<").arg(QStringLiteral(WEM_DEMO_HELP)));
            text.replace(QStringLiteral(">BENCH_PORT<"), QStringLiteral(">%1<").arg(modules.slavePath("bench")));
            text.replace(QStringLiteral(">THERMO_PORT<"), QStringLiteral(">%1<").arg(modules.slavePath("thermo")));
            text.replace(QStringLiteral("<property propname=\"hostPort\">17420</property>"),
                         QStringLiteral("<property propname=\"hostPort\">%1</property>").arg(port));
            for (const char *file : {"messages.fdb", "tags.fdb", "users.fdb", "production.fdb", "bunkers.fdb",
                                     "routes.fdb", "thermo.fdb"})
                text.replace(QStringLiteral(">%1<").arg(QLatin1String(file)),
                             QStringLiteral(">%1<").arg(run.filePath(QLatin1String(file))));
            QFile copy(run.filePath(QLatin1String(page)));
            if (!copy.open(QIODevice::WriteOnly))
                return fail(copy.fileName());
            copy.write(text.toUtf8());
        }

        // The reports beside the project, their files pointed at this run's.
        QDir(run.path()).mkdir(QStringLiteral("reports"));
        for (const QFileInfo &entry : QDir(demoDir + "/reports").entryInfoList(QDir::Files)) {
            QFile source(entry.filePath());
            if (!source.open(QIODevice::ReadOnly))
                return fail(source.fileName());
            QString text = QString::fromUtf8(source.readAll());
            text.replace(QStringLiteral(">messages.fdb<"), QStringLiteral(">%1<").arg(run.filePath("messages.fdb")));
            text.replace(QStringLiteral(">reports/arrivals.csv<"),
                         QStringLiteral(">%1<").arg(run.filePath("reports/arrivals.csv")));
            QFile copy(run.filePath("reports/" + entry.fileName()));
            if (!copy.open(QIODevice::WriteOnly))
                return fail(copy.fileName());
            copy.write(text.toUtf8());
        }

        // The program runs it (its start-up has filled the class registry).
        registerComponentClasses();
        // The pictures the build rendered, as the demo finds them beside its run folder.
        imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
        if (edit && !edit(run.filePath("elevator.vpr")))
            return fail(error.isEmpty() ? QStringLiteral("the edit failed") : error);
        root = window.runProject(run.filePath("elevator.vpr"), nullptr);
        if (!root)
            return fail("the project did not run");
        screens = root->findChild<VisualProject *>(QStringLiteral("Screens"));
        client = root->findChild<KvBusClient *>(QStringLiteral("TagServer"));
        messageDb = root->findChild<DpIBPPDB *>(QStringLiteral("MessageDb"));
        thermoDb = root->findChild<DpTermoDB *>(QStringLiteral("ThermoDb"));
        service = root->findChild<CServiceUnit *>(QStringLiteral("CheckDatabases"));
        if (!screens || !client || !messageDb || !thermoDb || !service)
            return fail("a part of the demo project is missing");
        QObject::connect(client->thread(), &ProviderThread::dataChanged, &m_context, [this] { ++m_cycles; },
                         Qt::DirectConnection);
        return true;
    }

    // The unit panel opened by a click on the machine's picture: the machine's row; null
    // when the panel shows none.
    static VisMchbEditor *machinePanel(VisMCHA *picture, EqMCHB *machine, VisUnitEditor *unitPanel)
    {
        emit picture->activated();
        for (VisSubUnitEditor *shown : unitPanel->shownSubPanels()) {
            auto *candidate = qobject_cast<VisMchbEditor *>(shown);
            if (candidate && candidate->equipment() == machine)
                return candidate;
        }
        return nullptr;
    }

    // The answer to the confirmation of a command that can start equipment: executed
    // without the bell.
    static std::function<int(QDialog *)> executeWithoutBell()
    {
        return [](QDialog *d) {
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->bellOption()->setChecked(false);
            dialog->executeButton()->click();
            return dialog->result();
        };
    }

    // "ВКЛ" on the machine's row, confirmed without the bell; true when the confirmation
    // came and was answered.
    static bool switchOn(ModalScript &modals, VisMchbEditor *sub)
    {
        modals.answer(executeWithoutBell());
        QTest::mousePress(sub->manualOnButton(), Qt::LeftButton);
        QTest::mouseRelease(sub->manualOnButton(), Qt::LeftButton);
        return modals.pending() == 0;
    }

    // Real time that one second of the station (secondsUntil: a run of seconds) is given
    // for what it waits on, however slow a loaded machine makes it.
    static constexpr int secondLimitMs = 60000;
    static constexpr int secondsLimitMs = 120000;

    // One second of the station and the plant: the controller's tick, the client's cycle
    // that it wakes, and the plant's answer. False, with what it waited for in error, once
    // limitMs of real time have passed: the test fails at once rather than running the
    // clock past a station that has not answered.
    [[nodiscard]] bool second(qint64 limitMs = secondLimitMs)
    {
        QElapsedTimer real;
        real.start();
        const auto waitFor = [&](const char *what, const std::function<bool()> &done) {
            return waitUntil(done, int(std::max<qint64>(0, limitMs - real.elapsed())))
                   || fail(QStringLiteral("%1 s of real time waited for %2")
                               .arg(limitMs / 1000.0)
                               .arg(QLatin1String(what)));
        };
        // The service program runs in real time while the test clock jumps: the station
        // is given the real time it needs, as a station on the real clock has it (its
        // start verdict and its holding of the connection both run on the test clock).
        ProcessController *controller = root->controller();
        if (!waitFor("the service program's start, and its end before the station connects", [&] {
                return service->program()->process()->state() != QProcess::Starting
                       && (controller->blockingCount() <= 0 || !service->isRunning());
            }))
            return false;
        // A database attach or read on a worker is given up after a few seconds of the test
        // clock: the clock stands while one is under way, however slow a loaded machine
        // makes it, as the real clock would stand for a server that answers at once.
        if (!waitFor("the databases' attaches and reads under way", [&] { return !databaseWorkUnderWay(); }))
            return false;
        const int before = m_cycles;
        const int stateBefore = controller->state();
        WemClock::advance(1000);
        plant->step(1000);
        if (stateBefore < ProcessController::Connecting && controller->state() >= ProcessController::Connecting) {
            ++connections;
            if (service->isStarted() && !service->isRunning() && service->isFinishedOk()
                && serviceRuns() == connections)
                ++connectionsAfterService;
        }
        // The client's exchange with the plant gives up on its answer on the test clock too:
        // the next second waits for the cycle that this one woke.
        if (!waitFor("the plant's answer to the cycle of the second",
                     [&] { return m_cycles > before || !client->isReady(); }))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    // Seconds of the station until done holds; false, with why in error, once limitMs of
    // real time have passed, within a second's waits too, however few seconds that made on
    // a loaded machine.
    [[nodiscard]] bool secondsUntil(const std::function<bool()> &done, qint64 limitMs = secondsLimitMs)
    {
        QElapsedTimer real;
        real.start();
        while (!done()) {
            const qint64 left = limitMs - real.elapsed();
            if (left <= 0)
                return fail(
                    QStringLiteral("%1 s of real time passed in seconds of the station").arg(limitMs / 1000.0));
            if (!second(std::min<qint64>(left, secondLimitMs)))
                return false;
        }
        return true;
    }

    // Seconds of the station, each of which must end in time.
    [[nodiscard]] bool seconds(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!second())
                return false;
        }
        return true;
    }

    // An attacher of the station's (its providers', or a window's) attaches or reads.
    bool databaseWorkUnderWay() const
    {
        QList<FbAttacher *> attachers = root ? root->findChildren<FbAttacher *>() : QList<FbAttacher *>();
        for (QWidget *window : QApplication::topLevelWidgets())
            attachers += window->findChildren<FbAttacher *>();
        return std::any_of(attachers.cbegin(), attachers.cend(), [](const FbAttacher *a) { return a->isBusy(); });
    }

    // How often the service program has checked the run folder (one line each).
    int serviceRuns() const
    {
        QFile log(run.filePath(QStringLiteral("services.log")));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return log.readAll().count('\n');
    }

    // The user presses "Вход": the station connects and asks who logs in. True once the
    // login dialog was answered.
    // With toolStrip the operator presses the tool strip's "Вход", as the demo's operator does.
    bool login(ModalScript &modals, const QString &name, bool toolStrip = false)
    {
        modals.answer(typeLogin(name, passwords.value(name)));
        if (toolStrip) {
            auto *loginButton = screens->findChild<WemCtrlButton *>(QStringLiteral("Login"));
            if (!loginButton || loginButton->button()->text() != QStringLiteral("Вход"))
                return fail(QStringLiteral("the tool strip has no button \"Вход\""));
            QTest::mouseClick(loginButton->button(), Qt::LeftButton);
        } else {
            screens->login();
        }
        QElapsedTimer real;
        real.start();
        while (modals.pending() > 0) {
            const qint64 left = std::min<qint64>(secondsLimitMs - real.elapsed(), secondLimitMs);
            if (left <= 0)
                return fail(QStringLiteral("%1 s of real time passed before the login dialog came")
                                .arg(secondsLimitMs / 1000));
            // The user store attaches on a worker in real time, given up after a few
            // seconds of the test clock: the clock stands while the attach is under way,
            // however slow a loaded machine makes it.
            if (!waitUntil([&] {
                    const auto stores = root->findChildren<DpFBUserEx *>();
                    return std::none_of(stores.cbegin(), stores.cend(),
                                        [](const DpFBUserEx *store) { return store->isConnecting(); });
                }, int(left)))
                return fail(
                    QStringLiteral("%1 s of real time waited for the user store's attach").arg(left / 1000.0));
            if (!second(std::max<qint64>(0, std::min<qint64>(secondsLimitMs - real.elapsed(), secondLimitMs))))
                return false;
            // The databases attach on workers in real time while the test clock stands,
            // and so does the user store that the login connects: a pause for them before
            // the next second, which itself waits for what is still under way.
            waitUntil([&] {
                return (messageDb->isOpen() || !messageDb->isOnline()) && (thermoDb->isOpen() || !thermoDb->isOnline())
                       && (modals.pending() == 0 || !screens->isLoginRunning());
            }, 2000);
        }
        return true;
    }

private:
    bool create(const QString &file, const QStringList &schemas)
    {
        IBPP::Database db(QString(), run.filePath(file), QString(), QString(), QString(), QStringLiteral("WIN1251"));
        return FbSchemaScript::createDatabase(db, schemas, error);
    }
    bool fail(const QString &why)
    {
        error = why;
        return false;
    }

    QObject m_context;
    std::atomic_int m_cycles{0};
};

// Loads the demo template of that list item in the template dialog (the list read from
// the CP1251 "tree.txt") and chooses, with "..." in the component chooser, the parent of
// each top-level part from its path below the project root. False, with why, when any
// step fails.
bool loadDemoTemplate(TemplateDialog *dialog, const QString &group, const QString &title,
                      const QMap<QString, QString> &parentPaths, QString &why)
{
    const QList<QTreeWidgetItem *> groups = dialog->templateTree()->findItems(group, Qt::MatchExactly);
    QTreeWidgetItem *item = groups.size() == 1 && groups.first()->childCount() == 1 ? groups.first()->child(0) : nullptr;
    if (!item || item->text(0) != title || dialog->templateTree()->topLevelItemCount() != 2) {
        why = QStringLiteral("the template list");
        return false;
    }
    dialog->templateTree()->setCurrentItem(item);
    emit dialog->loadButton()->clicked();
    if (dialog->mode() != 1 || dialog->rootPart()->childPartCount() != parentPaths.size()) {
        why = QStringLiteral("the template did not load");
        return false;
    }
    ModalScript modals;
    int chosen = 0;
    for (TPEParent *editor : dialog->pages()->findChildren<TPEParent *>()) {
        const QString part = editor->part() ? editor->part()->objectName() : QString();
        if (!parentPaths.contains(part))
            continue;
        Component *parent = findByRelativePath(editor->chooseRoot(), QStringLiteral("/") + parentPaths.value(part));
        if (!parent)
            continue;
        modals.answer([parent](QDialog *d) {
            auto *chooser = qobject_cast<GetCompDialog *>(d);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->selectComponent(parent);
            return int(QDialog::Accepted);
        });
        emit editor->chooseButton()->released();
        chosen += editor->lineEdit()->text() == Component::fullName(parent);
    }
    if (chosen != parentPaths.size()) {
        why = QStringLiteral("the parents were not chosen");
        return false;
    }
    return true;
}

// Copies the demo project's files into the folder, so that the template dialog writes
// the project's side files there, and sets the classes, pictures and templates the
// editor reads. False when a file is not copied.
bool copyDemoForTemplates(const QTemporaryDir &copy)
{
    registerComponentClasses();
    imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
    templatesPath = demoDir + QStringLiteral("/templates/");
    for (const char *page : {"elevator.vpr", "elevator.Providers.vpg", "elevator.Equipment.vpg",
                             "elevator.Screens.vpg", "elevator.Services.vpg"})
        if (!QFile::copy(demoDir + "/" + QLatin1String(page), copy.filePath(QLatin1String(page))))
            return false;
    return true;
}

// Every page of "Настройки проекта" as the demo administrator finds it, in the tree's
// order: the titles, then one line for each page that does not show what the demo
// gives it (empty when all do). Runs inside the open dialog.
QStringList visitAdminPages(DemoRun &demo, VisAdminDialog *dialog)
{
    QStringList seen;
    QTreeWidget *tree = dialog->tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        seen << tree->topLevelItem(i)->text(0);
    const QStringList titles{"Пользователи", "База пользователей", "Графики", "Пользователи и права",
                             "База сообщений", "База продукции", "База термометрии", "Последовательные линии",
                             "Сервер тегов", "Адреса модулей", "Таблица тегов", "Термометрия СТ5", "Приложение",
                             "Проблемы", "Списки тегов", "Маршруты", "Внешние программы", "Процессы",
                             "Папка отчётов"};
    if (seen != titles)
        return {QStringLiteral("pages: ") + seen.join(QStringLiteral(", "))};
    QStringList wrong;
    // On the screen, as the administrator has it: the pages act when they are shown.
    dialog->show();
    const auto show = [&](const QString &title) -> QWidget * {
        tree->setCurrentItem(tree->topLevelItem(titles.indexOf(title)));
        QCoreApplication::processEvents();
        return dialog->pages()->currentWidget();
    };
    const auto check = [&](bool ok, const QString &what) {
        if (!ok)
            wrong << what;
    };

    auto *privileges = qobject_cast<VisAEUsersWdg *>(show(QStringLiteral("Пользователи и права")));
    check(privileges && privileges->isPermitted(), QStringLiteral("the administrator may not grant privileges"));
    // The page reads the users on a worker, with the time a database has to answer on the
    // test clock: its reads end before the searches below move that clock on.
    check(privileges && wemtest::waitUntil([&] { return !privileges->isBusy(); }),
          QStringLiteral("the users page's reads did not end"));

    const auto dbField = [&](const QString &title, int field) {
        auto *page = qobject_cast<VisAEDBSettingsWdg *>(show(title));
        return page && page->field(field) ? page->field(field)->text() : QString();
    };
    check(dbField(QStringLiteral("База сообщений"), 2) == demo.run.filePath("messages.fdb"),
          QStringLiteral("the message database page"));
    check(dbField(QStringLiteral("База продукции"), 1) == demo.run.filePath("production.fdb"),
          QStringLiteral("the production database page"));
    check(dbField(QStringLiteral("База термометрии"), 1) == demo.run.filePath("thermo.fdb"),
          QStringLiteral("the thermometry database page"));

    // The bench line's MLN module, searched from the page: the simulator's three sensors
    // in order, then the two the project configures.
    auto *lines = qobject_cast<VisAEComPortsWdg *>(show(QStringLiteral("Последовательные линии")));
    QTreeWidgetItem *bench = lines && lines->tree()->topLevelItemCount() == 2 ? lines->tree()->topLevelItem(0) : nullptr;
    QTreeWidgetItem *mln = bench && bench->childCount() == 5 ? bench->child(4) : nullptr;
    if (mln && mln->text(0) == QLatin1String("BenchMln")) {
        lines->tree()->setCurrentItem(mln);
        VisAEFrameTermoMLN *frame = lines->termoFrame();
        frame->searchButton()->click();
        QElapsedTimer searching;
        searching.start();
        while (frame->isBusy() && searching.elapsed() < 120000) {
            WemClock::advance(50);
            QTest::qWait(2);
        }
        QStringList codes;
        for (int k = 0; k < frame->sensorList()->count(); ++k)
            codes << frame->sensorList()->item(k)->text();
        check(codes == QStringList({"28 FF 00 00 00 00 0B 01", "28 FF 00 00 00 00 0B 02", "28 FF 00 00 00 00 0B 03"}),
              QStringLiteral("the MLN search found ") + codes.join(QStringLiteral(", ")));
        frame->configButton()->click();
        check(frame->sensorList()->count() == 5, QStringLiteral("the MLN module's configured codes"));
    } else {
        wrong << QStringLiteral("the serial lines page has no bench MLN module");
    }

    auto *tags = qobject_cast<VisAEClientWdg *>(show(QStringLiteral("Сервер тегов")));
    if (tags) {
        tags->filterEdit()->setText(QStringLiteral("TT1.Mode*"));
        check(tags->proxy()->rowCount() == 3, QStringLiteral("the tag server page's filter"));
        tags->filterEdit()->clear();
    } else {
        wrong << QStringLiteral("the tag server page");
    }

    // Module 1 holds the machines' first control channels, one channel each.
    auto *addresses = qobject_cast<VisAEAddrEditorwdg *>(show(QStringLiteral("Адреса модулей")));
    if (addresses) {
        addresses->addressBox()->setValue(1);
        check(addresses->records().size() == 7
                  && addresses->table()->item(0, 1)->text().endsWith(QStringLiteral(" : Канал управления 1")),
              QStringLiteral("the address table of module 1"));
    } else {
        wrong << QStringLiteral("the address table page");
    }

    auto *table = qobject_cast<VisAETagTblwdg *>(show(QStringLiteral("Таблица тегов")));
    if (table) {
        wemtest::waitUntil([&] { return table->statusLabel()->text() == QLatin1String("Ready"); }, 20000);
        // The seven machines' first control channels, on board 1.
        int firstChannels = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            firstChannels += table->model()->index(row, 0).data().toString() == QLatin1String("1")
                             && table->model()->index(row, 3).data().toString() == QStringLiteral("Канал управления 1");
        check(table->statusLabel()->text() == QLatin1String("Ready") && firstChannels == 7,
              QStringLiteral("the tag table: %1, %2 first control channels on board 1")
                  .arg(table->statusLabel()->text())
                  .arg(firstChannels));
    } else {
        wrong << QStringLiteral("the tag table page");
    }

    // SK1's module under test: forced through the plant's tags, its sensors' resistances
    // shown; leaving it puts the module back.
    auto *st5 = qobject_cast<VisAETermoST5Wdg *>(show(QStringLiteral("Термометрия СТ5")));
    QTreeWidgetItem *silo = st5 && st5->tree()->topLevelItemCount() == 1 ? st5->tree()->topLevelItem(0) : nullptr;
    if (silo && silo->childCount() == 1) {
        st5->tree()->setCurrentItem(silo->child(0));
        if (!demo.secondsUntil([&] {
                return st5->isTesting() && demo.sim.valueOf("TT1.Mode").toInt() == 1 && st5->testTable()->item(5, 1)
                       && st5->testTable()->item(5, 1)->text() == QLatin1String("56.2");
            }))
            return wrong << QStringLiteral("the ST5 test: ") + demo.error;
        check(st5->isTesting() && demo.sim.valueOf("TT1.Mode").toInt() == 1
                  && demo.sim.valueOf("TT1.ModeResetCnt").toInt() == 60,
              QStringLiteral("the ST5 test does not force the module"));
        check(st5->testTable()->item(5, 1) && st5->testTable()->item(5, 1)->text() == QLatin1String("56.2"),
              QStringLiteral("the ST5 test's resistance of sensor 1"));
        st5->tree()->setCurrentItem(silo);
        if (!demo.secondsUntil([&] { return demo.sim.valueOf("TT1.Mode").toInt() == 0; }))
            return wrong << QStringLiteral("the ST5 module put back: ") + demo.error;
        check(demo.sim.valueOf("TT1.Mode").toInt() == 0 && demo.sim.valueOf("TT1.ModeResetCnt").toInt() == 0,
              QStringLiteral("the ST5 module stays forced"));
    } else {
        wrong << QStringLiteral("the ST5 page has no SK1 with its module");
    }

    QWidget *application = show(QStringLiteral("Приложение"));
    bool placeShown = false;
    for (QLineEdit *edit : application->findChildren<QLineEdit *>())
        placeShown = placeShown || edit->text() == QStringLiteral("Пульт 1");
    check(qobject_cast<VisAEApplicationWdg *>(application) && placeShown, QStringLiteral("the application page"));
    return wrong;
}

// The texts of a generated page's cells, in page order.
QStringList demoMemoTexts(RpPageFix *page)
{
    QStringList texts;
    for (RpGraphicObjectFix *object : page->objects()) {
        if (auto *memo = qobject_cast<RpMemoFix *>(object))
            texts << memo->text().join(QLatin1Char('\n'));
    }
    return texts;
}

} // namespace

// A sender as a function outside every class and namespace logs it: no "::" in it.
QString senderOfAFreeFunction()
{
    return WEM_SENDER;
}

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

    // The demo's "logger.ini", in the program's working folder, writes every warning and
    // every error to "logs/wem_main.log" whatever its sender, and no information.
    void demoLogFilterLogsEveryWarningAndError_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::newRow("member function") << WEM_SENDER;
        QTest::newRow("free function") << senderOfAFreeFunction();
        QTest::newRow("class and function") << QStringLiteral("BunksDB::dbConnect");
        registerComponentClasses();
        WemProject root;
        QVERIFY(loadProjectByPages(demoDir + "/elevator.vpr", &root));
        auto *archive = root.findChild<DpTermoArc *>();
        QVERIFY(archive);
        QTest::newRow("component") << archive->fullName();
    }
    void demoLogFilterLogsEveryWarningAndError()
    {
        QFETCH(QString, sender);
        QTemporaryDir run;
        QVERIFY(QFile::copy(demoDir + "/logger.ini", run.filePath("logger.ini")));
        const QString folder = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(folder);
            initClassLogger("./logs/");
        });
        QVERIFY(QDir::setCurrent(run.path()));
        initClassLogger("./logs/");
        logInfo(QStringLiteral("information"), sender);
        logWarning(QStringLiteral("warning"), sender);
        logError(QStringLiteral("error"), sender);
        QFile log(run.filePath("logs/wem_main.log"));
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QString text = fromCp1251(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("<< %1 >>\nwarning\n").arg(sender)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<< %1 >>\nerror\n").arg(sender)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("information")), qPrintable(text));
    }

    // Every machine and sensor of the demo screens is named on the scheme, large enough to
    // make out, and nothing on a page covers anything else or lies off the screen.
    void machinesAndSensorsAreNamedAndReadable()
    {
        registerComponentClasses();
        imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
        WemProject root;
        QVERIFY(loadProjectByPages(demoDir + "/elevator.vpr", &root));
        auto *screens = root.findChild<VisualProject *>(QStringLiteral("Screens"));
        QVERIFY(screens);
        const QSize screen = screens->property("size").toSize();
        int devices = 0;
        for (VisTabPage *page : screens->findChildren<VisTabPage *>()) {
            saveScreenshot(page->widget(), QStringLiteral("demo-page-%1.png").arg(page->objectName()));
            QList<QPair<QString, QRect>> places;
            for (WemUnit *unit : page->findChildren<WemUnit *>()) {
                QStringList labels;
                for (VisMchLabel *label : unit->findChildren<VisMchLabel *>()) {
                    labels << label->text();
                    QVERIFY(label->textFont().pixelSize() >= 12 || label->textFont().pointSize() >= 9);
                }
                for (VisSubUnit *visual : unit->findChildren<VisSubUnit *>()) {
                    QWidget *widget = visual->widget();
                    const QString name = page->objectName() + QLatin1Char('/') + visual->objectName();
                    places << qMakePair(name, QRect(visual->pos(), widget->size()));
                    auto *device = qobject_cast<EquipmentSubUnit *>(visual->property("equipment").value<WemLink>().object());
                    if (!qobject_cast<VisMCHA *>(visual) && !qobject_cast<VisMdta *>(visual))
                        continue;
                    ++devices;
                    QVERIFY2(device, qPrintable(name + " shows no device"));
                    QVERIFY2(labels.contains(device->fullTitle()) || labels.contains(device->title()),
                             qPrintable(name + " is not named: " + labels.join(", ")));
                    QVERIFY2(widget->width() >= 20 && widget->height() >= 20,
                             qPrintable(QStringLiteral("%1 is %2 x %3").arg(name).arg(widget->width()).arg(widget->height())));
                }
            }
            for (int i = 0; i < places.size(); ++i) {
                const QRect &place = places.at(i).second;
                // The page lies below the tool strip, the alarm strip and the tabs.
                QVERIFY2(place.left() >= 0 && place.top() >= 0 && place.right() < screen.width()
                             && place.bottom() < screen.height() - 120,
                         qPrintable(places.at(i).first + " lies off the page"));
                for (int j = i + 1; j < places.size(); ++j)
                    QVERIFY2(!place.intersects(places.at(j).second),
                             qPrintable(places.at(i).first + " covers " + places.at(j).first));
            }
            QList<QPair<QString, QRect>> own;
            // The page's own visuals (labels, indicators, tables, pictures) besides the units;
            // lines join what they run between, so they may touch it.
            for (QObject *child : page->children()) {
                auto *visual = qobject_cast<VisBase *>(child);
                if (!visual || qobject_cast<WemUnit *>(child) || qobject_cast<VisLineBase *>(child)
                    || !visual->widget() || visual->widget()->isHidden())
                    continue;
                own << qMakePair(page->objectName() + QLatin1Char('/') + visual->objectName(),
                             visual->widget()->geometry());
            }
            // None of them covers another or a unit's visual (the service screens fill their
            // pages and are not held to the page's bottom margin).
            for (int i = 0; i < own.size(); ++i) {
                for (int j = i + 1; j < own.size(); ++j)
                    QVERIFY2(!own.at(i).second.intersects(own.at(j).second),
                             qPrintable(own.at(i).first + " covers " + own.at(j).first));
                for (const auto &place : places)
                    QVERIFY2(!own.at(i).second.intersects(place.second),
                             qPrintable(own.at(i).first + " covers " + place.first));
            }
        }
        QCOMPARE(devices, 10); // seven machines, two sensors and the drive
    }

    void operatorSwitchesAConveyorOn()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        VisualProject *screens = demo.screens;
        DpIBPPDB *messageDb = demo.messageDb;
        DemoPlant &plant = *demo.plant;
        KvBusSimServer &sim = demo.sim;
        const auto second = [&] { return demo.second(); };
        auto *alarms = demo.root->findChild<MessageProcessModul *>(QStringLiteral("Alarms"));
        auto *machine = demo.root->findChild<EqMCHB *>(QStringLiteral("K3"));
        auto *picture = screens->findChild<VisMCHA *>(QStringLiteral("K3"));
        auto *unitPanel = screens->findChild<VisUnitEditor *>(QStringLiteral("UnitPanel"));
        QVERIFY(alarms && machine && picture && unitPanel);
        WemProject *root = demo.root;
        ModuleSim &modules = demo.modules;

        // The operator presses "Вход": the station connects and asks who logs in.
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор"), true), qPrintable(demo.error));
        QVERIFY(screens->user()->kind != 0);
        QCOMPARE(screens->user()->name, QString("Оператор"));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        QCOMPARE(machine->sostValue(), 0);
        saveScreenshot(screens->projectWidget(), "demo-main.png");
        // The strict service group's program checked the run folder and had ended before
        // the station connected.
        QCOMPARE(demo.serviceRuns(), 1);
        QCOMPARE(demo.connections, 1);
        QCOMPARE(demo.connectionsAfterService, 1);

        // "Справка" starts the demo's help window, a program of its own; while that window
        // is open, a second press raises it and starts no other.
        auto *help = root->findChild<VisProcessCtrl *>(QStringLiteral("Help"));
        auto *helpButton = screens->findChild<WemCtrlButton *>(QStringLiteral("HelpButton"));
        QVERIFY(help && helpButton);
        QCOMPARE(helpButton->button()->text(), QStringLiteral("Справка"));
        QTest::mouseClick(helpButton->button(), Qt::LeftButton);
        QProcess *helpProcess = help->program()->process();
        QVERIFY(wemtest::waitUntil([&] {
            return helpProcess->state() == QProcess::Running && quitSignalsBlocked(helpProcess->processId());
        }, 120000));
        QVERIFY(help->program()->isRunning());
        const qint64 helpPid = helpProcess->processId();
        {
            shellprograms::FakeWindowLayer windows;
            windows.windows << QStringLiteral("Справка элеватора");
            QTest::mouseClick(helpButton->button(), Qt::LeftButton);
            QCOMPARE(windows.raised, QStringList{QStringLiteral("Справка элеватора")});
        }
        QCOMPARE(helpProcess->processId(), helpPid);
        // It ends through its normal exit when it is told to.
        helpProcess->terminate();
        QVERIFY(helpProcess->waitForFinished(120000));
        QCOMPARE(helpProcess->exitStatus(), QProcess::NormalExit);

        // The production and bunker-state databases are there for the labels and bunker
        // controls.
        auto *production = root->findChild<DpBaseDB *>(QStringLiteral("ProductionDb"));
        auto *bunkers = root->findChild<DpIBPBunkDB *>(QStringLiteral("BunkerDb"));
        QVERIFY(production && bunkers);
        QVERIFY(production->isOpen() && bunkers->isOpen());
        const BaseDbAnswer products = BaseDbAnswer::of(
            [&](QObject *context, DpBaseDB::Answer answer) { return production->productGetNames(false, context, answer); });
        QVERIFY(products.done());
        QCOMPARE(products.value.toStringList().size(), 3);
        QCOMPARE(bunkers->getBunkState(QStringLiteral("Бункер 2")), 1);

        // The thermometry line is polled: both modules answer from the simulator. Every
        // pause of the line waits for the test clock, so it moves in small steps here.
        auto *st5 = root->findChild<CpmTermo5 *>(QStringLiteral("St5"));
        auto *mln = root->findChild<CpmTermoMLN *>(QStringLiteral("Mln"));
        QVERIFY(st5 && mln);
        wemtest::advanceUntil([&] { return !st5->noLink() && mln->temperature(0, 0) == 12.25f; }, 60000, 20);
        auto *thermoLine = root->findChild<ComPort *>(QStringLiteral("Thermo"));
        QVERIFY2(!st5->noLink(), qPrintable(QStringLiteral("line state %1, polls %2, asked %3 and %4")
                                                 .arg(thermoLine->thread()->currentState())
                                                 .arg(thermoLine->thread()->pollCount())
                                                 .arg(modules.requestCount("thermo", 1))
                                                 .arg(modules.requestCount("thermo", 2))));
        QVERIFY(qAbs(st5->temperature(0, 0) - 14.5f) < 0.2f);
        QCOMPARE(mln->temperature(0, 0), 12.25f);

        // Silo 1's thermometry module reads the plant's tags: a short-circuited sensor and a
        // stale suspension show as such, not as temperatures.
        auto *silo = root->findChild<EqTermoSK *>(QStringLiteral("SK1"));
        QVERIFY(silo);
        QCOMPARE(silo->pdvNames(), (QStringList{"С1-П1", "С1-П2", "С1-П3", "С1-П4"}));
        QVERIFY(qAbs(silo->temperature(QStringLiteral("С1-П1"), 0) - 14.2f) < 1.0f);
        QCOMPARE(silo->temperature(QStringLiteral("С1-П2"), 3), TermoValue::ShortCircuit);
        QCOMPARE(silo->temperature(QStringLiteral("С1-П3"), 0), TermoValue::Stale);
        // The silos page shows each suspension's highest reading, and says when there is none.
        auto *grain1 = screens->findChild<VisLabel *>(QStringLiteral("Grain1"));
        auto *grain3 = screens->findChild<VisLabel *>(QStringLiteral("Grain3"));
        QVERIFY(grain1 && grain3);
        QVERIFY2(grain1->labelWdg()->text().startsWith(QStringLiteral("С1-П1: 1")), qPrintable(grain1->labelWdg()->text()));
        QCOMPARE(grain3->labelWdg()->text(), QStringLiteral("С1-П3: нет замера"));
        // The block of silo 1 shows the same in the colour scale: the short circuit flags
        // С1-П2. A click opens the silo panel at the page's right edge, its name the history.
        auto *block = screens->findChild<VisTermoSK *>(QStringLiteral("SK1Block"));
        auto *thermoPanel = screens->findChild<VisTermoSKEditor *>(QStringLiteral("ThermoPanel"));
        QVERIFY(block && thermoPanel);
        QVERIFY2(block->skWidget()->cellValue(0, 0) < 100.0f, qPrintable(QString::number(block->skWidget()->cellValue(0, 0))));
        QVERIFY(!block->skWidget()->cellFlag(0, 0));
        QVERIFY(block->skWidget()->cellFlag(1, 0));
        QCOMPARE(block->skWidget()->cellValue(2, 0), TermoValue::Stale);
        if (auto *silos = screens->findChild<VisTabPage *>(QStringLiteral("Silos")))
            silos->showMe();
        QTest::mouseClick(block->skWidget(), Qt::LeftButton, {}, QPoint(31, 31));
        QVERIFY(thermoPanel->window() && thermoPanel->window()->isVisible());
        QCOMPARE(thermoPanel->nameLabel()->text(), QStringLiteral("С1-П1"));
        QCOMPARE(thermoPanel->window()->x() + thermoPanel->window()->width(),
                 thermoPanel->window()->parentWidget()->width());
        saveScreenshot(screens->projectWidget(), "demo-thermo.png");
        // The name opens the suspension's history from the thermometry database.
        QVERIFY2(demo.thermoDb->isOpen(), qPrintable(demo.thermoDb->faultText()));
        QTest::mouseClick(thermoPanel->nameLabel(), Qt::LeftButton);
        VisTermoHistoryDialog *historyDialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<VisTermoHistoryDialog *>(w))
                historyDialog = d;
        QVERIFY(historyDialog);
        QCOMPARE(historyDialog->pdvName(), QStringLiteral("С1-П1"));
        delete historyDialog;
        thermoPanel->closeEditor();

        // The service screens, each on a tab of its own in the tab "Сервис", whole on the screen
        // as it shows there. A page is laid out only once it shows; until then it keeps the
        // size it was made with, or any its tab set had while it showed before.
        auto *tabs = screens->findChild<VisTabs *>(QStringLiteral("Tabs"));
        auto *service = screens->findChild<VisTabs *>(QStringLiteral("Service"));
        QVERIFY(tabs && service);
        const int serviceTab = tabs->tabOf(service);
        QVERIFY(serviceTab >= 0);
        QCOMPARE(tabs->tabWidget()->tabText(serviceTab), QStringLiteral("Сервис"));
        QCOMPARE(service->tabWidget()->count(), 4);
        const QList<VisBase *> serviceScreens{screens->findChild<VisTesterMdlFind *>(QStringLiteral("Finder")),
                                              screens->findChild<VisTesterModules *>(QStringLiteral("DioTester")),
                                              screens->findChild<VisTesterMdlDat *>(QStringLiteral("DatTester")),
                                              screens->findChild<VisTesterMdlRKS *>(QStringLiteral("RksTester"))};
        tabs->setCurrentPage(serviceTab);
        for (VisBase *screen : serviceScreens) {
            QVERIFY(screen);
            auto *page = qobject_cast<VisBase *>(screen->parent());
            const int pageTab = service->tabOf(page);
            QVERIFY(pageTab >= 0);
            service->setCurrentPage(pageTab);
            QVERIFY2(waitUntil([&] { return laidOutOnItsTab(page->widget()) && screen->widget()->isVisible(); }),
                     qPrintable(screen->objectName()));
            const QSize size = screen->widget()->size();
            QVERIFY2(size.width() <= 1200 && size.height() <= 780, qPrintable(screen->objectName()));
            const QSize needed = screen->widget()->minimumSizeHint();
            QVERIFY2(needed.width() <= size.width() && needed.height() <= size.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 shown, %4x%5 needed")
                                    .arg(screen->objectName())
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(needed.width())
                                    .arg(needed.height())));
        }
        service->setCurrentPage(1);
        saveScreenshot(screens->projectWidget(), "demo-service.png");
        tabs->setCurrentPage(0);

        // The unit panel of the transport line, and its scraper conveyor.
        VisMchbEditor *sub = DemoRun::machinePanel(picture, machine, unitPanel);
        QVERIFY(unitPanel->panel() && !unitPanel->panel()->isHidden());
        QVERIFY(sub);
        WemClock::advance(500);
        saveScreenshot(unitPanel->panel(), "demo-unitpanel.png");

        // "ВКЛ", confirmed without the bell.
        QVERIFY(DemoRun::switchOn(modals, sub));

        // The command in the plant, the machine starting and then running.
        QVERIFY2(demo.secondsUntil([&] { return (sim.valueOf(machineBase + "_Control").toInt() & 0x3) == 0x3; }),
                 qPrintable(demo.error));
        QCOMPARE(sim.valueOf(machineBase + "_Control").toInt() & 0x3, 0x3);
        QVERIFY2(demo.secondsUntil([&] { return machine->runState() == 1; }), qPrintable(demo.error));
        QCOMPARE(machine->sostValue(), 1);
        QCOMPARE(machine->runState(), 1);

        // The journal row in the message database.
        QList<WemJournalRecord> rows;
        // The journal is written off the GUI thread: what was handed over comes first.
        QVERIFY(waitUntil([&] { return messageDb->isJournalIdle(); }));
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
        // The route set attaches its database off the GUI thread since the project started.
        // An attach may fail for a moment (a program that the station starts at the login
        // holds the file's lock from its fork until it runs), and the set tries again every
        // retry period of its attacher on the test clock: the clock moves on a second at a
        // time, only while no attach is under way (that has the real time it needs), for an
        // attach given up on for its timeout and three retries.
        auto *seqc = qobject_cast<EqSEQCSet *>(selectRoute->equipment().object());
        QVERIFY(seqc);
        auto *routesAttacher = seqc->findChild<FbAttacher *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(routesAttacher);
        const auto routesConnected = [&] { return seqc->routesDatabase() && seqc->routesDatabase()->isConnected(); };
        const qint64 routesWaitFrom = WemClock::elapsedMs();
        while (!routesConnected()
               && WemClock::elapsedMs() - routesWaitFrom < FbAttacher::connectTimeoutMs + 3 * FbAttacher::retryIntervalMs) {
            QVERIFY2(waitUntil([&] { return routesConnected() || !routesAttacher->isBusy(); }, DemoRun::secondLimitMs),
                     "the routes database's attach");
            if (!routesConnected())
                QVERIFY2(second(), qPrintable(demo.error));
        }
        QVERIFY(routesConnected());
        modals.answer([](QDialog *d) {
            auto *routes = d->findChild<QTableWidget *>(QStringLiteral("routesTable"));
            if (!routes)
                return int(QDialog::Rejected);
            // The routes, and the devices of the route chosen, come off the GUI thread.
            if (!wemtest::waitUntil([routes] { return routes->rowCount() > 0; }))
                return int(QDialog::Rejected);
            routes->setCurrentCell(0, 1);
            for (QTableWidget *table : d->findChildren<QTableWidget *>()) {
                if (table->columnCount() == RouteDeviceTable::ColumnCount)
                    wemtest::waitUntil([table] { return table->rowCount() > 0; });
            }
            return int(QDialog::Accepted);
        });
        selectRoute->button()->click();
        QCOMPARE(modals.pending(), 0);
        QVERIFY(waitUntil([&] { return !seqc->isReadingRoute(); }));
        const QString slot = QStringLiteral("Trans.SEQC_R1");
        QVERIFY2(demo.secondsUntil([&] { return sim.valueOf(slot + "_Code").toInt() == 4; }), qPrintable(demo.error));
        QCOMPARE(sim.valueOf(slot + "_Code").toInt(), 4);
        QCOMPARE(sim.valueOf(slot + "_Address0").toInt(), 6);
        QCOMPARE(sim.valueOf(slot + "_Delays1").toInt(), 3 * 256 + 5);
        QCOMPARE(sim.valueOf(slot + "_Address4").toInt(), 65535);

        // An alarm: the machine trips, the alarm strip shows it.
        QVERIFY(plant.trip(machineBase));
        QVERIFY2(demo.secondsUntil([&] { return alarms->topActiveMessage() != nullptr; }), qPrintable(demo.error));
        QVERIFY(alarms->topActiveMessage());
        QVERIFY(alarms->topActiveMessage()->text().contains(QStringLiteral("Скребковый конвейер 3")));
        saveScreenshot(screens->projectWidget(), "demo-alarm.png");

        // Route 1 from the transport page: the start passes the rights check and is
        // journalled. The tool strip shows the time, the silos their bars.
        auto *routeOn = screens->findChild<VisButton *>(QStringLiteral("RouteOn"));
        auto *clock = screens->findChild<VisToolLabel *>(QStringLiteral("Clock"));
        auto *bar = screens->findChild<VisLevel *>(QStringLiteral("SiloBar2"));
        QVERIFY(routeOn && clock && bar);
        routeOn->button()->click();
        QCOMPARE(modals.pending(), 0);
        QVERIFY2(second(), qPrintable(demo.error));
        rows.clear();
        // The journal is written off the GUI thread: what was handed over comes first.
        QVERIFY(waitUntil([&] { return messageDb->isJournalIdle(); }));
        messageDb->fillMessagesJournal(rows, QString(), WemClock::now().addDays(-1), WemClock::now().addDays(1),
                                       QString(), QString(), QString(), QString(), QString());
        found = 0;
        for (const WemJournalRecord &row : rows) {
            if (row.ruleName == QStringLiteral("Включение маршрута") && row.tagDescription == QStringLiteral("Маршрут 1")
                && row.userName == QStringLiteral("Оператор"))
                ++found;
        }
        QCOMPARE(found, 1);
        QCOMPARE(clock->label()->text(), WemClock::now().time().toString(QStringLiteral("hh:mm:ss")));
        QVERIFY(bar->percent() > 0 && bar->percent() <= 100);

        // The route line from the noria to conveyor 1 is green while both run; the
        // receiving line's batch and product come from the production database, and the
        // operator gives it a new batch with a click. The silos page shows the levels in
        // coloured cells and the aspiration fan's state as a picture.
        auto *intakeRoute = screens->findChild<VisRouteLine *>(QStringLiteral("RouteN1K1"));
        auto *noria = root->findChild<EqMCHB *>(QStringLiteral("N1"));
        auto *conveyor1 = root->findChild<EqMCHB *>(QStringLiteral("K1"));
        auto *intakeBatch = screens->findChild<VisDbLabel *>(QStringLiteral("IntakeBatch"));
        auto *intakeProduct = screens->findChild<VisDbLabel *>(QStringLiteral("IntakeProduct"));
        auto *siloTable = screens->findChild<VisColoredTable *>(QStringLiteral("SiloTable"));
        auto *siloVars = root->findChild<EqVarSet *>(QStringLiteral("SiloVars"));
        auto *aspiration = screens->findChild<VisDynamicPic *>(QStringLiteral("AspirationPic"));
        QVERIFY(intakeRoute && noria && conveyor1 && intakeBatch && intakeProduct && siloTable && siloVars
                && aspiration);
        const bool intakeRuns = noria->sostValue() == 1 && conveyor1->sostValue() == 1;
        QCOMPARE(intakeRoute->lineColor(), intakeRuns ? intakeRoute->workColor() : intakeRoute->normColor());
        // The labels' selects answer from a worker, a moment after a refresh; one that failed
        // while its database was still attaching (a label shows "?" after a few) is asked
        // again at a later refresh.
        QVERIFY2(demo.secondsUntil([&] {
                     return intakeBatch->labelWdg()->text() == QStringLiteral("Партия: Партия 2/26")
                            && intakeProduct->labelWdg()->text() == QStringLiteral("Продукт: Пшеница 3 класса");
                 }),
                 qPrintable(demo.error + QStringLiteral(": ") + intakeBatch->labelWdg()->text() + QStringLiteral(", ")
                            + intakeProduct->labelWdg()->text()));
        modals.answer([](QDialog *d) {
            auto *input = qobject_cast<VisInputDialog *>(d);
            if (!input)
                return int(QDialog::Rejected);
            input->setText(QStringLiteral("Партия 3/26"));
            return int(QDialog::Accepted);
        });
        QTest::mouseRelease(intakeBatch->widget(), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        // Stored off the GUI thread, and shown by the refresh after.
        QVERIFY(wemtest::waitUntil([&] { return !intakeBatch->isEditing(); }));
        QVERIFY2(second(), qPrintable(demo.error));
        QVERIFY2(demo.secondsUntil([&] { return intakeBatch->labelWdg()->text() == QStringLiteral("Партия: Партия 3/26"); }),
                 qPrintable(demo.error + QStringLiteral(": ") + intakeBatch->labelWdg()->text()));
        QCOMPARE(siloTable->table()->rowCount(), 3);
        for (int silo = 0; silo < 3; ++silo)
            QCOMPARE(siloTable->table()->item(silo, 0)->text(), QString::number(siloVars->value(silo), 'f', 1));
        QCOMPARE(aspiration->widget()->size(), QSize(48, 48));
    }

    // The demo's thermometry database comes with a day of readings of silo 1, and its
    // archiver adds a row per suspension each minute once the station works.
    // Load, save, load gives back every value of the files as they were opened: every
    // stored property of every object (fonts with their pixel or point size, links and
    // action receivers by where their target stands), and nothing stored that was not.
    void theDemoSavedAndLoadedKeepsEveryValue()
    {
        registerComponentClasses();
        WemProject opened;
        QVERIFY(loadProjectByPages(demoDir + "/elevator.vpr", &opened));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString saved = folder.filePath(QStringLiteral("elevator.vpr"));
        QVERIFY(saveProjectByPages(saved, &opened));
        WemProject reloaded;
        QVERIFY(loadProjectByPages(saved, &reloaded));
        const QStringList differences = treeDifferences(&opened, &reloaded);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // One number past int in the demo's message list: the fourth description of
    // "SilosMessages" holds a value of 2^32 + 1. The editor opens the project with all four
    // descriptions, that value at its default and its description one that never holds
    // (at 0 "Весовой дозатор: нет связи" showed while the link was good), and one warning
    // that names the component, the property and the field; its save keeps them, and the
    // project read again is the demo as it was opened but for that one description.
    void aFieldPastIntLosesNoMessageThroughTheEditorsSave()
    {
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        QVERIFY(copyDemoForTemplates(copy));
        const QString page = copy.filePath(QStringLiteral("elevator.Equipment.vpg"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const QByteArray fourth = "<tagName>WEIGH_W1_Link</tagName><rule>0</rule><value>1</value>";
        QCOMPARE(bytes.count(fourth), 1);
        bytes.replace(fourth, "<tagName>WEIGH_W1_Link</tagName><rule>0</rule><value>4294967297</value>");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();

        // The demo as its files have it, the one field at its default.
        WemProject opened;
        QVERIFY(loadProjectByPages(demoDir + "/elevator.vpr", &opened));
        auto *openedMessages = opened.findChild<EqMessages *>(QStringLiteral("SilosMessages"));
        QVERIFY(openedMessages);
        WemMessageDescriptionList expected = openedMessages->messages();
        QCOMPARE(expected.size(), 4);
        expected[3].value = WemMessageDescription().value;
        expected[3].rule = WemMessageDescription::ruleNever;
        openedMessages->setProperty("messages", QVariant::fromValue(expected));

        ClassLogSpy log;
        ModalScript modals;
        {
            ProjectInspector inspector(nullptr, nullptr, copy.filePath(QStringLiteral("elevator.vpr")));
            QVERIFY(inspector.project());
            auto *messages = inspector.project()->findChild<EqMessages *>(QStringLiteral("SilosMessages"));
            QVERIFY(messages);
            QCOMPARE(messages->messages(), expected);
            // Whatever the link tag says, the fourth description holds not.
            for (int link : {0, 1, -1, 4})
                QVERIFY2(!messages->messages().at(3).test(link), qPrintable(QString::number(link)));
            QCOMPARE(log.count(QStringLiteral("property messages of ")), 1);
            QCOMPARE(log.count(QStringLiteral("SilosMessages is set without the stored text \"4294967297\""),
                               QStringLiteral("value of entry 4 takes its default")),
                     1);
            inspector.action(QStringLiteral("Сохранить"))->trigger();
            QVERIFY(!inspector.isChanged());
        }
        QVERIFY2(modals.seen().isEmpty(), qPrintable(modals.seen().value(0).text));

        WemProject reloaded;
        QVERIFY(loadProjectByPages(copy.filePath(QStringLiteral("elevator.vpr")), &reloaded));
        const QStringList differences = treeDifferences(&opened, &reloaded);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // The editor and the station on one project: the demo's copy is opened in the project
    // inspector, a unit renamed and a label moved, and saved. Read again it is the
    // original but for those edits, and the station runs it: the operator's command
    // reaches the plant.
    void theStationRunsWhatTheEditorSaved()
    {
        DemoRun demo;
        QStringList differences;
        demo.edit = [&](const QString &mainFile) {
            // The files as they were opened: what the save changes beyond the editor's
            // edits shows.
            WemProject before;
            if (!loadProjectByPages(mainFile, &before))
                return false;
            ProjectInspector inspector(nullptr, nullptr, mainFile);
            ProjectEditor *editor = inspector.editor();
            WemProject *project = inspector.project();
            auto *unit = project ? project->findChild<WemUnit *>(QStringLiteral("UN1")) : nullptr;
            auto *conveyor = project ? project->findChild<WemUnit *>(QStringLiteral("UK1")) : nullptr;
            auto *label = conveyor ? conveyor->findChild<VisMchLabel *>(QStringLiteral("Name")) : nullptr;
            if (!unit || !label)
                return false;
            editor->selectComponent(unit);
            ModalScript modals;
            modals.answer([](QDialog *d) {
                auto *input = qobject_cast<QInputDialog *>(d);
                if (!input)
                    return 0;
                input->setTextValue(QStringLiteral("N_9"));
                return int(QDialog::Accepted);
            });
            editor->componentRename();
            label->setPos(label->pos() + QPoint(10, 5));
            if (!inspector.isChanged())
                return false;
            inspector.action(QStringLiteral("Сохранить"))->trigger();
            if (inspector.isChanged())
                return false;
            WemProject after;
            if (!loadProjectByPages(mainFile, &after))
                return false;
            differences = treeDifferences(&before, &after);
            return true;
        };
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        differences.sort();
        const QString unit = QStringLiteral("Elevator/Screens/Tabs/Priem/vu_N.9");
        const QString equipment = QStringLiteral("Elevator/Equipment/Priem/eq_N.9");
        QStringList expected{unit + ": name UN1",
                             unit + "/N.9Name: name Name",
                             unit + "/N.9Name: text",
                             unit + "/N.9N1: name N1",
                             unit + "/N.9PitName: name PitName",
                             unit + "/N.9PitName: text",
                             unit + "/N.9Pit: name Pit",
                             unit + "/N.9T1: name T1",
                             unit + "/N.9T1Name: name T1Name",
                             unit + "/N.9T1Name: text",
                             equipment + ": name N1",
                             equipment + ": tagRoot",
                             equipment + ": title",
                             equipment + "/N.9N1: name N1",
                             equipment + "/N.9T1: name T1",
                             "Elevator/Screens/Tabs/Priem/UK1/Name: pos"};
        expected.sort();
        QVERIFY2(differences == expected, qPrintable(differences.join(QLatin1Char('\n'))));

        // The station runs the edited files: the operator switches the scraper conveyor on.
        VisualProject *screens = demo.screens;
        auto *machine = demo.root->findChild<EqMCHB *>(QStringLiteral("K3"));
        auto *picture = screens->findChild<VisMCHA *>(QStringLiteral("K3"));
        auto *unitPanel = screens->findChild<VisUnitEditor *>(QStringLiteral("UnitPanel"));
        QVERIFY(machine && picture && unitPanel);
        QVERIFY(demo.root->findChild<WemUnit *>(QStringLiteral("vu_N.9")));
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор"), true), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        VisMchbEditor *sub = DemoRun::machinePanel(picture, machine, unitPanel);
        QVERIFY(sub);
        WemClock::advance(500);
        QVERIFY(DemoRun::switchOn(modals, sub));
        QVERIFY2(demo.secondsUntil([&] { return (demo.sim.valueOf(machineBase + "_Control").toInt() & 0x3) == 0x3; }),
                 qPrintable(demo.error));
        QCOMPARE(demo.sim.valueOf(machineBase + "_Control").toInt() & 0x3, 0x3);
    }

    // The engineer makes the conveyor K5 that the plant has and the project lacks from the
    // demo's template: its parents chosen, created, renamed through a parameter, kept and
    // saved. The station runs it: its pictures stand free on the transport page, and the
    // operator switches it on.
    void aConveyorMadeFromTheTemplateRuns()
    {
        DemoRun demo;
        QString why;
        demo.edit = [&](const QString &mainFile) {
            templatesPath = demoDir + QStringLiteral("/templates/");
            ProjectInspector inspector(nullptr, nullptr, mainFile);
            WemProject *project = inspector.project();
            if (!project || project->findChild<EqMCHB *>(QStringLiteral("K5")))
                return false;
            inspector.action(QStringLiteral("Шаблон"))->trigger();
            TemplateDialog *dialog = inspector.templateDialog();
            if (!dialog)
                return false;
            QString unitPath = QStringLiteral("Equipment/Trans");
            QString picturePath = QStringLiteral("Screens/Tabs/Trans");
            if (!loadDemoTemplate(dialog, QStringLiteral("Конвейеры"), QStringLiteral("Конвейер с датчиком подпора"),
                                  {{QStringLiteral("Unit"), unitPath}, {QStringLiteral("Picture"), picturePath}}, why))
                return false;
            emit dialog->createButton()->released();
            // The name changed after the creation: the made components follow it.
            TPEString *title = nullptr;
            for (TPEString *editor : dialog->templatePage()->findChildren<TPEString *>())
                if (editor->parameter() && editor->parameter()->objectName() == QStringLiteral("title"))
                    title = editor;
            if (!title) {
                why = QStringLiteral("no editor of the title");
                return false;
            }
            title->lineEdit()->setText(QStringLiteral("Конвейер 5 на сброс"));
            emit title->lineEdit()->editingFinished();
            emit dialog->okButton()->released();
            if (!inspector.isChanged()) {
                why = QStringLiteral("the creation did not mark the project");
                return false;
            }
            inspector.action(QStringLiteral("Сохранить"))->trigger();
            return !inspector.isChanged();
        };
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(why.isEmpty() ? demo.error : why));

        VisualProject *screens = demo.screens;
        auto *unit = demo.root->findChild<EquipmentUnit *>(QStringLiteral("K5"));
        auto *machine = unit ? unit->findChild<EqMCHB *>(QStringLiteral("K5")) : nullptr;
        auto *sensor = unit ? unit->findChild<EqMDTA *>(QStringLiteral("T5")) : nullptr;
        auto *picture = screens->findChild<VisMCHA *>(QStringLiteral("K5"));
        auto *sensorPicture = screens->findChild<VisMdta *>(QStringLiteral("T5"));
        auto *visualUnit = screens->findChild<WemUnit *>(QStringLiteral("UK5"));
        auto *unitPanel = screens->findChild<VisUnitEditor *>(QStringLiteral("UnitPanel"));
        QVERIFY2(unit && machine && sensor && picture && sensorPicture && visualUnit && unitPanel,
                 qPrintable(QStringLiteral("%1%2%3%4%5%6").arg(!!unit).arg(!!machine).arg(!!sensor).arg(!!picture)
                                .arg(!!sensorPicture).arg(!!visualUnit)));
        QCOMPARE(unit->parent()->objectName(), QStringLiteral("Trans"));
        QCOMPARE(unit->title(), QStringLiteral("Конвейер 5 на сброс"));
        QCOMPARE(visualUnit->parent()->objectName(), QStringLiteral("Trans"));
        QCOMPARE(visualUnit->equipment().object(), static_cast<QObject *>(unit));
        QCOMPARE(picture->equipment().object(), static_cast<QObject *>(machine));
        QCOMPARE(sensorPicture->equipment().object(), static_cast<QObject *>(sensor));
        auto *label = visualUnit->findChild<VisMchLabel *>(QStringLiteral("Name"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Конвейер 5 на сброс"));
        // The pictures stand on the page beside the unit's anchor, over nothing else.
        QCOMPARE(picture->pos(), visualUnit->pos() + QPoint(0, 28));
        auto *page = qobject_cast<VisBase *>(visualUnit->parent());
        QVERIFY(page && page->widget());
        const QSize screen = screens->property("size").toSize();
        for (VisSubUnit *made : QList<VisSubUnit *>{picture, sensorPicture, label}) {
            const QRect place(made->pos(), made->widget()->size());
            // The page lies below the tool strip, the alarm strip and the tabs.
            QVERIFY2(place.left() >= 0 && place.top() >= 0 && place.right() < screen.width()
                         && place.bottom() < screen.height() - 120,
                     qPrintable(made->objectName() + " lies off the page"));
            for (QObject *other : page->findChildren<VisBase *>()) {
                auto *visual = static_cast<VisBase *>(other);
                if (visual == made || visual == visualUnit || qobject_cast<VisLineBase *>(visual) || !visual->widget()
                    || visual->widget()->parentWidget() != made->widget()->parentWidget())
                    continue;
                QVERIFY2(!place.intersects(visual->widget()->geometry()),
                         qPrintable(made->objectName() + " covers " + visual->objectName()));
            }
        }
        saveScreenshot(page->widget(), "demo-template-conveyor.png");

        // The operator switches it on; the plant runs it.
        const QString base = QStringLiteral("Trans.MCHB_K5");
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор"), true), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        QCOMPARE(machine->sostValue(), 0);
        VisMchbEditor *sub = DemoRun::machinePanel(picture, machine, unitPanel);
        QVERIFY(sub);
        WemClock::advance(500);
        QVERIFY(DemoRun::switchOn(modals, sub));
        QVERIFY2(demo.secondsUntil([&] { return (demo.sim.valueOf(base + "_Control").toInt() & 0x3) == 0x3; }),
                 qPrintable(demo.error));
        QCOMPARE(demo.sim.valueOf(base + "_Control").toInt() & 0x3, 0x3);
        QVERIFY2(demo.secondsUntil([&] { return machine->runState() == 1; }), qPrintable(demo.error));
        QCOMPARE(machine->runState(), 1);
    }

    // The gate valve template of the demo on the receiving line's conveyor unit: the
    // valve's equipment and picture, linked, the picture where the template puts it, over
    // no other picture of the page.
    void theGateValveTemplateMakesALinkedValve()
    {
        QTemporaryDir copy;
        QVERIFY(copyDemoForTemplates(copy));
        ProjectInspector inspector(nullptr, nullptr, copy.filePath(QStringLiteral("elevator.vpr")));
        QVERIFY(inspector.project());
        inspector.action(QStringLiteral("Шаблон"))->trigger();
        TemplateDialog *dialog = inspector.templateDialog();
        QVERIFY(dialog);
        QString why;
        QVERIFY2(loadDemoTemplate(dialog, QStringLiteral("Задвижки"), QStringLiteral("Задвижка"),
                                  {{QStringLiteral("Valve"), QStringLiteral("Equipment/Priem/K1")},
                                   {QStringLiteral("Picture"), QStringLiteral("Screens/Tabs/Priem/UK1")}},
                                  why),
                 qPrintable(why));
        emit dialog->createButton()->released();
        auto *valve = qobject_cast<EqZDVA *>(findByRelativePath(inspector.project(), "/Equipment/Priem/K1/Z3"));
        auto *picture = qobject_cast<VisZDVA *>(findByRelativePath(inspector.project(), "/Screens/Tabs/Priem/UK1/Z3"));
        QVERIFY(valve && picture);
        QCOMPARE(valve->title(), QStringLiteral("Задвижка 3"));
        QCOMPARE(valve->tagName(), QStringLiteral("Z3"));
        QCOMPARE(picture->equipment().object(), static_cast<QObject *>(valve));
        QCOMPARE(picture->pos(), QPoint(400, 230));
        QVERIFY(inspector.isChanged());
        const QRect place(picture->pos(), picture->widget()->size());
        QVERIFY(!place.isEmpty());
        auto *page = qobject_cast<VisBase *>(findByRelativePath(inspector.project(), "/Screens/Tabs/Priem"));
        QVERIFY(page);
        for (VisBase *other : page->findChildren<VisBase *>()) {
            if (other == picture || qobject_cast<WemUnit *>(other) || !other->widget()
                || other->widget()->parentWidget() != picture->widget()->parentWidget())
                continue;
            QVERIFY2(!place.intersects(other->widget()->geometry()), qPrintable("covers " + other->objectName()));
        }
        // Nothing of it is kept: the inspector closes without saving; the side files
        // remember the parents chosen.
        ModalScript modals;
        modals.answer(QMessageBox::No);
        inspector.close();
        QSettings editors(copy.filePath(QStringLiteral("elevator.editors.ini")), QSettings::IniFormat);
        QCOMPARE(editors.value(QStringLiteral("TemplateDialogLastParent/EqZDVA")).toString(),
                 QStringLiteral("Elevator/Equipment/Priem/K1"));
        QVERIFY(!QFile::exists(demoDir + QStringLiteral("/elevator.editors.ini")));
    }

    // The conveyor template made twice with the same number: the second unit and its
    // pictures get names of their own beside the first, so that after a save and a load
    // every picture still drives its own conveyor.
    void theConveyorTemplateTwiceKeepsEachPictureOnItsConveyor()
    {
        QTemporaryDir copy;
        QVERIFY(copyDemoForTemplates(copy));
        const QString mainFile = copy.filePath(QStringLiteral("elevator.vpr"));
        {
            ProjectInspector inspector(nullptr, nullptr, mainFile);
            QVERIFY(inspector.project());
            inspector.action(QStringLiteral("Шаблон"))->trigger();
            TemplateDialog *dialog = inspector.templateDialog();
            QVERIFY(dialog);
            QString why;
            QVERIFY2(loadDemoTemplate(dialog, QStringLiteral("Конвейеры"), QStringLiteral("Конвейер с датчиком подпора"),
                                      {{QStringLiteral("Unit"), QStringLiteral("Equipment/Trans")},
                                       {QStringLiteral("Picture"), QStringLiteral("Screens/Tabs/Trans")}},
                                      why),
                     qPrintable(why));
            for (int round = 0; round < 2; ++round) {
                emit dialog->createButton()->released();
                emit dialog->okButton()->released();
            }
            inspector.action(QStringLiteral("Сохранить"))->trigger();
            QVERIFY(!inspector.isChanged());
        }
        ProjectEditor editor;
        QVERIFY(editor.loadProject(mainFile));
        Component *units = findByRelativePath(editor.project(), QStringLiteral("/Equipment/Trans"));
        Component *pictures = findByRelativePath(editor.project(), QStringLiteral("/Screens/Tabs/Trans"));
        QVERIFY(units && pictures);
        for (const QString &number : {QStringLiteral("5"), QStringLiteral("51")}) {
            auto *unit = qobject_cast<EquipmentUnit *>(findChildByName(units, QStringLiteral("K") + number));
            auto *picture = qobject_cast<WemUnit *>(findChildByName(pictures, QStringLiteral("UK") + number));
            QVERIFY2(unit && picture, qPrintable(number));
            // The unit's own machine and sensor keep the template's names.
            auto *machine = qobject_cast<EqMCHB *>(findChildByName(unit, QStringLiteral("K5")));
            auto *machinePicture = qobject_cast<VisMCHA *>(findChildByName(picture, QStringLiteral("K5")));
            auto *sensorPicture = qobject_cast<VisMdta *>(findChildByName(picture, QStringLiteral("T5")));
            QVERIFY(machine && machinePicture && sensorPicture);
            QCOMPARE(picture->equipment().object(), static_cast<QObject *>(unit));
            QCOMPARE(machinePicture->equipment().object(), static_cast<QObject *>(machine));
            QCOMPARE(sensorPicture->equipment().object(), findChildByName(unit, QStringLiteral("T5")));
        }
        int unitsNamedK5 = 0;
        for (int i = 0; i < units->childCount(); ++i)
            unitsNamedK5 += units->child(i)->objectName() == QLatin1String("K5");
        QCOMPARE(unitsNamedK5, 1);
    }

    void theArchiverStoresSilo1IntoTheThermometryDatabase()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        auto *thermoDb = demo.root->findChild<DpTermoDB *>(QStringLiteral("ThermoDb"));
        auto *archiver = demo.root->findChild<DpTermoArc *>(QStringLiteral("ThermoArchive"));
        QVERIFY(thermoDb && archiver);
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(thermoDb->isOpen(), qPrintable(thermoDb->faultText() + thermoDb->stateText()));
        QVERIFY(archiver->isOpen());

        WemTermoHistory history;
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(thermoDb->getTermoHistory(QStringLiteral("С1-П1"), 6, now.addDays(-2), now, history));
        QCOMPARE(history.size(), 6);
        QCOMPARE(history.at(0).size(), 48);
        // The short-circuited sensor of the second suspension is no temperature.
        QVERIFY(thermoDb->getTermoHistory(QStringLiteral("С1-П2"), 6, now.addDays(-2), now, history));
        QCOMPARE(history.at(0).size(), 48);
        QVERIFY(history.at(3).isEmpty());

        const auto storedRows = [&] {
            int rows = -1;
            bool came = false;
            QObject context;
            const bool asked = thermoDb->readDataSet(
                &context, QStringLiteral("SELECT COUNT(*) AS N FROM TEMPERATURE"), {},
                [&](bool answered, bool ok, const TermoDataSet &read, const QString &) {
                    came = true;
                    if (answered && ok)
                        rows = read.value(0, QStringLiteral("N"), nullptr).toInt();
                });
            if (asked)
                wemtest::waitUntil([&came] { return came; });
            return rows;
        };
        DpTermoArcThread *thread = archiver->thread();
        QCOMPARE(thread->period(), 60);
        // Each cycle the archiver is due, it stores the four suspensions of silo 1.
        for (int cycle = 0; cycle < 2; ++cycle) {
            QVERIFY(wemtest::waitUntil([&] { return thread->nextDue().isValid(); }));
            const int rows = storedRows();
            QVERIFY(rows >= 4 * 48);
            const int cycles = thread->cycleCount();
            WemClock::advanceTo(thread->nextDue());
            QVERIFY(wemtest::waitUntil([&] { return thread->cycleCount() > cycles; }));
            QCOMPARE(storedRows(), rows + 4);
        }
        QVERIFY(!thermoDb->isFault());
    }

    void operatorCommandsValvesDriveAndTrolley()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор"), QStringLiteral("Инженер")}), qPrintable(demo.error));
        VisualProject *screens = demo.screens;
        WemProject *root = demo.root;
        const auto second = [&] { return demo.second(); };
        auto *unitPanel = screens->findChild<VisUnitEditor *>(QStringLiteral("UnitPanel"));
        QVERIFY(unitPanel);
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));

        // A gate valve of the receiving line, opened from its sub-panel.
        auto *valve = root->findChild<EqZDVA *>(QStringLiteral("Z1"));
        auto *valvePicture = screens->findChild<VisZDVA *>(QStringLiteral("Z1"));
        QVERIFY(valve && valvePicture);
        QCOMPARE(valvePicture->shownIndex(), 1);
        emit valvePicture->activated();
        VisZdvaEditor *valvePanel = nullptr;
        for (VisSubUnitEditor *shown : unitPanel->shownSubPanels())
            if (auto *candidate = qobject_cast<VisZdvaEditor *>(shown))
                valvePanel = candidate->equipment() == valve ? candidate : valvePanel;
        QVERIFY(valvePanel);
        // Opening sets the valve moving: confirmed, as a machine's start is.
        modals.answer(DemoRun::executeWithoutBell());
        QTest::mousePress(valvePanel->openedButton(), Qt::LeftButton);
        QTest::mouseRelease(valvePanel->openedButton(), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        QVERIFY2(demo.secondsUntil([&] { return valve->state() == 6; }), qPrintable(demo.error));
        QCOMPARE(valve->state(), 6);
        QCOMPARE(valvePicture->shownIndex(), 6);

        // The drive of the transport line, started from its sub-panel.
        auto *drive = root->findChild<EqFreqDlt *>(QStringLiteral("D1"));
        auto *drivePicture = screens->findChild<VisDLT *>(QStringLiteral("D1"));
        QVERIFY(drive && drivePicture);
        emit drivePicture->activated();
        VisFreqEditor *drivePanel = nullptr;
        for (VisSubUnitEditor *shown : unitPanel->shownSubPanels())
            drivePanel = drivePanel ? drivePanel : qobject_cast<VisFreqEditor *>(shown);
        QVERIFY(drivePanel);
        // A start is confirmed, as a machine's is.
        modals.answer(DemoRun::executeWithoutBell());
        QTest::mousePress(drivePanel->runButton(), Qt::LeftButton);
        QTest::mouseRelease(drivePanel->runButton(), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        QVERIFY2(demo.secondsUntil([&] { return drive->runState() == 1; }), qPrintable(demo.error));
        QCOMPARE(drive->runState(), 1);
        QCOMPARE(drive->outputFrequencyText(), QString("4000"));

        // The trolley over the silos, sent to silo 2 by the engineer: a move sets the
        // trolley's parameters, which the operator may not.
        screens->logout();
        QVERIFY2(demo.secondsUntil([&] { return root->controller()->state() == ProcessController::Idle; }),
                 qPrintable(demo.error));
        QVERIFY2(demo.login(modals, QStringLiteral("Инженер")), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        auto *trolley = root->findChild<EqTelega *>(QStringLiteral("TL1"));
        auto *trolleyPicture = screens->findChild<VisTelega *>(QStringLiteral("TL1"));
        auto *toSilo2 = screens->findChild<VisTelegaCtrl *>(QStringLiteral("ToSilo2"));
        QVERIFY(trolley && trolleyPicture && toSilo2);
        QCOMPARE(trolley->curPos(), 4);
        modals.answer([](QDialog *d) {
            for (QPushButton *button : d->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Да"))
                    button->click();
            return d->result();
        });
        emit toSilo2->activated();
        QCOMPARE(modals.pending(), 0);
        QVERIFY2(demo.secondsUntil([&] { return trolleyPicture->isBlinking(); }), qPrintable(demo.error));
        QCOMPARE(trolley->curPos(), 0);
        QVERIFY(trolleyPicture->isBlinking());
        if (auto *silos = screens->findChild<VisTabPage *>(QStringLiteral("Silos")))
            silos->showMe();
        saveScreenshot(screens->projectWidget(), "demo-trolley.png");
        QVERIFY2(demo.secondsUntil([&] { return trolley->curPos() == 2; }), qPrintable(demo.error));
        QCOMPARE(trolley->curPos(), 2);
        QVERIFY2(second(), qPrintable(demo.error));
        QVERIFY(!trolleyPicture->isBlinking());
        QCOMPARE(trolleyPicture->curentPosition(), 2);
        QCOMPARE(toSilo2->label()->palette().color(QPalette::Window), QColor(0x8e, 0xe6, 0x9a));
    }

    // The wheel that scrolls a screen or the unit panel passes over the lists, number
    // boxes and sliders on them: the operator's notches over each one, on every screen
    // and in the panel of every unit, command nothing in the plant and write no journal
    // row, and the unit panel still scrolls under them. So do the keys with which a
    // closed list would choose, on every list that commands the plant, given the keyboard
    // as the operator gives it (a click, then Escape); PageUp and PageDown page the unit
    // panel.
    void theWheelCommandsNothing()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        VisualProject *screens = demo.screens;
        auto *unitPanel = screens->findChild<VisUnitEditor *>(QStringLiteral("UnitPanel"));
        QVERIFY(unitPanel);
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));

        const auto journalRows = [&] {
            // The journal is written off the GUI thread: what was handed over comes first.
            if (!waitUntil([&] { return demo.messageDb->isJournalIdle(); }))
                return -1;
            QList<WemJournalRecord> rows;
            demo.messageDb->fillMessagesJournal(rows, QString(), WemClock::now().addDays(-1),
                                                WemClock::now().addDays(1), QString(), QString(), QString(), QString(),
                                                QString());
            return int(rows.size());
        };
        const int rowsBefore = journalRows();
        QVERIFY(rowsBefore >= 0);
        const int windowsBefore = modals.seen().size();
        demo.sim.clearWrites();

        QStringList wheeled;
        QSet<QWidget *> wheeledInputs;
        QSet<QWidget *> diverterLists;
        QStringList unreached;
        QStringList outside;
        QStringList unscrolled;
        int scrolledPanels = 0;
        QSet<QWidget *> keyedLists;
        QStringList unopened;
        QStringList unpaged;
        int pagedPanels = 0;
        const auto wheelOver = [&](QWidget *area, const QString &where) {
            for (QWidget *input : area->findChildren<QWidget *>()) {
                const bool commands = qobject_cast<QComboBox *>(input) || qobject_cast<QAbstractSpinBox *>(input)
                                      || (qobject_cast<QAbstractSlider *>(input) && !qobject_cast<QScrollBar *>(input));
                if (!commands || !input->isVisible())
                    continue;
                // Brought into view in every scroll area it sits in, the innermost first.
                QScrollArea *scroll = nullptr;
                for (QWidget *up = input->parentWidget(); up; up = up->parentWidget()) {
                    if (auto *area = qobject_cast<QScrollArea *>(up)) {
                        area->ensureWidgetVisible(input);
                        scroll = scroll ? scroll : area;
                    }
                }
                const QString name = QStringLiteral("%1: %2 \"%3\"").arg(where, input->metaObject()->className(),
                                                                         input->property("currentText").toString());
                QWidget *top = input->window();
                const QPoint middle = input->mapTo(top, input->rect().center());
                // Beyond its window's edge neither pointer nor wheel reaches it.
                if (!top->rect().contains(middle)) {
                    outside << name;
                    continue;
                }
                QWidget *hit = top->childAt(middle);
                if (hit != input && !input->isAncestorOf(hit)) {
                    unreached << QStringLiteral("%1 under %2").arg(name, hit ? hit->metaObject()->className()
                                                                            : "nothing");
                    continue;
                }
                QScrollBar *bar = scroll ? scroll->verticalScrollBar() : nullptr;
                const int before = bar ? bar->value() : 0;
                wemtest::platformWheel(input, -1);
                // Where the column has room below, the notch scrolls it.
                if (bar && before < bar->maximum()) {
                    ++scrolledPanels;
                    if (bar->value() <= before)
                        unscrolled << name;
                }
                for (int notches : {1, -3, 3, -1})
                    wemtest::platformWheel(input, notches);
                wheeled << name;
                wheeledInputs << input;

                auto *list = qobject_cast<QComboBox *>(input);
                if (!list || (!qobject_cast<VisComboboxWdg *>(list) && !diverterLists.contains(list)))
                    continue;
                if (!listkeys::focusClosed(list)) {
                    unopened << name;
                    continue;
                }
                for (const listkeys::Key &key : listkeys::browsingKeys()) {
                    const int at = bar ? bar->value() : 0;
                    listkeys::press(list, key.key, QString::fromUtf8(key.text), key.inputMethod);
                    const bool paging = key.key == Qt::Key_PageDown || key.key == Qt::Key_PageUp;
                    if (!bar || !paging || (key.scroll > 0 ? at >= bar->maximum() : at <= bar->minimum()))
                        continue;
                    ++pagedPanels;
                    if (key.scroll > 0 ? bar->value() <= at : bar->value() >= at)
                        unpaged << QStringLiteral("%1: %2").arg(name, QString::fromUtf8(key.name));
                }
                keyedLists << list;
            }
        };

        // Every screen, each page shown in turn.
        for (VisTabPage *page : screens->findChildren<VisTabPage *>()) {
            page->showMe();
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    wheelOver(window, page->objectName());
        }
        // The panel of every unit on them, opened by a click on a picture of the unit and
        // short enough to scroll.
        QSet<EquipmentUnit *> units;
        for (VisSubUnit *picture : screens->findChildren<VisSubUnit *>()) {
            // The trolley's position controls open its move dialog; its picture opens the
            // panel.
            if (qobject_cast<VisTelegaCtrl *>(picture))
                continue;
            for (QObject *up = picture->parent(); up; up = up->parent())
                if (auto *page = qobject_cast<VisTabPage *>(up)) {
                    page->showMe();
                    break;
                }
            emit picture->activated();
            WemClock::advance(500);
            if (!unitPanel->panel()->isVisible() || !unitPanel->unit() || units.contains(unitPanel->unit()))
                continue;
            units.insert(unitPanel->unit());
            for (VisSubUnitEditor *shown : unitPanel->shownSubPanels())
                if (auto *diverter = qobject_cast<VisZdvtEditor *>(shown))
                    diverterLists << diverter->directionList();
            unitPanel->panel()->resize(unitPanel->panel()->width(), 160);
            QCoreApplication::processEvents();
            wheelOver(unitPanel->panel(), unitPanel->unit()->title());
        }
        QVERIFY2(demo.seconds(2), qPrintable(demo.error));

        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join("; ")));
        // Beyond the edge of their window neither pointer nor wheel reaches them: none is.
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join("; ")));
        // The lists that commanded with the wheel were among them.
        QVERIFY2(wheeled.filter(QStringLiteral("VisComboboxWdg")).size() >= 1, qPrintable(wheeled.join("; ")));
        QVERIFY(units.size() > 1);
        QVERIFY(!diverterLists.isEmpty());
        QVERIFY(wheeledInputs.contains(diverterLists));
        QVERIFY2(unopened.isEmpty(), qPrintable(unopened.join("; ")));
        QVERIFY(keyedLists.contains(diverterLists));
        QVERIFY(keyedLists.size() > diverterLists.size());

        QStringList writes;
        for (const KvBusSimServer::Write &write : demo.sim.writes())
            writes << QStringLiteral("%1=%2").arg(write.name, write.value.toString());
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join("; ")));
        QCOMPARE(modals.seen().size(), windowsBefore);
        QCOMPARE(journalRows(), rowsBefore);
        QVERIFY(scrolledPanels > 0);
        QVERIFY2(unscrolled.isEmpty(), qPrintable(unscrolled.join("; ")));
        QVERIFY(pagedPanels > 0);
        QVERIFY2(unpaged.isEmpty(), qPrintable(unpaged.join("; ")));
    }

    void theServicePagesFitTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page : {"FindPage", "DioPage", "DatPage", "RksPage"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }

    // The module finder and testers are placed wider and taller than the demo's window
    // leaves them: each control on their pages is whole within the window, brought into
    // view by the scroll area it sits in, its caption whole.
    void theServicePagesFitTheWindow()
    {
        QFETCH(QString, page);
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        auto *shown = demo.screens->findChild<VisTabPage *>(page);
        QVERIFY(shown);
        shown->showMe();
        QVERIFY(waitUntil([&] { return laidOutOnItsTab(shown->widget()); }));
        QWidget *window = demo.screens->projectWidget();
        QVERIFY(window->width() <= 1024 && window->height() <= 768);
        QVERIFY(shown->widget()->isVisible());

        QList<QWidget *> controls;
        for (QWidget *w : shown->widget()->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                                 || qobject_cast<QComboBox *>(w) || qobject_cast<QLabel *>(w)
                                 || qobject_cast<QTextEdit *>(w) || qobject_cast<QTableView *>(w)
                                 || qobject_cast<TestIndicatorFrame *>(w);
            if (control && !w->isHidden())
                controls << w;
        }
        // The parts of a control (a table's corner button) go with it.
        controls.erase(std::remove_if(controls.begin(), controls.end(),
                                      [&](QWidget *w) {
                                          return std::any_of(controls.begin(), controls.end(), [&](QWidget *other) {
                                              return other != w && other->isAncestorOf(w);
                                          });
                                      }),
                       controls.end());
        QVERIFY(controls.size() >= 5);
        const auto cutControls = [&] {
            QStringList cut;
            for (QWidget *control : controls) {
                // The whole control in view, not only a spin box's text cursor as
                // ensureWidgetVisible brings.
                for (QWidget *up = control->parentWidget(); up; up = up->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(up)) {
                        const QPoint middle = control->mapTo(area->widget(), control->rect().center());
                        area->ensureVisible(middle.x(), middle.y(), control->width() / 2 + 1,
                                            control->height() / 2 + 1);
                    }
                const QString name = QStringLiteral("%1 \"%2\" %3,%4 %5x%6")
                                         .arg(control->metaObject()->className(), control->property("text").toString())
                                         .arg(control->mapTo(window, QPoint()).x())
                                         .arg(control->mapTo(window, QPoint()).y())
                                         .arg(control->width())
                                         .arg(control->height());
                // Whole within each widget it lies in, up to the window.
                for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
                    const QRect inUp(control->mapTo(up, QPoint()), control->size());
                    if (!up->rect().contains(inUp)) {
                        cut << QStringLiteral("%1 beyond %2 %3x%4").arg(name, up->metaObject()->className())
                                   .arg(up->width())
                                   .arg(up->height());
                        break;
                    }
                    if (up == window)
                        break;
                }
                const QString caption = control->property("text").toString();
                if ((qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control))
                    && control->fontMetrics().horizontalAdvance(caption) > control->contentsRect().width())
                    cut << QStringLiteral("%1 narrower than its caption").arg(name);
            }
            return cut;
        };
        // Laid out once the page shows, and again as the frames within take their room: each
        // in a turn of the event loop of its own, as many as a loaded machine needs.
        QStringList cut;
        waitUntil([&] {
            cut = cutControls();
            return cut.isEmpty();
        });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    void onlyTheAdministratorAdministersUsers()
    {
        const QString administrator = QStringLiteral("Администратор");
        const QString operatorName = QStringLiteral("Оператор");
        DemoRun demo;
        QVERIFY2(demo.start({administrator, operatorName}), qPrintable(demo.error));
        auto *admin = demo.screens->findChild<VisUserExAdmin *>(QStringLiteral("Admin"));
        auto *settings = demo.screens->findChild<VisAdminSettingsEditor *>(QStringLiteral("Settings"));
        QVERIFY(admin && settings);
        UserExAdminWdg *frame = admin->frame();
        // The frame lies whole on its page of the running screens, at the demo's own size,
        // which a station's screen holds; the test's screen is smaller and fits the window
        // to itself.
        QCOMPARE(demo.screens->size(), QSize(1024, 640));
        QWidget *window = demo.screens->projectWidget();
        // Once the fit that follows the window's frame is done.
        QTRY_VERIFY(!window->findChild<QObject *>(QStringLiteral("wemRefitWhenFramed"), Qt::FindDirectChildrenOnly));
        window->resize(demo.screens->size());
        admin->showMe();
        // Laid out once its page shows, in turns of the event loop of their own.
        waitUntil([&] { return frame->isVisible() && frame->parentWidget()->rect().contains(frame->geometry()); });
        QVERIFY(frame->isVisible());
        QVERIFY2(frame->parentWidget()->rect().contains(frame->geometry()),
                 qPrintable(QString("%1x%2").arg(frame->parentWidget()->width()).arg(frame->parentWidget()->height())));
        const auto users = [](UserExAdminWdg *f) {
            QStringList names;
            auto *list = f->findChild<QListWidget *>(QStringLiteral("users"));
            for (int i = 0; i < list->count(); ++i)
                names << list->item(i)->text();
            return names;
        };

        ModalScript modals;
        QVERIFY2(demo.login(modals, administrator), qPrintable(demo.error));
        QCOMPARE(demo.screens->user()->name, administrator);
        QVERIFY2(demo.secondsUntil([&] { return frame->isWorking(); }), qPrintable(demo.error));
        // The store connects on a worker; the frame fills when it answers.
        QVERIFY(wemtest::waitUntil([&] { return frame->isWorking(); }));
        QCOMPARE(users(frame), QStringList({administrator, QStringLiteral("Инженер"), operatorName}));
        QCOMPARE(screenfit::cutCaptions(frame), QStringList());
        frame->findChild<QListWidget *>(QStringLiteral("users"))->setCurrentRow(1);
        saveScreenshot(demo.screens->projectWidget(), "demo-users.png");
        // The card log the demo brings.
        int cardRows = -1;
        modals.answer([&](QDialog *d) {
            // The dialog reads the log from the store's worker as it opens.
            auto *log = qobject_cast<UserExCardLogDlg *>(d);
            if (log && wemtest::waitUntil([log] { return !log->isBusy(); }))
                cardRows = log->table()->rowCount();
            return int(QDialog::Rejected);
        });
        frame->findChild<QListWidget *>(QStringLiteral("users"))->setCurrentRow(0);
        // The user's page is read from the store's worker before the frame takes an action.
        QVERIFY(wemtest::waitUntil([&] { return !frame->isBusy(); }));
        frame->findChild<QPushButton *>(QStringLiteral("addCard"))->click();
        QVERIFY(wemtest::waitUntil([&] { return !frame->isBusy(); }));
        QCOMPARE(cardRows, 3);
        // The same users on the page of the administration dialog; then every other page
        // of the dialog, as the demo fills it.
        QStringList onPage;
        QStringList wrongPages{QStringLiteral("the dialog did not open")};
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisAdminDialog *>(d);
            auto *page = dialog ? qobject_cast<UserExAdminWdg *>(dialog->pages()->widget(0)) : nullptr;
            if (!page)
                return int(QDialog::Rejected);
            if (!demo.second()) {
                wrongPages = QStringList{demo.error};
                return int(QDialog::Rejected);
            }
            if (!wemtest::waitUntil([&] { return page->isWorking(); })) {
                wrongPages = QStringList{QStringLiteral("the dialog's users page did not fill")};
                return int(QDialog::Rejected);
            }
            onPage = users(page);
            wrongPages = visitAdminPages(demo, dialog);
            return int(QDialog::Rejected);
        });
        settings->showEditor();
        QVERIFY2(wrongPages.isEmpty(), qPrintable(wrongPages.join(QLatin1Char('\n'))));
        QCOMPARE(onPage, users(frame));

        // The peripheral pages of "Настройка", each shown once: the problems of the running
        // project, the demo's tag groups, its routes database, the help window among the
        // external programs, a program kept by the process manager, the reports' folder.
        {
            QFile::remove(QStringLiteral("tags_list.ini"));
            QVERIFY(QFile::copy(demoDir + "/tags_list.ini", QStringLiteral("tags_list.ini")));
            QFile::setPermissions(QStringLiteral("tags_list.ini"), QFile::ReadOwner | QFile::WriteOwner);
            const QString helpFolder = QDir(QCoreApplication::applicationDirPath() + "/../../bin").absolutePath() + "/";
            QFile extSource(demoDir + "/extprocs.ini");
            QVERIFY(extSource.open(QIODevice::ReadOnly));
            QFile extCopy(QStringLiteral("extprocs.ini"));
            QVERIFY(extCopy.open(QIODevice::WriteOnly));
            extCopy.write(QString::fromUtf8(extSource.readAll()).replace("HELP_FOLDER", helpFolder).toUtf8());
            extCopy.close();
            QList<ComponentProblem> problems;
            VisAECompsProblwdg::gatherProblems(demo.root, problems);
            int demoGroups = 0;
            {
                QSettings demoLists(demoDir + "/tags_list.ini", QSettings::IniFormat);
                demoGroups = demoLists.childGroups().size();
            }
            QStringList seen;
            // What the pages show, read inside the dialog and compared after it.
            int problemRows = -1, listRows = -1, routeRows = -1, listedPrograms = -1, keptPrograms = -1;
            VisAEExtProgramWdg::Entry help;
            QString keptPath, shownFolder;
            modals.answer([&](QDialog *d) {
                auto *dialog = qobject_cast<VisAdminDialog *>(d);
                if (!dialog)
                    return int(QDialog::Rejected);
                dialog->show();
                auto page = [&](const QString &title) -> QWidget * {
                    const QList<QTreeWidgetItem *> items = dialog->tree()->findItems(title, Qt::MatchExactly);
                    if (items.isEmpty())
                        return nullptr;
                    dialog->tree()->setCurrentItem(items.first());
                    seen << title;
                    return dialog->pages()->currentWidget();
                };
                if (auto *p = qobject_cast<VisAECompsProblwdg *>(page(QStringLiteral("Проблемы"))))
                    problemRows = p->table()->rowCount();
                if (auto *p = qobject_cast<VisAETagListWidget *>(page(QStringLiteral("Списки тегов"))))
                    listRows = p->table()->rowCount();
                if (auto *p = qobject_cast<VisAESEQCEdtWdg *>(page(QStringLiteral("Маршруты")))) {
                    // The routes are read off the GUI thread once attached.
                    if (wemtest::waitUntil([p] { return p->isAttached(); })
                        && wemtest::waitUntil([p] { return !p->routesTable()->isBusy(); }))
                        routeRows = p->routesTable()->routesTable()->rowCount();
                }
                if (auto *p = qobject_cast<VisAEExtProgramWdg *>(page(QStringLiteral("Внешние программы")))) {
                    help = p->entries().value(QStringLiteral("wemdemohelp"));
                    listedPrograms = p->list()->count();
                }
                if (auto *p = qobject_cast<VisaeManagerPrcwdg *>(page(QStringLiteral("Процессы")))) {
                    modals.answerFile(demo.run.filePath("elevator.vpr"));
                    for (QPushButton *b : p->findChildren<QPushButton *>())
                        if (b->text() == QStringLiteral("Добавить") || b->text() == QStringLiteral("Сохранить"))
                            b->click();
                    p->table()->setRowCount(0);
                    p->loadSettings();
                    keptPrograms = p->table()->rowCount();
                    keptPath = keptPrograms > 0 ? p->table()->item(0, 0)->text() : QString();
                }
                if (auto *p = qobject_cast<VisAEReportPageWdg *>(page(QStringLiteral("Папка отчётов"))))
                    shownFolder = p->folderEdit()->text();
                dialog->close();
                return int(QDialog::Rejected);
            });
            settings->showEditor();
            QCOMPARE(seen, QStringList({"Проблемы", "Списки тегов", "Маршруты", "Внешние программы", "Процессы",
                                        "Папка отчётов"}));
            QCOMPARE(problemRows, problems.size());
            QCOMPARE(listRows, demoGroups);
            // The demo's two routes.
            QCOMPARE(routeRows, 2);
            QCOMPARE(help.caption, QStringLiteral("Справка элеватора"));
            QCOMPARE(help.program(), helpFolder + "wemdemohelp");
            QCOMPARE(listedPrograms, QFileInfo::exists(help.program()) ? 1 : 0);
            QCOMPARE(keptPrograms, 1);
            QCOMPARE(keptPath, demo.run.filePath("elevator.vpr"));
            QCOMPARE(shownFolder, demo.screens->findChild<VisReportPage *>(QStringLiteral("ReportPage"))->reportsPath());
            QFile::remove(QStringLiteral("tags_list.ini"));
            QFile::remove(QStringLiteral("extprocs.ini"));
        }
        demo.screens->logout();
        QVERIFY(!frame->isWorking());
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));

        QVERIFY2(demo.login(modals, operatorName), qPrintable(demo.error));
        QCOMPARE(demo.screens->user()->name, operatorName);
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        QVERIFY(!frame->isWorking());
        QVERIFY(users(frame).isEmpty());
        QCOMPARE(frame->noticeLabel()->text(), UserExAdminGate::noRightText());
        QCOMPARE(modals.pending(), 0);
        // Each login ran the strict service group's program, and the station connected
        // only after it had ended.
        QCOMPARE(demo.serviceRuns(), 2);
        QCOMPARE(demo.connections, 2);
        QCOMPARE(demo.connectionsAfterService, 2);
    }

    // "Настройка" on the tool strip opens "Настройки проекта" through the administration
    // guard: with nobody logged in it asks the administration password first, and a wrong
    // one opens nothing.
    void theSettingsButtonOpensTheProjectSettingsAfterThePassword()
    {
        const QString password = QStringLiteral("наладка");
        {
            QSettings station(VisAdminCtrl::settingsFile(), QSettings::IniFormat);
            station.setValue(QStringLiteral("Administration/PasswordHash"), PasswordHash::hash(password));
            station.sync();
            QCOMPARE(station.status(), QSettings::NoError);
        }
        const auto forget = qScopeGuard([] {
            QSettings station(VisAdminCtrl::settingsFile(), QSettings::IniFormat);
            station.remove(QStringLiteral("Administration/PasswordHash"));
        });
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        auto *button = demo.screens->findChild<WemCtrlButton *>(QStringLiteral("AdminMode"));
        QVERIFY(button);
        QCOMPARE(button->button()->text(), QStringLiteral("Настройка"));
        QCOMPARE(demo.screens->user()->kind, 0);

        const QStringList typed{QStringLiteral("не тот"), password};
        for (const QString &entry : typed) {
            ModalScript modals;
            modals.answer([&](QDialog *d) {
                auto *dialog = qobject_cast<PasswordDialog *>(d);
                if (!dialog)
                    return -1;
                dialog->passwordEdit()->setText(entry);
                return int(QDialog::Accepted);
            });
            bool settingsOpen = false;
            modals.answer([&](QDialog *d) {
                settingsOpen = qobject_cast<VisAdminDialog *>(d) != nullptr;
                return int(QDialog::Rejected);
            });
            // The password is checked off the GUI thread while the click waits for it.
            QTest::mouseClick(button->button(), Qt::LeftButton);
            QStringList seen;
            for (const ModalScript::Seen &window : modals.seen())
                seen << window.className;
            if (entry == password) {
                QCOMPARE(seen, QStringList({QStringLiteral("PasswordDialog"), QStringLiteral("VisAdminDialog")}));
                QVERIFY(settingsOpen);
                QCOMPARE(modals.seen().at(1).title, QStringLiteral("Настройки проекта"));
            } else {
                QCOMPARE(seen.size(), 2);
                QCOMPARE(seen.at(0), QStringLiteral("PasswordDialog"));
                QVERIFY(!settingsOpen);
                QVERIFY2(modals.seen().at(1).text.contains(QStringLiteral("Неправильный пароль!")),
                         qPrintable(modals.seen().at(1).text));
            }
        }
    }

    // "Настройка" pressed by a demo user logged in through the tool strip: the project's
    // administration (its serial lines, databases and external programs) opens for the
    // administrator alone; the guard refuses the operator and the engineer, whose groups
    // allow everything else, and opens nothing for them.
    void onlyTheAdministratorOpensTheProjectSettings_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("opens");
        QTest::newRow("operator") << QStringLiteral("Оператор") << false;
        QTest::newRow("engineer") << QStringLiteral("Инженер") << false;
        QTest::newRow("administrator") << QStringLiteral("Администратор") << true;
    }

    void onlyTheAdministratorOpensTheProjectSettings()
    {
        QFETCH(QString, user);
        QFETCH(bool, opens);
        DemoRun demo;
        QVERIFY2(demo.start({user}), qPrintable(demo.error));
        ModalScript modals;
        QVERIFY2(demo.login(modals, user, true), qPrintable(demo.error));
        QCOMPARE(demo.screens->user()->name, user);
        auto *button = demo.screens->findChild<WemCtrlButton *>(QStringLiteral("AdminMode"));
        QVERIFY(button);
        QCOMPARE(button->button()->text(), QStringLiteral("Настройка"));

        const int before = modals.seen().size();
        modals.answer([](QDialog *) { return int(QDialog::Rejected); });
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(modals.pending(), 0, 10000);
        QCOMPARE(modals.seen().size(), before + 1);
        const ModalScript::Seen shown = modals.seen().last();
        if (opens) {
            QCOMPARE(shown.className, QStringLiteral("VisAdminDialog"));
            QCOMPARE(shown.title, QStringLiteral("Настройки проекта"));
        } else {
            QVERIFY2(shown.className != QStringLiteral("VisAdminDialog")
                         && shown.className != QStringLiteral("PasswordDialog"),
                     qPrintable(shown.className));
            QVERIFY2(shown.text.contains(QStringLiteral("Недостаточно прав на выполнение операции!")),
                     qPrintable(shown.className + QStringLiteral(": ") + shown.text));
        }
    }

    // The tab "Отчёты": the journal of the day on the message database, with the count
    // of its events, and the shift's arrivals from a CSV file.
    void reportsTabShowsTheDemoReports()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        auto *reports = demo.screens->findChild<VisReportPage *>(QStringLiteral("ReportPage"));
        QVERIFY(reports);
        VisReportPageWdg *page = reports->pageWidget();
        QTreeWidget *tree = page->reportTree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Журнал событий"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Приёмка зерна"));

        // The arrivals' file is read on a worker.
        tree->setCurrentItem(tree->topLevelItem(1));
        QVERIFY(wemtest::waitUntil([page] { return !page->isBusy(); }));
        QVERIFY2(page->report() && page->report()->pageCount() == 1,
                 qPrintable(page->report() ? page->report()->errorString() : QString()));
        QStringList texts = demoMemoTexts(page->report()->page(0));
        QVERIFY2(texts.contains(QStringLiteral("Принято за смену: 465.8 т")), qPrintable(texts.join(" | ")));

        // The journal's database answers on a worker.
        tree->setCurrentItem(tree->topLevelItem(0));
        QVERIFY(wemtest::waitUntil([page] { return !page->isBusy(); }));
        auto *day = page->parameterRow()->findChild<QDateEdit *>();
        QVERIFY(day);
        day->setDate(WemClock::now().date());
        page->refreshButton()->click();
        QVERIFY(wemtest::waitUntil([page] { return !page->isBusy(); }));
        QVERIFY2(page->report()->pageCount() >= 1, qPrintable(page->report()->errorString()));
        texts = demoMemoTexts(page->report()->page(page->report()->pageCount() - 1));
        QVERIFY2(texts.contains(QStringLiteral("Журнал событий за %1").arg(WemClock::now().date().toString("dd.MM.yyyy"))),
                 qPrintable(texts.join(" | ")));
        QVERIFY2(texts.filter(QStringLiteral("Событий за день: ")).size() == 1, qPrintable(texts.join(" | ")));
        reports->showMe();
        QCoreApplication::processEvents();
        QVERIFY(page->isVisible());
        saveScreenshot(demo.screens->projectWidget(), "demo-reports.png");
    }

    // The thermometry tabs: silo 1's suspensions as the module and as devices show them,
    // and the reports of the silo from the demo's templates: the current temperatures,
    // and the archive, which holds rows of the four suspensions. So it is also once the
    // project was saved in the editor, which writes the archive's link as the demo has it.
    void thermometryTabsShowSilo1_data()
    {
        QTest::addColumn<bool>("savedInTheEditor");
        QTest::newRow("as shipped") << false;
        QTest::newRow("saved in the editor") << true;
    }

    void thermometryTabsShowSilo1()
    {
        QFETCH(bool, savedInTheEditor);
        DemoRun demo;
        const QRegularExpression dataBaseLink(QStringLiteral("\\n\\s*(<property propname=\"dataBase\">[^\\n]*)\\n"));
        QString shippedLink, savedLink;
        if (savedInTheEditor) {
            demo.edit = [&](const QString &mainFile) {
                ProjectInspector inspector(nullptr, nullptr, mainFile);
                if (!inspector.project())
                    return false;
                inspector.action(QStringLiteral("Сохранить"))->trigger();
                QFile saved(QFileInfo(mainFile).path() + QStringLiteral("/elevator.Screens.vpg"));
                QFile shipped(demoDir + QStringLiteral("/elevator.Screens.vpg"));
                if (!saved.open(QIODevice::ReadOnly) || !shipped.open(QIODevice::ReadOnly))
                    return false;
                savedLink = dataBaseLink.match(QString::fromUtf8(saved.readAll())).captured(1);
                shippedLink = dataBaseLink.match(QString::fromUtf8(shipped.readAll())).captured(1);
                return true;
            };
        }
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        if (savedInTheEditor) {
            QCOMPARE(savedLink, QStringLiteral("<property propname=\"dataBase\">/../../../../../Providers/ThermoDb</property>"));
            QCOMPARE(shippedLink, savedLink);
        }
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        auto *column = demo.screens->findChild<VisTermoPdv *>(QStringLiteral("Pdv1"));
        auto *device = demo.screens->findChild<VisTPdv *>(QStringLiteral("TPdv2"));
        auto *stale = demo.screens->findChild<VisTPdv *>(QStringLiteral("TPdv3"));
        QVERIFY(column && device && stale);
        QVERIFY(column->module());
        for (float value : column->columnWidget()->values())
            QVERIFY2(value > 5.0f && value < 40.0f, qPrintable(QString::number(double(value))));
        QVERIFY(device->device());
        // С1-П2's short-circuited sensor reaches the device column as it is read.
        QVERIFY(device->columnWidget()->values().at(3) <= -500.0f);
        QVERIFY(stale->columnWidget()->age() > stale->freshTime());

        auto *suspensionsTab = demo.screens->findChild<VisTabPage *>(QStringLiteral("Thermo"));
        QVERIFY(suspensionsTab);
        suspensionsTab->showMe();
        QCoreApplication::processEvents();
        QVERIFY(column->widget()->isVisible());
        saveScreenshot(demo.screens->projectWidget(), "demo-suspensions.png");

        auto *report = demo.screens->findChild<VisTermoReport *>(QStringLiteral("ThermoReport"));
        QVERIFY(report);
        VisTermoReportWdg *page = report->reportWidget();
        // The archive report reads the thermometry database the demo attaches.
        QVERIFY(page->archiveButton()->isEnabled());
        page->currentButton()->click();
        QVERIFY2(page->report() && page->report()->pageCount() == 1,
                 qPrintable(page->report() ? page->report()->errorString() : QString()));
        const QStringList texts = demoMemoTexts(page->report()->page(0));
        for (const char *name : {"С1-П1", "С1-П2", "С1-П3", "С1-П4"})
            QVERIFY2(texts.contains(QString::fromUtf8(name)), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains(QStringLiteral("КЗ")), qPrintable(texts.join(" | ")));

        // The archive from half a day back, which the demo's readings cover: a row of
        // each suspension (the database fills them on the real clock).
        const QDateTime from = QDateTime::currentDateTime().addSecs(-12 * 3600);
        page->dateEdit()->setDate(from.date());
        page->timeEdit()->setTime(from.time());
        page->archiveButton()->click();
        // Read off the GUI thread.
        QVERIFY(wemtest::waitUntil([&] { return !page->isLoading(); }));
        QVERIFY2(page->report() && page->report()->pageCount() >= 1,
                 qPrintable(page->report() ? page->report()->errorString() : QString()));
        const QStringList archived = demoMemoTexts(page->report()->page(0));
        for (const char *name : {"С1-П1", "С1-П2", "С1-П3", "С1-П4"})
            QVERIFY2(archived.count(QString::fromUtf8(name)) == 1, qPrintable(archived.join(" | ")));
        report->showMe();
        QCoreApplication::processEvents();
        saveScreenshot(demo.screens->projectWidget(), "demo-thermometry.png");
    }

    // The service tab: the DIO tester of the demo's bench runs a few ticks against the
    // module simulator on the demo's configuration, as the demo command starts it.
    void dioTesterRunsOnTheDemoBench()
    {
        ModuleSim sim;
        QString error;
        QVERIFY2(sim.loadConfig(demoDir + "/modules.conf", &error) && sim.start(&error), qPrintable(error));
        QTemporaryDir run;
        for (const char *page : {"elevator.vpr", "elevator.Providers.vpg", "elevator.Equipment.vpg", "elevator.Screens.vpg",
                                 "elevator.Services.vpg"}) {
            QFile source(demoDir + "/" + QLatin1String(page));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(source.readAll());
            text.replace(QStringLiteral(">BENCH_PORT<"), QStringLiteral(">%1<").arg(sim.slavePath("bench")));
            text.replace(QStringLiteral(">THERMO_PORT<"), QStringLiteral(">%1<").arg(sim.slavePath("thermo")));
            QFile copy(run.filePath(QLatin1String(page)));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(text.toUtf8());
        }
        registerComponentClasses();
        WemProject root;
        QVERIFY(loadProjectByPages(run.filePath("elevator.vpr"), &root));
        auto *bench = root.findChild<ComPort *>("Bench");
        auto *tester = root.findChild<VisTesterModules *>("DioTester");
        QVERIFY(bench);
        QVERIFY(tester);
        QVERIFY(!bench->enable());
        QCOMPARE(bench->portName(), sim.slavePath("bench"));
        QVERIFY(tester->module().object());
        QVERIFY(tester->size().width() <= 1280 && tester->size().height() <= 1024);
        tester->startTests();
        QVERIFY(tester->isRunning());
        QVERIFY(wemtest::advanceUntil([&] { return tester->ticksDone() >= 8; }));
        QVERIFY2(!tester->log()->toPlainText().contains(QStringLiteral("Ошибка")), qPrintable(tester->log()->toPlainText()));
        tester->stopTests();
        QVERIFY(wemtest::advanceUntil([&] { return !tester->isRunning(); }));
    }

    void onlyTheEngineerChangesTheBatch()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор"), QStringLiteral("Инженер")}), qPrintable(demo.error));
        VisualProject *screens = demo.screens;
        KvBusSimServer &sim = demo.sim;
        WemProject *root = demo.root;
        const auto second = [&] { return demo.second(); };
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));
        // The silos: the weighing block fills its batch. The operator may not change it;
        // the engineer changes it from the indicator's pop-up, and the plant doses anew.
        auto *weight = screens->findChild<VisIndicWeigh *>(QStringLiteral("Weight"));
        QVERIFY(weight);
        const QString batch = QStringLiteral("Silos.WEIGH_W1_Batch");
        modals.answer(QDialog::Accepted);
        QTest::mouseRelease(weight->labelWidget(), Qt::LeftButton);
        QCOMPARE(modals.seen().last().text, QString("Недостаточно прав на выполнение операции!"));
        QCOMPARE(sim.valueOf(batch).toInt(), 200);
        // After the logout the station lets its connections go before the next login.
        screens->logout();
        QVERIFY2(demo.secondsUntil([&] { return root->controller()->state() == ProcessController::Idle; }),
                 qPrintable(demo.error));
        QVERIFY2(demo.login(modals, QStringLiteral("Инженер")), qPrintable(demo.error));
        QCOMPARE(screens->user()->name, QString("Инженер"));
        QString preset;
        modals.answer([&preset](QDialog *d) {
            auto *line = d->findChild<QLineEdit *>(QStringLiteral("valueLine"));
            if (!qobject_cast<ParameterValueEditor *>(d) || !line)
                return int(QDialog::Rejected);
            preset = line->text();
            line->setText(QStringLiteral("5,5"));
            return int(QDialog::Accepted);
        });
        QTest::mouseRelease(weight->labelWidget(), Qt::LeftButton);
        QCOMPARE(preset, QString("20.0"));
        QVERIFY2(demo.secondsUntil([&] { return sim.valueOf(batch).toInt() == 55; }), qPrintable(demo.error));
        QCOMPARE(sim.valueOf(batch).toInt(), 55);
        // The next batch is the new one: its weight never passes 5.5 t.
        for (int i = 0; i < 25; ++i) {
            QVERIFY2(second(), qPrintable(demo.error));
            QVERIFY(sim.valueOf(QStringLiteral("Silos.WEIGH_W1_Weight")).toInt() < 5500);
        }
        QVERIFY2(weight->text().toDouble() < 5.5, qPrintable(weight->text()));
        weight->showMe();
        saveScreenshot(screens->projectWidget(), "demo-silos.png");
    }

    // The engineer changes a label's font and alignment, a machine picture's size, a
    // label's script and a combo box's items (in the text editor) in the property rows;
    // the project saved by pages loads back with them, and the station shows them.
    void propertyEditsReachTheStation()
    {
        const QString family = QFontDatabase().families().value(1);
        const QStringList script{QStringLiteral("var level = obj.getVar(0);"),
                                 QStringLiteral("lbl.text = 'Силос №1: ' + level + ' %';")};
        const QStringList items{QStringLiteral("Силос 1"), QStringLiteral("Силос 2"), QStringLiteral("Силос 3"),
                                QStringLiteral("Силос 4")};
        QStringList loadedBack;
        DemoRun demo;
        demo.edit = [&](const QString &path) {
            WemProject project;
            if (!loadProjectByPages(path, &project))
                return false;
            auto *caption = project.findChild<VisLabel *>(QStringLiteral("FlowCaption"));
            auto *silo = project.findChild<VisLabel *>(QStringLiteral("Silo1"));
            auto *machine = project.findChild<VisMCHA *>(QStringLiteral("K1"));
            auto *fill = project.findChild<VisComboBox *>(QStringLiteral("FillSilo"));
            if (!caption || !silo || !machine || !fill)
                return false;
            PropertyView fillRows({fill});
            auto *itemsEditor = fillRows.openEditor<PewStringList>(fillRows.cell("items"));
            if (!itemsEditor)
                return false;
            ModalScript textModals;
            textModals.answer([&items](QDialog *d) {
                d->findChild<QPlainTextEdit *>()->setPlainText(items.join(QLatin1Char('\n')));
                return int(QDialog::Accepted);
            });
            itemsEditor->findChild<QPushButton *>()->click();
            if (fill->items() != items)
                return false;
            PropertyView captionRows({caption});
            captionRows.model.setData(captionRows.cell("font", "family"), family);
            captionRows.model.setData(captionRows.cell("font", "size"), 13);
            captionRows.model.setData(captionRows.cell("font", "bold"), true);
            captionRows.model.setData(captionRows.cell("alignment", "H"), QStringLiteral("AlignRight"));
            PropertyView machineRows({machine});
            machineRows.model.setData(machineRows.cell("imageSize", "width"), 176);
            PropertyView siloRows({silo});
            siloRows.model.setData(siloRows.cell("script"), script);
            if (!saveProjectByPages(path, &project))
                return false;

            WemProject again;
            if (!loadProjectByPages(path, &again))
                return false;
            for (const auto &[name, property] : {std::make_pair("FlowCaption", "font"),
                                                 std::make_pair("FlowCaption", "alignment"),
                                                 std::make_pair("K1", "imageSize"), std::make_pair("Silo1", "script"),
                                                 std::make_pair("FillSilo", "items")}) {
                QObject *before = project.findChild<QObject *>(QLatin1String(name));
                QObject *after = again.findChild<QObject *>(QLatin1String(name));
                if (!after || after->property(property) != before->property(property))
                    loadedBack << QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(property));
            }
            return true;
        };
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        QCOMPARE(loadedBack, QStringList());

        auto *caption = demo.screens->findChild<VisLabel *>(QStringLiteral("FlowCaption"));
        auto *machine = demo.screens->findChild<VisMCHA *>(QStringLiteral("K1"));
        auto *silo = demo.screens->findChild<VisLabel *>(QStringLiteral("Silo1"));
        QVERIFY(caption && machine && silo);
        QCOMPARE(caption->labelWdg()->font().family(), family);
        QCOMPARE(caption->labelWdg()->font().pointSize(), 13);
        QVERIFY(caption->labelWdg()->font().bold());
        QCOMPARE(caption->labelWdg()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(machine->widget()->size(), QSize(176, 32));
        QCOMPARE(silo->script(), script);
        auto *fill = demo.screens->findChild<VisComboBox *>(QStringLiteral("FillSilo"));
        QVERIFY(fill);
        QCOMPARE(fill->comboWdg()->count(), items.size());
        QCOMPARE(fill->comboWdg()->itemText(3), items.at(3));

        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(demo.secondsUntil([&] { return silo->labelWdg()->text().startsWith(QStringLiteral("Силос №1: ")); }),
                 qPrintable(demo.error));
        QVERIFY2(silo->labelWdg()->text().startsWith(QStringLiteral("Силос №1: ")), qPrintable(silo->labelWdg()->text()));
    }

    void theIntakeBunkerGuardsItsStartAndTheShiftNotepadKeepsItsText()
    {
        DemoRun demo;
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        VisualProject *screens = demo.screens;
        WemProject *root = demo.root;
        auto *pit = screens->findChild<VisBunker *>(QStringLiteral("Pit"));
        auto *intakeStart = screens->findChild<VisButton *>(QStringLiteral("IntakeStart"));
        auto *notes = screens->findChild<VisText *>(QStringLiteral("ShiftNotes"));
        auto *routeMachines = screens->findChild<VisRouteDevsState *>(QStringLiteral("RouteMachines"));
        auto *bunkers = root->findChild<DpIBPBunkDB *>(QStringLiteral("BunkerDb"));
        QVERIFY(pit && intakeStart && notes && routeMachines && bunkers);
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор")), qPrintable(demo.error));
        QVERIFY2(demo.seconds(3), qPrintable(demo.error));

        // "Бункер 1" stands at "Нет": the intake does not start.
        QCOMPARE(pit->shownState(), 0);
        modals.answer(1);
        QTest::mouseClick(intakeStart->button(), Qt::LeftButton);
        QCOMPARE(modals.seen().last().title, QStringLiteral("Источник Бункер 1"));
        // The operator sets it to "Норм"; then it does.
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<BunkUpdateUI *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->stateBox()->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        QTest::mouseDClick(pit->machWidget(), Qt::LeftButton);
        // Stored from a worker; the picture follows at a refresh after the answer.
        QVERIFY(wemtest::waitUntil([&] { return bunkers->getBunkState(QStringLiteral("Бункер 1")) == 1; }));
        QVERIFY2(demo.secondsUntil([&] { return pit->shownState() == 1; }), qPrintable(demo.error));
        QCOMPARE(pit->shownState(), 1);
        const int seen = modals.seen().size();
        // The demo's button has no tag that would let it go again: the test releases it.
        intakeStart->button()->setChecked(false);
        QSignalSpy pressed(intakeStart->button(), &QAbstractButton::clicked);
        QTest::mouseClick(intakeStart->button(), Qt::LeftButton);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(modals.seen().size(), seen);

        // The transport route's machines are counted on its screen.
        QVERIFY(routeMachines->text() == QStringLiteral("OK") || routeMachines->text().contains(QStringLiteral(" : ")));

        // The shift notepad is open for writing and keeps what the operator wrote.
        QVERIFY(!notes->textWidget()->isReadOnly());
        notes->textWidget()->setPlainText(QStringLiteral("Смену сдал: Петров"));
        QFile file(QFileInfo(root->fileName()).absolutePath() + QStringLiteral("/vistext/смена.txt"));
        QVERIFY2(demo.secondsUntil([&] {
                     QFile written(file.fileName());
                     return written.open(QIODevice::ReadOnly)
                            && fromCp1251(written.readAll()) == QStringLiteral("Смену сдал: Петров");
                 }),
                 qPrintable(demo.error));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(fromCp1251(file.readAll()), QStringLiteral("Смену сдал: Петров"));
        pit->showMe();
        saveScreenshot(screens->projectWidget(), "demo-intake.png");
    }

    // An action the engineer adds on the object inspector's actions page: the tool strip's
    // "Вход" also brings the silos' tab forward (a slot of the page's base class). A label
    // shows its plain rows in the same inspector.
    void anActionAddedInTheInspectorRunsInTheStation()
    {
        QStringList shown;
        QStringList labelRows;
        int storedActions = 0;
        DemoRun demo;
        demo.edit = [&](const QString &mainFile) {
            ProjectInspector inspector(nullptr, nullptr, mainFile);
            WemProject *project = inspector.project();
            auto *login = project ? project->findChild<WemCtrlButton *>(QStringLiteral("Login")) : nullptr;
            auto *silos = project ? project->findChild<VisTabPage *>(QStringLiteral("Silos")) : nullptr;
            if (!login || !silos)
                return false;
            inspector.editor()->selectComponent(login);
            inspector.action(QStringLiteral("Свойства"))->trigger();
            WemObjectInspector *objects = inspector.objectInspector();
            QAbstractItemModel *actions = objects ? objects->actionsView()->model() : nullptr;
            QModelIndex stop;
            for (int row = 0; actions && row < actions->rowCount(); ++row)
                if (actions->index(row, 0).data().toString() == QLatin1String("stop()"))
                    stop = actions->index(row, 0);
            if (!stop.isValid())
                return false;
            objects->actionsView()->setCurrentIndex(stop);
            emit objects->actionsView()->doubleClicked(stop);
            WemSlotsViewer *viewer = objects->slotsViewer();
            viewer->receiverTree()->setCurrentIndex(componentIndex(viewer->receiverTree()->model(), silos));
            QAbstractItemModel *slotRows = viewer->slotsView()->model();
            for (int row = 0; row < slotRows->rowCount(); ++row)
                if (slotRows->index(row, 0).data().toString() == QLatin1String("showMe()"))
                    viewer->slotsView()->setCurrentIndex(slotRows->index(row, 0));
            for (QPushButton *button : viewer->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Ok"))
                    button->click();
            if (!inspector.isChanged())
                return false;
            stop = actions->index(stop.row(), 0);
            for (int row = 0; row < actions->rowCount(stop); ++row)
                shown << actions->index(row, 0, stop).data().toString();
            // A label's plain rows in the inspector: each value type its row, the composite
            // ones opened into their parts.
            inspector.editor()->selectComponent(project->findChild<VisLabel *>(QStringLiteral("FlowCaption")));
            PropertyEditorModel *rows = objects->propertyModel();
            for (int row = 0; row < rows->rowCount(); ++row) {
                const QModelIndex name = rows->index(row, 0);
                if (!QStringList{"size", "font", "textColor", "shape", "alignment"}.contains(name.data().toString()))
                    continue;
                QStringList parts;
                for (int part = 0; part < rows->rowCount(name); ++part)
                    parts << rows->index(part, 0, name).data().toString();
                labelRows << QStringLiteral("%1 %2 [%3]")
                                 .arg(name.data().toString(),
                                      QLatin1String(PropertyEditorModel::itemOf(name)->metaObject()->className()),
                                      parts.join(QLatin1Char(',')));
            }
            if (!saveProjectByPages(mainFile, project))
                return false;
            WemProject again;
            if (!loadProjectByPages(mainFile, &again))
                return false;
            if (auto *saved = again.findChild<WemCtrlButton *>(QStringLiteral("Login")))
                storedActions = saved->actionCount();
            return true;
        };
        QVERIFY2(demo.start({QStringLiteral("Оператор")}), qPrintable(demo.error));
        QCOMPARE(shown, QStringList({"/../../login()", "/../../Tabs/Silos/showMe()"}));
        QCOMPARE(labelRows, QStringList({"size PropEdtSize [width,heihgt]", "font PropEdtFont [family,size,bold,italic]",
                                         "textColor PropColor []", "shape PropEdtEnum []", "alignment PropEdtFlags [H,V]"}));
        QCOMPARE(storedActions, 2);

        auto *tabs = demo.screens->findChild<VisTabs *>(QStringLiteral("Tabs"));
        auto *silos = demo.screens->findChild<VisTabPage *>(QStringLiteral("Silos"));
        QVERIFY(tabs && silos);
        QVERIFY(tabs->tabWidget()->currentIndex() != tabs->tabOf(silos));
        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Оператор"), true), qPrintable(demo.error));
        QCOMPARE(tabs->tabWidget()->currentIndex(), tabs->tabOf(silos));
    }

    // The engineer rewrites a silo label's script in the script editor (the level's call
    // inserted from the variable table) and adds a message to "SilosMessages" in the
    // message list editor; the project saved by pages runs in the station: the label
    // shows the new text from the plant, and the level's pop-up the new message while it
    // holds.
    void scriptAndMessageRowsReachTheStation()
    {
        const QString newMessage = QStringLiteral("Силос 1 заполнен больше чем наполовину");
        QStringList insertedFrom;
        DemoRun demo;
        demo.edit = [&](const QString &path) {
            WemProject project;
            if (!loadProjectByPages(path, &project))
                return false;
            auto *silo = project.findChild<VisLabel *>(QStringLiteral("Silo1"));
            auto *messages = project.findChild<EqMessages *>(QStringLiteral("SilosMessages"));
            if (!silo || !messages)
                return false;
            ModalScript modals;
            modals.answer([&](QDialog *d) {
                auto *text = d->findChild<QPlainTextEdit *>();
                auto *vars = d->findChild<QTableWidget *>(QStringLiteral("varSet"));
                if (!text || !vars || vars->rowCount() == 0)
                    return int(QDialog::Rejected);
                insertedFrom << vars->item(0, 1)->text();
                text->setPlainText(QStringLiteral("var level = "));
                text->moveCursor(QTextCursor::End);
                vars->setCurrentCell(0, 1);
                emit vars->cellDoubleClicked(0, 1);
                text->moveCursor(QTextCursor::End);
                text->insertPlainText(QStringLiteral(";\nlbl.text = 'Силос №1 (правка): ' + level + ' %';"));
                dialogprobe::button(d, QStringLiteral("Ok"))->click();
                return d->result();
            });
            modals.answer([&](QDialog *list) {
                dialogprobe::button(list, QStringLiteral("Добавить"))->click();
                return int(QDialog::Accepted);
            });
            modals.answer([&](QDialog *entry) {
                const QList<QLineEdit *> fields = entry->findChildren<QLineEdit *>();
                auto *rule = entry->findChild<QComboBox *>();
                auto *value = entry->findChild<QSpinBox *>();
                if (fields.size() < 2 || !rule || !value)
                    return int(QDialog::Rejected);
                fields.at(0)->setText(newMessage);
                fields.at(1)->setText(QStringLiteral("LEVEL_S1"));
                rule->setCurrentIndex(2);
                value->setValue(50);
                return int(QDialog::Accepted);
            });
            PropertyView siloRows({silo});
            siloRows.view.show();
            if (!siloRows.openEditor<PewScript>(siloRows.cell(QStringLiteral("script"))))
                return false;
            // The script editor opens from the event loop.
            QCoreApplication::processEvents();
            PropertyView messageRows({messages});
            auto *list = messageRows.openEditor<PewWemMessagesDescrList>(messageRows.cell(QStringLiteral("messages")));
            if (!list)
                return false;
            dialogprobe::button(list, QStringLiteral("Редактировать"))->click();
            if (modals.pending() != 0 || messages->messages().size() != 5)
                return false;
            return saveProjectByPages(path, &project);
        };
        QVERIFY2(demo.start({QStringLiteral("Инженер")}), qPrintable(demo.error));
        QCOMPARE(insertedFrom, QStringList{QStringLiteral("Silos.LEVEL_S1")});
        auto *silo = demo.screens->findChild<VisLabel *>(QStringLiteral("Silo1"));
        auto *level = demo.screens->findChild<VisIndicValue *>(QStringLiteral("Level1"));
        QVERIFY(silo && level);
        QCOMPARE(silo->script().value(0), QStringLiteral("var level = obj.getVar(0);"));

        ModalScript modals;
        QVERIFY2(demo.login(modals, QStringLiteral("Инженер")), qPrintable(demo.error));
        const QString levelTag = QStringLiteral("Silos.LEVEL_S1");
        QVERIFY(demo.sim.setValue(levelTag, 60));
        QVERIFY2(demo.secondsUntil([&] { return silo->labelWdg()->text().startsWith(QStringLiteral("Силос №1 (правка): ")); }),
                 qPrintable(demo.error));
        QVERIFY2(silo->labelWdg()->text().startsWith(QStringLiteral("Силос №1 (правка): ")),
                 qPrintable(silo->labelWdg()->text()));

        // The pop-up shows the active messages of the silos. A level set reaches them through
        // the plant's cycle and the station's refresh after one second of the station or
        // after more, the more on a loaded machine: waited for through the seconds, not
        // counted in them.
        auto *silosMessages = demo.root->findChild<EqMessages *>(QStringLiteral("SilosMessages"));
        QVERIFY(silosMessages);
        const auto holds = [&] {
            QStringList active;
            silosMessages->activeMessageTexts(active);
            return active.contains(newMessage);
        };
        const auto popupMessages = [&] {
            QString shown = QStringLiteral("no pop-up");
            modals.answer([&shown](QDialog *d) {
                if (auto *window = qobject_cast<ParameterTableWindow *>(d))
                    shown = window->messagesView()->toPlainText();
                return int(QDialog::Rejected);
            });
            QTest::mouseRelease(level->labelWidget(), Qt::LeftButton);
            return shown;
        };
        QVERIFY(demo.sim.setValue(levelTag, 60));
        QVERIFY2(demo.secondsUntil(holds), qPrintable(demo.error));
        QString shown = popupMessages();
        QVERIFY2(shown.contains(newMessage), qPrintable(shown));
        QVERIFY(demo.sim.setValue(levelTag, 20));
        QVERIFY2(demo.secondsUntil([&] { return !holds(); }), qPrintable(demo.error));
        shown = popupMessages();
        QVERIFY2(!shown.contains(newMessage) && shown != QStringLiteral("no pop-up"), qPrintable(shown));
    }
};

WEM_TEST_MAIN(TestDemoProject)
#include "tst_demoproject.moc"
