/*
 * Tests WemProject through its public interface: where its settings files land, how start and
 * workStop drive the ProcessController it owns, which message store that controller hands out, and
 * how a project is created by name and destroyed. A typical run gives the project heap children,
 * which are destroyed with it, links a store, calls start, adds an active client and then moves
 * WemClock by hand, so that the numbers of opens and refreshes are exact. A test with a _data twin
 * runs once for each row the twin adds.
 */
#include "tests/support/wemtest.h"

#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/projectfilestem.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fakeprocessserver.h"
#include "tests/support/refreshprobe.h"
#include "tests/support/testcomponents.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

namespace {

QString inWorkDir(const QString &relative)
{
    return QDir(wemtest::workDir()).filePath(relative);
}

// Runs the pending deleteLater() calls of all objects at once. The event type has to be named: a
// test function does not return to an event loop here, and without the type Qt would leave
// deferred deletes waiting.
void deletePostedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestWemProject : public QObject
{
    Q_OBJECT
private slots:
    void projectFileStemCutsAtTheFirstDotOfTheFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << "D:/plant/main.xml" << "D:/plant/main";
        QTest::newRow("two dots in the name") << "plant.b.xml" << "plant";
        QTest::newRow("folder with a dot") << "/srv/plant.v2/main.xml" << "/srv/plant.v2/main";
        // The cut is looked for behind the last separator: the name is e.f.g, its first dot
        // follows e, and the dots in a.b and c.d do not count.
        QTest::newRow("dots in folders and name") << "/a.b/c.d/e.f.g" << "/a.b/c.d/e";
        QTest::newRow("name without dots") << "/srv/plant.v2/main" << "/srv/plant.v2/main";
        QTest::newRow("bare name without dots") << "main" << "main";
        QTest::newRow("empty") << "" << "";
        // The first dot is the first character of the name, so nothing of the name is left and the
        // stem ends with the separator.
        QTest::newRow("hidden file") << "/srv/.wem" << "/srv/";
        QTest::newRow("backslashes and a folder with a dot") << "C:\\Plants\\site.v2\\main.vpr"
                                                             << "C:\\Plants\\site.v2\\main";
        // Either separator may be the last one. Here it is the backslash before main.x.vpr, so a.b
        // stays whole and the name is cut to main.
        QTest::newRow("both separators") << "C:/Plants\\site.v2/a.b\\main.x.vpr" << "C:/Plants\\site.v2/a.b\\main";
    }
    void projectFileStemCutsAtTheFirstDotOfTheFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, stem);
        QCOMPARE(projectFileStem(path), stem);
    }

    void theProjectSettingsLieBesideTheProjectFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("iniFile");
        // The settings file is the stem plus .project.ini: plant.b.xml has the stem plant, which
        // gives plant.project.ini.
        QTest::newRow("two dots in the name") << "plant.b.xml" << "plant.project.ini";
        QTest::newRow("folder with a dot") << "site.v2/main.xml" << "site.v2/main.project.ini";
        QTest::newRow("no file name") << "" << ".project.ini";
    }
    void theProjectSettingsLieBesideTheProjectFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, iniFile);
        QDir(wemtest::workDir()).mkpath("site.v2");
        // A file left by an earlier run would satisfy the exists() check below even if this run
        // wrote nothing.
        QFile::remove(inWorkDir(iniFile));

        WemProject project;
        // inWorkDir() of an empty name would give the work folder itself, so the row without a
        // file name passes a null string instead.
        project.setFileName(fileName.isEmpty() ? QString() : inWorkDir(fileName));
        project.start(nullptr);
        WemSettings *settings = project.controller()->projectSettings();
        settings->setValue("NewProject", "Key", 5);
        // QSettings-style writes may stay in memory; sync() brings them to disk before the file is
        // looked for.
        settings->sync();
        project.workStop();

        QVERIFY2(QFile::exists(inWorkDir(iniFile)), qPrintable(inWorkDir(iniFile)));
        QCOMPARE(project.controller()->projectFolder(), QFileInfo(inWorkDir(iniFile)).absolutePath());
        // The admin settings still take values after workStop. Their file is expected in the work
        // folder in each row, also when the project itself lies in site.v2.
        project.controller()->adminSettings()->setValue("A", "B", 1);
        project.controller()->adminSettings()->sync();
        QVERIFY(QFile::exists(inWorkDir("wemadmin.ini")));
    }

    void startRunsTheWholeProjectOnItsOwnControllerAndWorkStopEndsIt()
    {
        WemProject project;
        project.setFileName(inWorkDir("plant.xml"));
        auto *store = new FakeMessageStore;
        store->setObjectName("MessageDB");
        auto *tags = new FakeProcessServer;
        tags->setObjectName("Tags");
        auto *probe = new RefreshProbe(0);
        probe->setObjectName("Unit");
        QVERIFY(project.addChild(store));
        QVERIFY(project.addChild(tags));
        QVERIFY(project.addChild(probe));
        project.setMessageStore(WemLink(store));

        // A second controller is passed to start to show that the project does not run on it: it
        // has to stay idle while the project's own one runs.
        ProcessController other;
        project.start(&other);
        FakeProcessClient client;
        client.active = true;
        project.controller()->addClient(&client);

        QVERIFY(project.controller()->isRunning());
        QVERIFY(!other.isRunning());
        QCOMPARE(project.controller()->messageStore(), static_cast<IWemMessageStore *>(store));
        // Three seconds of test time bring the controller to state 3, with one open for the store
        // and the server and two refreshes of the probe.
        WemClock::advance(3000);
        QCOMPARE(project.controller()->state(), 3);
        QCOMPARE(store->calls, QStringList{"open"});
        QCOMPARE(tags->calls, QStringList{"open"});
        QCOMPARE(probe->refreshCount, 2);

        project.workStop();
        QVERIFY(!project.controller()->isRunning());
        // Five more seconds are longer than the three that gave two refreshes, so a controller
        // still at work would raise the count above 2.
        WemClock::advance(5000);
        QCOMPARE(probe->refreshCount, 2);
        QCOMPARE(tags->calls, QStringList{"open"});
    }

    void theMessageStoreLinkGivesTheStoreOnlyWhenItLivesAndIsOne_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("expectStore");
        QTest::newRow("link to a store") << "store" << true;
        QTest::newRow("empty link") << "none" << false;
        // FakeProcessServer is opened by the controller like the store is, yet it does not offer
        // the store interface, so the link must yield null and not a wrongly cast pointer.
        QTest::newRow("link to a provider that is no store") << "server" << false;
        QTest::newRow("link to a plain component") << "component" << false;
        QTest::newRow("dead link") << "dead" << false;
    }
    void theMessageStoreLinkGivesTheStoreOnlyWhenItLivesAndIsOne()
    {
        QFETCH(QString, link);
        QFETCH(bool, expectStore);

        WemProject project;
        auto *store = new FakeMessageStore;
        auto *server = new FakeProcessServer;
        auto *component = new TestComponent;
        // All three children are present in each row, so the outcome depends on the link alone and
        // not on which components the project holds.
        project.addChild(store);
        project.addChild(server);
        project.addChild(component);
        if (link == "store")
            project.setMessageStore(WemLink(store));
        else if (link == "server")
            project.setMessageStore(WemLink(server));
        else if (link == "component")
            project.setMessageStore(WemLink(component));
        else if (link == "dead") {
            // This store is not added to the project, so the test deletes it itself. The link is
            // set while the store lives and has lost its target by the time start reads it.
            auto *gone = new FakeMessageStore;
            project.setMessageStore(WemLink(gone));
            delete gone;
        }

        project.start(nullptr);
        FakeProcessClient client;
        client.active = true;
        project.controller()->addClient(&client);
        WemClock::advance(3000);

        QCOMPARE(project.controller()->messageStore() != nullptr, expectStore);
        if (expectStore)
            QCOMPARE(project.controller()->messageStore(), static_cast<IWemMessageStore *>(store));
        // Without a store the project runs all the same.
        QCOMPARE(project.controller()->state(), 3);
        // The server is opened once in each row, including the one where it is wrongly linked as
        // the store.
        QCOMPARE(server->openCount(), 1);
        project.workStop();
    }

    void theMessageStorePropertyIsALink()
    {
        WemProject project;
        auto *store = new FakeMessageStore;
        project.addChild(store);
        // setProperty() returns true only for a declared property that accepts the value. For an
        // unknown name Qt would add a dynamic property and return false.
        QVERIFY(project.setProperty("messageStore", QVariant::fromValue(WemLink(store))));
        QCOMPARE(project.property("messageStore").value<WemLink>().object(), static_cast<Component *>(store));
        QCOMPARE(project.messageStore().object(), static_cast<Component *>(store));
    }

    void aStopRequestFromInsideTheProjectDeletesItOnlyAfterTheSignal()
    {
        // The project must be on the heap, because it deletes itself after the stop request; a
        // local object would be destroyed a second time at the end of the scope.
        auto *project = new WemProject;
        auto *panel = new TestComponent;
        panel->setObjectName("Panel");
        project->addChild(panel);
        project->start(nullptr);
        // QPointer turns null when its object is destroyed, so these three can be asked after the
        // deletion, when the raw pointers no longer may be used.
        QPointer<WemProject> projectAlive(project);
        QPointer<ProcessController> controllerAlive(project->controller());
        QPointer<TestComponent> panelAlive(panel);

        // As the run-time project relays its stopRun: the request comes from a child,
        // which goes on emitting after the project has handled it.
        connect(panel, SIGNAL(ping()), project->controller(), SIGNAL(workStopRequest()));
        // The ping reaches the project as workStopRequest while emitAll is still running in the
        // panel. Deleting the project directly would destroy the panel under its own call, hence
        // the deferred delete: at this point the project is stopped but still there.
        panel->emitAll(0, QString());

        QVERIFY(projectAlive);
        QVERIFY(panelAlive);
        QVERIFY(!project->controller()->isRunning());

        deletePostedObjects();
        QVERIFY(projectAlive.isNull());
        QVERIFY(controllerAlive.isNull());
        QVERIFY(panelAlive.isNull());
    }

    void theProjectRelaysTheRequestsOfTheRunningProject()
    {
        WemProject project;
        QSignalSpy settings(&project, &WemProject::showApplicationSettings);
        QSignalSpy editor(&project, &WemProject::runEditor);
        // The signals are emitted on the controller and counted on the project. One and two
        // emissions give different counts, so a relay wired to the wrong signal shows up.
        emit project.controller()->showApplicationSettings();
        emit project.controller()->runEditor();
        emit project.controller()->runEditor();
        QCOMPARE(settings.count(), 1);
        QCOMPARE(editor.count(), 2);
    }

    void theChildrenGoBeforeTheController()
    {
        auto *project = new WemProject;
        auto *child = new TestComponent;
        project->addChild(child);
        QPointer<ProcessController> controller(project->controller());
        bool controllerThereAtChildsEnd = false;
        // The child's destroyed() signal comes in the middle of the project's destruction, the
        // moment at which the controller must still exist. The lambda holds references to locals,
        // which outlive the delete below.
        connect(child, &QObject::destroyed, this, [&] { controllerThereAtChildsEnd = !controller.isNull(); });
        delete project;
        QVERIFY(controllerThereAtChildsEnd);
        QVERIFY(controller.isNull());
    }

    void aProjectIsCreatedByNameAndTakesAnyChildButNoParent()
    {
        // The class registry has to be filled before createComponent can find a class by its name.
        registerComponentClasses();
        ComponentCreation outcome;
        Component *created = createComponent("WemProject", &outcome);
        QCOMPARE(outcome, ComponentCreation::Created);
        auto *project = qobject_cast<WemProject *>(created);
        QVERIFY(project);
        QCOMPARE(project->objectName(), QString("NewProject"));
        QVERIFY(project->controller());
        // The controller is a QObject child of the project, so it shares the project's lifetime
        // and nobody else has to delete it.
        QCOMPARE(project->controller()->parent(), static_cast<QObject *>(project));

        TestComponent other;
        // canAddChild and canBeChildOf merely ask; nothing is attached, so other may live on the
        // stack.
        QVERIFY(project->canAddChild(&other));
        QVERIFY(!project->canBeChildOf(&other, 0));
        delete project;
    }
};

WEM_TEST_MAIN(TestWemProject)
#include "tst_wemproject.moc"
