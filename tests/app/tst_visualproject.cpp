/*
 * Drives VisualProject and its window both alone and inside a running project. The plain cases
 * build a project on the stack and check its properties, child layout, state box and keys; the
 * others use Plant, which writes an ini file, starts the root and reads the file back after a save
 * or stop. Time is moved with WemClock::advance(), so the controller's states are reached step by
 * step without real waiting. Objects posted for deletion are flushed explicitly, since several
 * checks depend on when windows and projects really disappear.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/visprocessctrlmessagebox.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "core/wemtimer.h"
#include "core/wemuser.h"
#include "tests/support/modalscript.h"
#include "tests/support/platformclick.h"
#include "tests/support/testcomponents.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QMetaProperty>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

namespace {

QString inWorkDir(const QString &relative)
{
    return QDir(wemtest::workDir()).filePath(relative);
}

// Objects passed to deleteLater() die only when their DeferredDelete event is delivered, and a
// bare processEvents() does not deliver it. Sending these events by hand gives the tests a fixed
// moment after which guarded pointers must be null.
void deletePostedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A screen element with a widget of its own, named like the visual.
class TestVisual : public VisBase
{
public:
    // The widget gets the same name as the visual so that layoutOrder() can report the window's
    // rows by child name. With withWidget false no widget is set, which is the case the layout
    // must skip.
    explicit TestVisual(const QString &name, bool withWidget = true)
    {
        setObjectName(name);
        if (withWidget) {
            auto *w = new QWidget;
            w->setObjectName(name);
            setOwnedWidget(w);
        }
    }
    bool canBeChildOf(Component *, int) override { return true; }
};

// Lists the layout's items from top to bottom by widget name. An item without a widget, such as a
// spacer, shows up as "?", so a stray item makes the comparison fail instead of being passed over.
QStringList layoutOrder(VisualProjectWidget *window)
{
    QStringList names;
    QLayout *layout = window->layout();
    for (int i = 0; i < layout->count(); ++i)
        names << (layout->itemAt(i)->widget() ? layout->itemAt(i)->widget()->objectName() : QStringLiteral("?"));
    return names;
}

// Counts hidden windows too, since topLevelWidgets() lists every widget without a parent. Callers
// therefore compare the number with one taken earlier rather than with a fixed value.
int projectWindowCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<VisualProjectWidget *>(w) ? 1 : 0;
    return count;
}

VisProcessCtrlMessageBox *stateBoxOf(VisualProject *project)
{
    return project->projectWidget()->findChild<VisProcessCtrlMessageBox *>();
}

// A project root "NewProject" with the screens "Screens" under it, its settings in
// "<stem>.project.ini" of the working folder, holding the given "group/key" values.
struct Plant
{
    // A guarded pointer, because the root may be deleted by the end of a run and not by Plant; the
    // destructor then finds null here. The screens pointer is a plain one and must not be used
    // after that.
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    QString ini;

    // The stem names both the project file and the ini file, and the two must agree for the
    // started project to find its settings. Cases that need two files at once pass different
    // stems.
    explicit Plant(const QVariantMap &iniValues = QVariantMap(), const QString &stem = QStringLiteral("plant"))
        : ini(inWorkDir(stem + QStringLiteral(".project.ini")))
    {
        root->setFileName(inWorkDir(stem + QStringLiteral(".xml")));
        screens->setObjectName(QStringLiteral("Screens"));
        root->addChild(screens);
        // Values left by an earlier case with the same stem would otherwise be loaded at start.
        // With no values given nothing is written below, so the project starts without a settings
        // file.
        QFile::remove(ini);
        // This QSettings object ends with the constructor and writes its values to disk then, well
        // before start() makes the project read them.
        QSettings settings(ini, QSettings::IniFormat);
        for (auto it = iniValues.constBegin(); it != iniValues.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
    }
    // A running project is stopped before it is deleted, and the posted deletions are flushed last
    // so that no window of this plant is still there when the next case counts windows.
    ~Plant()
    {
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        deletePostedObjects();
    }
    void start() { root->start(nullptr); }
    ProcessController *controller() const { return root->controller(); }
    // Opens the file anew for each question, so it sees what the project stored. The group is the
    // root's name and the screens' name joined by an underscore: "NewProject" and "Screens" give
    // "NewProject_Screens".
    QVariant saved(const QString &key) const
    {
        QSettings settings(ini, QSettings::IniFormat);
        return settings.value(QStringLiteral("NewProject_Screens/") + key);
    }
    QStringList savedKeys() const
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("NewProject_Screens"));
        return settings.childKeys();
    }
};

} // namespace

class TestVisualProject : public QObject
{
    Q_OBJECT
private slots:
    // The folder and logger.ini must exist before initClassLogger() is called. The ERR entry for
    // WemSettings is what the case of the unwritable settings file relies on to see its message.
    void initTestCase()
    {
        QVERIFY(QDir().mkpath("logs"));
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[INFO]\nVisualProject=1\n[ERR]\nWemSettings=1\n");
        ini.close();
        initClassLogger("./logs/");
        QVERIFY(classLogger());
    }

    // QtTest calls this after each test function and each data row, so windows posted for deletion
    // in one row do not reach the next.
    void cleanup()
    {
        deletePostedObjects();
    }

    // --- the object ---

    void aProjectIsCreatedByNameAndAnswersAsAProcessClient()
    {
        registerComponentClasses();
        ComponentCreation outcome;
        Component *created = createComponent("VisualProject", &outcome);
        QCOMPARE(outcome, ComponentCreation::Created);
        auto *project = qobject_cast<VisualProject *>(created);
        QVERIFY(project);

        // The static cast gives the address of the interface part inside the object, and the
        // run-time cast has to arrive at the same address.
        QCOMPARE(qobject_cast<IWemProcessClient *>(project), static_cast<IWemProcessClient *>(project));
        // The interface must be found by its plain name as well as by its identifier. The inner
        // cast is needed before going to void: with several base classes the interface part may
        // lie at another address than the object itself.
        QCOMPARE(project->qt_metacast("IWemProcessClient"), static_cast<void *>(static_cast<IWemProcessClient *>(project)));
        QCOMPARE(project->qt_metacast("wem.processcontroller.IWemProcessClient/1.0"),
                 static_cast<void *>(static_cast<IWemProcessClient *>(project)));
        QVERIFY(!project->isActive());

        QVERIFY(project->user());
        QCOMPARE(project->user()->parent(), static_cast<QObject *>(project));
        QCOMPARE(project->user()->kind, 0);

        VisualProjectWidget *window = project->projectWidget();
        QVERIFY(window);
        QCOMPARE(project->widget(), static_cast<QWidget *>(window));
        QVERIFY(!window->parent());
        QVERIFY(!window->isVisible());
        QVERIFY(!window->isRunMode());
        QCOMPARE(window->windowTitle(), QString("Режим редактирования"));
        QCOMPARE(window->size(), QSize(400, 300));
        QVERIFY(window->autoFillBackground());
        auto *layout = qobject_cast<QVBoxLayout *>(window->layout());
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins());
        QVERIFY(stateBoxOf(project));
        QCOMPARE(stateBoxOf(project)->parentWidget(), static_cast<QWidget *>(window));

        QCOMPARE(project->placeId(), -1);
        QVERIFY(project->extPlaceNames().isEmpty());
        QVERIFY(project->extPlaceIds().isEmpty());

        // The window has no parent, so the project has to dispose of it. It is still alive right
        // after the delete and goes with the posted deletions, hence the guarded pointer and the
        // two checks.
        QPointer<VisualProjectWidget> windowAlive(window);
        delete project;
        QVERIFY(windowAlive);
        deletePostedObjects();
        QVERIFY(windowAlive.isNull());
    }

    void storedPropertiesInTheirOrderWithTheirDefaults()
    {
        VisualProject project;
        const QMetaObject *meta = project.metaObject();
        QStringList names;
        // Property indexes run on from the base classes, so starting at VisContainer's count
        // leaves just the properties added on top of it.
        for (int i = VisContainer::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            names << QString::fromLatin1(p.name());
            QVERIFY2(p.isReadable() && p.isWritable() && p.isDesignable() && p.isScriptable() && p.isStored(),
                     p.name());
        }
        // The list is compared with its order, so moving a declaration fails here just as a
        // renaming does. The spelling "additionalScrens" is part of the property's name and must
        // be kept.
        QCOMPARE(names, QStringList({"pos", "size", "runInFullScreen", "userInfoProvider", "dontUseMessDB", "userEx",
                                     "useUserEx", "logUserEx", "place", "cardReader", "additionalScrens"}));
        QCOMPARE(project.property("size").toSize(), QSize(400, 300));
        QCOMPARE(project.property("pos").toPoint(), project.projectWidget()->pos());
        QCOMPARE(project.property("runInFullScreen").toBool(), false);
        QCOMPARE(project.property("dontUseMessDB").toBool(), false);
        QCOMPARE(project.property("useUserEx").toBool(), false);
        QCOMPARE(project.property("logUserEx").toBool(), false);
        QCOMPARE(project.property("place").toString(), QString());
        QCOMPARE(project.property("additionalScrens").toInt(), 0);
        QVERIFY(!project.property("userInfoProvider").value<WemLink>().object());
    }

    void posAndSizeAreTheWindowsGeometry()
    {
        VisualProject project;
        QVERIFY(project.setProperty("pos", QPoint(30, 40)));
        QVERIFY(project.setProperty("size", QSize(640, 480)));
        QCOMPARE(project.projectWidget()->pos(), QPoint(30, 40));
        QCOMPARE(project.projectWidget()->size(), QSize(640, 480));
        // The other direction: the window is changed behind the project's back and the properties
        // must follow, so a value remembered from the setters above would fail.
        project.projectWidget()->setGeometry(50, 60, 700, 500);
        QCOMPARE(project.property("pos").toPoint(), QPoint(50, 60));
        QCOMPARE(project.property("size").toSize(), QSize(700, 500));
    }

    void theProjectLivesOnlyUnderTheProjectRootAndHoldsOnlyVisuals()
    {
        VisualProject project;
        WemProject root;
        TestComponent plain;
        VisualProject other;
        QVERIFY(project.canBeChildOf(&root, 0));
        QVERIFY(project.canBeChildOf(&root, 1));
        QVERIFY(!project.canBeChildOf(&plain, 0));
        QVERIFY(!project.canBeChildOf(&other, 0));
        QVERIFY(!project.canBeChildOf(nullptr, 0));

        auto *visual = new TestVisual("Page");
        QVERIFY(project.canAddChild(visual));
        QCOMPARE(project.addChild(visual), static_cast<Component *>(visual));
        auto *notVisual = new TestComponent;
        // canAddChild() and addChild() have to agree on a refusal. The refused component stays
        // with the test and is deleted by hand, while the accepted visual is left to the project.
        QVERIFY(!project.canAddChild(notVisual));
        QVERIFY(!project.addChild(notVisual));
        delete notVisual;
    }

    void withoutAControllerTheSettingsAreLeftAlone()
    {
        VisualProject project;
        // A project that has not been started under a root has no settings object. Loading and
        // saving must then return without touching anything and without emitting settingsLoaded,
        // even though both emit it during a run.
        QSignalSpy loaded(&project, &VisualProject::settingsLoaded);
        QVERIFY(!project.projectSettings());
        project.loadSettings();
        project.saveSettings();
        QCOMPARE(loaded.count(), 0);
    }

    // --- the window's children ---

    void childWidgetsLieInTheWindowInChildOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        // The from and to columns are positions among the four visible rows, not child indexes;
        // the test converts them.
        QTest::newRow("first to last") << 0 << 3 << QStringList({"B", "C", "D", "A"});
        QTest::newRow("last to first") << 3 << 0 << QStringList({"D", "A", "B", "C"});
        QTest::newRow("middle one down") << 1 << 2 << QStringList({"A", "C", "B", "D"});
        // A target past the end must change nothing, as opposed to being cut down to the last
        // position.
        QTest::newRow("out of range") << 0 << 7 << QStringList({"A", "B", "C", "D"});
    }
    void childWidgetsLieInTheWindowInChildOrder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        VisualProject project;
        // A visual without a widget takes a place in the child list but none in the window.
        for (const QString &name : {"A", "B", "Bare", "C", "D"}) {
            auto *visual = new TestVisual(name, name != QLatin1String("Bare"));
            QVERIFY(project.addChild(visual));
            if (visual->widget())
                QCOMPARE(visual->widget()->parentWidget(), static_cast<QWidget *>(project.projectWidget()));
        }
        QCOMPARE(layoutOrder(project.projectWidget()), QStringList({"A", "B", "C", "D"}));

        // The rows count the visuals with a widget; the bare one sits at index 2.
        const auto childIndex = [](int i) { return i >= 2 ? i + 1 : i; };
        // The children are A, B, Bare, C, D at 0 to 4. For "middle one down" rows 1 and 2 become
        // moveChild(1, 3), giving A, Bare, C, B, D and so A, C, B, D in the window. The 7 is
        // passed unconverted, as it is meant to lie outside the list.
        project.moveChild(childIndex(from), to == 7 ? 7 : childIndex(to));
        QCOMPARE(layoutOrder(project.projectWidget()), order);
    }

    void aChildThatLeavesTakesItsWidgetAlong()
    {
        VisualProject project;
        auto *a = new TestVisual("A");
        auto *b = new TestVisual("B");
        project.addChild(a);
        project.addChild(b);
        // Detaching returns the child to the test, widget included, so it is deleted by hand
        // below; the other visual stays with the project.
        a->detachFromParent();
        QCOMPARE(layoutOrder(project.projectWidget()), QStringList({"B"}));
        QVERIFY(!a->widget()->parentWidget());
        delete a;
    }

    // --- the state box ---

    void theStateBoxShowsTheControllersTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("title and text") << "Подключение... " << "Сервер 1" << true;
        QTest::newRow("title only") << "Отключение... " << "" << true;
        // The title alone decides whether the box is shown; a text without a title counts as a
        // request to hide it.
        QTest::newRow("empty title hides even with a text") << "" << "Сервер 1" << false;
        QTest::newRow("nothing") << "" << "" << false;
    }
    void theStateBoxShowsTheControllersTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        VisualProject project;
        VisualProjectWidget *window = project.projectWidget();
        window->setGeometry(100, 100, 800, 600);
        window->show();
        VisProcessCtrlMessageBox *box = stateBoxOf(&project);
        // The box is brought up first, so the rows with an empty title prove that it is hidden,
        // not merely that it never appeared.
        project.showMessage("Выполнение служебных... ", "before");
        QVERIFY(box->isVisible());

        // The box stays while the caller's own work goes on: timers run during the pause.
        // The timer's receiver lives only as long as this case: a row in which the pause
        // never comes leaves the timer waiting, and it must not write into a later case.
        qint64 firedAt = -1;
        QObject scope;
        WemTimer::singleShot(20, &scope, [&firedAt] { firedAt = WemClock::elapsedMs(); });
        // Read right after the timer is armed, with no clock time in between, so the timer is due
        // at exactly begin + 20.
        const qint64 begin = WemClock::elapsedMs();
        project.showMessage(title, text);
        const qint64 paused = WemClock::elapsedMs() - begin;

        QCOMPARE(box->isVisible(), shown);
        if (shown) {
            QCOMPARE(box->title(), title);
            QCOMPARE(box->text(), text);
            const QPoint offset = box->frameGeometry().center() - window->frameGeometry().center();
            // Integer rectangle centres round, so the two may differ by one pixel on each axis;
            // the sum allowed is therefore 2.
            QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
            QVERIFY2(paused >= 50, qPrintable(QString::number(paused)));
            // The 20 ms timer falls inside a pause of at least 50 ms and must fire on time, not
            // when the pause is over.
            QCOMPARE(firedAt, begin + 20);
        } else {
            // Hiding must not pause at all. No time passes, so the timer is still waiting when its
            // receiver goes out of scope.
            QCOMPARE(paused, qint64(0));
            QCOMPARE(firedAt, qint64(-1));
        }
    }

    // The box's pause is part of the refresh tick: a click on the screens that comes
    // while the box is painted is handled once the pause has ended, not lost.
    void aClickDuringTheStateBoxPauseIsHandledAfterIt()
    {
        VisualProject project;
        project.projectWidget()->setGeometry(100, 100, 800, 600);
        project.projectWidget()->show();
        QWidget screen;
        screen.resize(300, 200);
        QPushButton button(QStringLiteral("Пуск"), &screen);
        button.setGeometry(20, 20, 120, 30);
        screen.show();
        // Stays true for as long as showMessage() is running, so the click handler can tell a
        // click delivered inside the pause from one delivered after it.
        bool pausing = true;
        int clicks = 0;
        int clicksWhilePausing = 0;
        connect(&button, &QPushButton::clicked, this, [&] {
            ++clicks;
            if (pausing)
                ++clicksWhilePausing;
        });
        // The click comes once the box is up, while it pauses.
        QObject scope;
        // The click is queued as a platform event at 20 ms, within the pause. A click sent
        // straight to the button would be handled on the spot and would skip the very queue being
        // tested.
        WemTimer::singleShot(20, &scope, [&button] { wemtest::queuePlatformClick(&button); });
        project.showMessage(QStringLiteral("Подключение... "), QString());
        pausing = false;
        QVERIFY(stateBoxOf(&project)->isVisible());
        // The pause lets timers run but must hold user input back. The click is still queued here
        // and the processEvents() call below delivers it, exactly once.
        QCOMPARE(clicksWhilePausing, 0);
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 1);
    }

    // --- running ---

    void theControllerAsksTheProjectForWorkAndShowsItsTexts()
    {
        Plant plant;
        plant.screens->setDontUseMessDB(true);
        plant.start();
        VisProcessCtrlMessageBox *box = stateBoxOf(plant.screens);

        // Nobody has asked for work yet, so the controller has to stay idle and the box hidden
        // however much time passes.
        WemClock::advance(1000);
        QCOMPARE(plant.controller()->state(), int(ProcessController::Idle));
        QVERIFY(!box->isVisible());

        plant.screens->login();
        QVERIFY(plant.screens->isActive());
        // After a request for work the controller moves one state per 1000 ms: Connect after the
        // first, Connecting after the second, Working after the third. The 2000 here therefore
        // stops at Connecting, one step before the login.
        WemClock::advance(2000);
        QCOMPARE(plant.controller()->state(), int(ProcessController::Connecting));
        QVERIFY(box->isVisible());
        QCOMPARE(box->title(), QString("Подключение... "));

        // Every server connected: the box goes and the login follows.
        QCOMPARE(plant.screens->user()->kind, 0);
        WemClock::advance(1000);
        QCOMPARE(plant.controller()->state(), int(ProcessController::Working));
        QVERIFY(!box->isVisible());
        QCOMPARE(plant.screens->user()->kind, 1);
        QCOMPARE(plant.screens->user()->name, QString("?"));
        QCOMPARE(plant.screens->user()->id, 1);

        // The user is reset at once, while the controller needs further ticks to get back to idle.
        // Code that looks at the user must not wait for the state.
        plant.screens->logout();
        QCOMPARE(plant.screens->user()->kind, 0);
        QVERIFY(!plant.screens->isActive());
        WemClock::advance(2000);
        QCOMPARE(plant.controller()->state(), int(ProcessController::Idle));
    }

    void startShowsTheWindowInRunMode_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("windowed") << false;
        QTest::newRow("full screen") << true;
    }
    void startShowsTheWindowInRunMode()
    {
        QFETCH(bool, fullScreen);
        Plant plant;
        plant.screens->setTitle("Элеватор");
        plant.screens->setRunInFullScreen(fullScreen);
        plant.start();
        VisualProjectWidget *window = plant.screens->projectWidget();
        QVERIFY(window->isVisible());
        QVERIFY(window->isRunMode());
        QCOMPARE(window->windowTitle(), QString("Элеватор"));
        QCOMPARE(window->isFullScreen(), fullScreen);
        QVERIFY(!plant.screens->isActive());
        QCOMPARE(plant.screens->projectSettings(), plant.controller()->projectSettings());

        plant.root->workStop();
        // Stopping turns the window back to edit mode, and the title "Элеватор" gives way to the
        // edit mode's own text.
        QVERIFY(!window->isRunMode());
        QCOMPARE(window->windowTitle(), QString("Режим редактирования"));
        // The window stays until the project goes.
        QVERIFY(window->isVisible());
    }

    void stopRunEndsTheWholeProject()
    {
        Plant plant;
        plant.start();
        QPointer<VisualProject> screens(plant.screens);
        // The signal ends the run before emit returns, but the project is only posted for
        // deletion. That is why the screens may still be asked for their window below, up to the
        // call that flushes the deletions.
        emit plant.screens->stopRun();
        QVERIFY(!plant.controller()->isRunning());
        QVERIFY(!plant.screens->projectWidget()->isRunMode());
        deletePostedObjects();
        QVERIFY(plant.root.isNull());
        QVERIFY(screens.isNull());
    }

    void aStoppedProjectNoLongerLogsIn()
    {
        Plant plant;
        plant.screens->setDontUseMessDB(true);
        plant.start();
        plant.root->workStop();
        plant.screens->login();
        // Emitted by hand to stand for a late answer from the controller. The stopped project must
        // ignore both this and the login() before it, so the user's kind stays 0.
        emit plant.controller()->allServersConnected();
        QCOMPARE(plant.screens->user()->kind, 0);
    }

    // --- the window's close and keys ---

    void closingTheWindowIsRefusedWhileRunning()
    {
        Plant plant;
        plant.start();
        VisualProjectWidget *window = plant.screens->projectWidget();
        QSignalSpy onClose(window, &VisualProjectWidget::onClose);

        // The operator is asked whether to end the run, and says no.
        ModalScript modals;
        // The answer has to be prepared before close(), because the question is modal and close()
        // does not return until it is answered.
        modals.answer(3);
        QVERIFY(!window->close());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(window->isVisible());
        QCOMPARE(onClose.count(), 1);

        plant.root->workStop();
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        // The count is still 1 from the refused attempt: once the run has ended the window closes
        // without a question and without emitting onClose.
        QCOMPARE(onClose.count(), 1);
    }

    void searchKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("find");
        QTest::addColumn<int>("findNext");
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << 1 << 0;
        // The search needs Ctrl and nothing else with F, so a further Shift must not trigger it.
        // F3 is looser, as the rows below show: it finds the next one whatever modifiers are held.
        QTest::newRow("Ctrl+Shift+F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << 0;
        QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << 0 << 0;
        QTest::newRow("F") << int(Qt::Key_F) << int(Qt::NoModifier) << 0 << 0;
        QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::NoModifier) << 0 << 1;
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << 0 << 1;
        QTest::newRow("Ctrl+Alt+F3") << int(Qt::Key_F3) << int(Qt::ControlModifier | Qt::AltModifier) << 0 << 1;
        QTest::newRow("Ctrl+G") << int(Qt::Key_G) << int(Qt::ControlModifier) << 0 << 0;
    }
    void searchKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, find);
        QFETCH(int, findNext);
        VisualProject project;
        VisualProjectWidget *window = project.projectWidget();
        window->show();
        QSignalSpy findSpy(window, &VisualProjectWidget::findVisComp);
        QSignalSpy nextSpy(window, &VisualProjectWidget::findNextVisComp);
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(findSpy.count(), find);
        QCOMPARE(nextSpy.count(), findNext);
    }

    // --- the operator place's settings ---

    void anIniWithoutTheProjectsGroupLeavesTheProperties()
    {
        // These values belong to another project in the same file. Picking up one of them would
        // show that the group name is not being respected.
        Plant plant({{"NewProject_Other/CurrentPlace", "Чужой"},
                     {"NewProject_Other/FullScreen", true},
                     {"NewProject_Other/AutoLoginUserName", "oper"}});
        VisualProject *screens = plant.screens;
        screens->setPlace("Весовая");
        screens->setUseUserEx(true);
        screens->setLogUserEx(true);
        screens->setExtPlaceNames({"Склад"});
        screens->projectWidget()->setGeometry(10, 20, 500, 400);
        // The settings are loaded inside start(), so the spy has to be connected before it.
        QSignalSpy loaded(screens, &VisualProject::settingsLoaded);
        plant.start();

        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).value<VisualProject *>(), screens);
        QCOMPARE(screens->place(), QString("Весовая"));
        QVERIFY(screens->useUserEx());
        QVERIFY(screens->logUserEx());
        QVERIFY(!screens->runInFullScreen());
        QVERIFY(!screens->projectWidget()->isFullScreen());
        QCOMPARE(screens->projectWidget()->geometry(), QRect(10, 20, 500, 400));
        QVERIFY(!screens->useScrollArea());
        QCOMPARE(screens->scrollAreaSize(), QSize(0, 0));
        QCOMPARE(screens->lastUser(), QString());
        QCOMPARE(screens->autoLoginUserName(), QString());
        QVERIFY(!screens->isActive());
        // The exception among the values set above: the extra place names are emptied by the start
        // even though the file has nothing for this project.
        QVERIFY(screens->extPlaceNames().isEmpty());
    }

    void theIniValuesOfTheProjectsGroupWin()
    {
        Plant plant({{"NewProject_Screens/Geometry", QRect(10, 20, 300, 200)},
                     {"NewProject_Screens/CurrentPlace", "Пульт 2"},
                     {"NewProject_Screens/UseUserEx", true},
                     {"NewProject_Screens/LogUserEx", true},
                     {"NewProject_Screens/LastUser", "Иванов"},
                     {"NewProject_Screens/UseScrollArea", true},
                     {"NewProject_Screens/ScrollAreaSizeX", 1200},
                     {"NewProject_Screens/ScrollAreaSizeY", 900},
                     {"NewProject_Screens/AutoLoginUserName", "oper"}});
        VisualProject *screens = plant.screens;
        // A value that differs from the one in the file, so that the check for "Пульт 2" shows the
        // file winning over the property.
        screens->setPlace("Весовая");
        QString placeSeen;
        // Takes the place at the moment of the signal. A receiver of settingsLoaded may read the
        // new values straight away, so they must be set before it is emitted.
        connect(screens, &VisualProject::settingsLoaded, this, [&placeSeen](VisualProject *prj) { placeSeen = prj->place(); });
        plant.start();

        QCOMPARE(placeSeen, QString("Пульт 2"));
        QCOMPARE(screens->place(), QString("Пульт 2"));
        QVERIFY(screens->useUserEx());
        QVERIFY(screens->logUserEx());
        QCOMPARE(screens->lastUser(), QString("Иванов"));
        QVERIFY(screens->useScrollArea());
        QCOMPARE(screens->scrollAreaSize(), QSize(1200, 900));
        QCOMPARE(screens->projectWidget()->geometry(), QRect(10, 20, 300, 200));
        QCOMPARE(screens->autoLoginUserName(), QString("oper"));
        // An automatic login name asks for work at once.
        QVERIFY(screens->isActive());
        // One tick takes the controller from idle to Connect, with no call to login() in this
        // case: the name from the file was enough.
        WemClock::advance(1000);
        QCOMPARE(plant.controller()->state(), int(ProcessController::Connect));
    }

    // A project saved on a larger screen than the station's: the whole window, with the
    // tool strip's "Выход" at its foot, comes back on the screen.
    void aStoredGeometryLargerThanTheScreenComesBackOnIt()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Too large in both directions and also shifted. For a free area of 1024x768 at the origin
        // this gives 1280x900 at (40, 30), so shrinking alone would still leave the window
        // sticking out on the right and below.
        const QRect stored(area.left() + 40, area.top() + 30, area.width() + 256, area.height() + 132);
        Plant plant({{"NewProject_Screens/Geometry", stored}});
        plant.start();
        QWidget *window = plant.screens->projectWidget();
        QVERIFY(window->isVisible());
        // The frame is checked, not just the client area, so title bar and borders count as well.
        QVERIFY2(area.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(window->frameGeometry().x())
                                                                      .arg(window->frameGeometry().y())
                                                                      .arg(window->frameGeometry().width())
                                                                      .arg(window->frameGeometry().height())));
        // As large as the screen lets it be.
        QCOMPARE(window->frameGeometry().size(), area.size());
    }

    void fullScreenFromTheIniWinsAndIsWrittenBack()
    {
        Plant plant({{"NewProject_Screens/FullScreen", true}});
        // The property says no and the file says yes. The window must open in full screen, and the
        // property has to take over the file's value, since that is what the stop writes back.
        plant.screens->setRunInFullScreen(false);
        plant.start();
        QVERIFY(plant.screens->runInFullScreen());
        QVERIFY(plant.screens->projectWidget()->isFullScreen());
        plant.root->workStop();
        QCOMPARE(plant.saved("FullScreen").toBool(), true);
    }

    void saveSettingsWritesTheOperatorPlaceUnderTheProjectsFullName()
    {
        Plant plant;
        plant.start();
        VisualProject *screens = plant.screens;
        screens->setPlace("Пульт №2");
        screens->setUseUserEx(true);
        // Changed after the start, so the saved rectangle can come only from the window as it is
        // now and not from what was loaded.
        screens->projectWidget()->setGeometry(15, 25, 640, 480);
        // Connected after the start, so the loading signal is not counted. The single one expected
        // below comes from saveSettings(), which emits settingsLoaded too.
        QSignalSpy loaded(screens, &VisualProject::settingsLoaded);
        screens->saveSettings();

        QCOMPARE(loaded.count(), 1);
        // The complete set of keys, so a key that is added, dropped or renamed fails here.
        // AutoLoginUserName is missing from it because the project reads that key without writing
        // it.
        QCOMPARE(plant.savedKeys(),
                 QStringList({"CurrentPlace", "FullScreen", "Geometry", "LastUser", "LogUserEx", "ScrollAreaSizeX",
                              "ScrollAreaSizeY", "UseScrollArea", "UseUserEx"}));
        QCOMPARE(plant.saved("CurrentPlace").toString(), QString("Пульт №2"));
        QCOMPARE(plant.saved("UseUserEx").toBool(), true);
        QCOMPARE(plant.saved("LogUserEx").toBool(), false);
        QCOMPARE(plant.saved("FullScreen").toBool(), false);
        QCOMPARE(plant.saved("Geometry").toRect(), QRect(15, 25, 640, 480));
        QCOMPARE(plant.saved("ScrollAreaSizeX").toInt(), 0);
    }

    void theAutomaticLoginNameIsOnlyRead()
    {
        Plant plant({{"NewProject_Screens/AutoLoginUserName", "oper"}});
        plant.start();
        QCOMPARE(plant.screens->autoLoginUserName(), QString("oper"));
        plant.root->workStop();
        // Left in the file as the administrator wrote it, and never written by the project.
        QCOMPARE(plant.saved("AutoLoginUserName").toString(), QString("oper"));

        // The first plant is still alive, so the second one needs a stem of its own to have a
        // separate ini file.
        Plant second(QVariantMap(), QStringLiteral("second"));
        second.start();
        second.root->workStop();
        QSettings settings(second.ini, QSettings::IniFormat);
        // Shows that the stop did save something; without this the missing login name below would
        // prove nothing.
        QVERIFY(settings.contains("NewProject_Screens/CurrentPlace"));
        QVERIFY(!settings.contains("NewProject_Screens/AutoLoginUserName"));
    }

    void aSettingsFileThatCannotBeWrittenIsLogged()
    {
        // A folder where the file should be: neither read nor written.
        QVERIFY(QDir().mkpath(inWorkDir("broken.project.ini")));
        // Plant's constructor tries to remove the ini file, but QFile::remove() does not delete a
        // folder, so the obstacle is still there when the project starts.
        Plant plant(QVariantMap(), QStringLiteral("broken"));
        plant.screens->setPlace("Весовая");
        // Both spies are connected before the start, so they cover the failed reading as well as
        // the failed writing at the stop.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        QSignalSpy loaded(plant.screens, &VisualProject::settingsLoaded);
        plant.start();
        QCOMPARE(plant.screens->place(), QString("Весовая"));
        plant.root->workStop();

        // One signal from loading at the start and one from saving at the stop. Receivers are told
        // even when the file could not be used, and the place set above is kept.
        QCOMPARE(loaded.count(), 2);
        bool failureLogged = false;
        // One entry has to carry both the file's name and the logging class. Finding the two in
        // separate entries would not count.
        for (const QList<QVariant> &entry : logged)
            failureLogged = failureLogged
                || (entry.at(0).toString().contains("broken.project.ini") && entry.at(0).toString().contains("WemSettings"));
        QVERIFY(failureLogged);
    }

    // --- the additional screen ---

    void oneAdditionalScreenWhileRunning_data()
    {
        QTest::addColumn<int>("screens");
        QTest::addColumn<int>("made");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        // Any number above zero means a single extra window; 3 does not give three.
        QTest::newRow("three: still one") << 3 << 1;
    }
    void oneAdditionalScreenWhileRunning()
    {
        QFETCH(int, screens);
        QFETCH(int, made);
        Plant plant;
        plant.screens->setAdditionalScrens(screens);
        // Taken after the plant is built, so the main window, which exists from the project's
        // construction on, is already counted. The difference after the start is then the
        // additional window alone.
        const int windowsBefore = projectWindowCount();
        plant.start();
        QCOMPARE(projectWindowCount(), windowsBefore + made);
        QCOMPARE(plant.screens->additionalScreen() != nullptr, made > 0);

        plant.root->workStop();
        // The second window is posted for deletion at the stop, so without this flush it would
        // still be counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!plant.screens->additionalScreen());
        QCOMPARE(projectWindowCount(), windowsBefore);
    }
};

WEM_TEST_MAIN(TestVisualProject)
#include "tst_visualproject.moc"
