#include "tests/app/stationstore.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/modalscript.h"
#include "tests/support/testallproperties.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include "admin/applicationsettingsdialog.h"
#include "editor/objectinspectoroptionswdg.h"
#include "app/mainwindow.h"
#include "app/wemglobaloptions.h"
#include "app/wemimagebox.h"
#include "app/wemproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemstartup.h"
#include "core/wemfunctions.h"
#include "messages/trendsviewer.h"
#include "messages/visgraphcontroller.h"
#include "messages/vistaghistorycontroller.h"
#include "thermo/vistermoskeditor.h"
#include "visual/visroutedevsstate.h"
#include "tests/support/faketaghistory.h"
#include "tests/support/faketermohistory.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "editor/projectbypages.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"
#include "editor/wemtreeview.h"
#include "reports/designer/reportinspector.h"
#include "visual/vistoollabel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <cerrno>
#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A project file with nothing but its root.
void writeProject(const QString &path, const QString &name)
{
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"WemProject\" name=\""
                        + name.toUtf8() + "\"/>\n");
}

// "wem.ini" with the given keys of group "MainWindow" and the last project.
void writeSettings(const QVariantMap &mainWindow, const QString &lastProject = QString())
{
    QFile::remove(QStringLiteral("wem.ini"));
    QSettings ini(QStringLiteral("wem.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("MainWindow"));
    for (auto it = mainWindow.constBegin(); it != mainWindow.constEnd(); ++it)
        ini.setValue(it.key(), it.value());
    ini.endGroup();
    if (!lastProject.isNull()) {
        ini.beginWriteArray(QStringLiteral("LastFiles"));
        ini.setArrayIndex(0);
        ini.setValue(QStringLiteral("Name"), lastProject);
        ini.endArray();
    }
    ini.sync();
}

// A main window as main() hands it over, with the projects it starts collected so that
// the test can end them.
struct Shell
{
    MainWindow window;
    QList<WemProject *> started;
    bool nothingToShow = false;

    Shell(const QString &projectFile = QString(), bool autorun = false, bool reportEditorOnly = false)
    {
        QObject::connect(&window, &MainWindow::projectStarted, [this](WemProject *p) { started << p; });
        QObject::connect(&window, &MainWindow::nothingToShow, [this] { nothingToShow = true; });
        window.setProjectFile(projectFile);
        window.setAutorun(autorun);
        window.setReportEditorOnly(reportEditorOnly);
    }
    ~Shell() { qDeleteAll(started); }

    // Shows the splash and lets the start-up second pass.
    void startUp()
    {
        window.show();
        WemClock::advance(1000);
    }
};

// A project of one screen group, page file beside it, whose operator "Оператор" logs in
// by himself on the place "Весовая".
void writeStation(const QString &path)
{
    const QString stem = path.left(path.lastIndexOf(QLatin1Char('.')));
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"WemProject\" name=\"Plant\">\n"
                    "  <object class=\"VisualProject\" name=\"Screens\"/>\n</object>\n");
    writeFile(stem + QStringLiteral(".Screens.vpg"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"VisualProject\" name=\"Screens\">\n"
                             "  <property propname=\"place\">Весовая</property>\n</object>\n")
                  .toUtf8());
    QFile::remove(stem + QStringLiteral(".project.ini"));
    QSettings ini(stem + QStringLiteral(".project.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Plant_Screens/AutoLoginUserName"), QStringLiteral("Оператор"));
    ini.sync();
}

// A project whose screens open, each without a parent, the windows a run leaves open
// beside its screens: the trend sets, the tag lists, the idle machines of a route, a
// device's trend, a notice box and the thermometry history. The operator "Оператор" logs
// in by himself on the place "Весовая".
void writeWindowsStation(const QString &path)
{
    writeStation(path);
    const QString stem = path.left(path.lastIndexOf(QLatin1Char('.')));
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"WemProject\" name=\"Plant\">\n"
                    "  <object class=\"DataProvidersGroup\" name=\"Providers\"/>\n"
                    "  <object class=\"EquipmentProject\" name=\"Equipment\"/>\n"
                    "  <object class=\"VisualProject\" name=\"Screens\"/>\n</object>\n");
    writeFile(stem + QStringLiteral(".Providers.vpg"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"DataProvidersGroup\" name=\"Providers\">\n"
              "  <object class=\"FakeTagHistory\" name=\"Archive\"/>\n"
              "  <object class=\"FakeTermoHistory\" name=\"ThermoDb\"/>\n</object>\n");
    writeFile(stem + QStringLiteral(".Equipment.vpg"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"EquipmentProject\" name=\"Equipment\">\n"
              "  <object class=\"EquipmentGroup\" name=\"Line\">\n"
              "    <object class=\"EqRouteDevsState\" name=\"Route\"/>\n  </object>\n</object>\n");
    writeFile(stem + QStringLiteral(".Screens.vpg"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"VisualProject\" name=\"Screens\">\n"
                             "  <property propname=\"place\">Весовая</property>\n"
                             "  <object class=\"VisGroupCtrl\" name=\"Controllers\">\n"
                             "    <object class=\"VisGraphController\" name=\"Trends\">\n"
                             "      <property propname=\"getLink\">/../../../Providers/Archive</property>\n"
                             "    </object>\n"
                             "    <object class=\"VisTagHistoryController\" name=\"TagLists\">\n"
                             "      <property propname=\"getLink\">/../../../Providers/Archive</property>\n"
                             "    </object>\n"
                             "  </object>\n"
                             "  <object class=\"VisEditorsGroup\" name=\"Editors\">\n"
                             "    <object class=\"VisTermoSKEditor\" name=\"ThermoPanel\">\n"
                             "      <property propname=\"db\">/../../../Providers/ThermoDb</property>\n"
                             "    </object>\n"
                             "  </object>\n"
                             "  <object class=\"VisRouteDevsState\" name=\"RouteMachines\">\n"
                             "    <property propname=\"eqMessages\">/../../Equipment/Line/Route</property>\n"
                             "  </object>\n</object>\n")
                  .toUtf8());
}

// The message database of writeStation's screens, which the test hands them when the
// project starts.
struct StationJournal
{
    StationStore store;

    explicit StationJournal(Shell &shell)
    {
        store.users.addScriptedUser(QStringLiteral("Оператор"), 3, QString());
        store.places.insert(QStringLiteral("Весовая"), 7);
        QObject::connect(&shell.window, &MainWindow::projectStarted, [this](WemProject *project) {
            if (auto *screens = project->findChild<VisualProject *>(QStringLiteral("Screens")))
                screens->setUserInfoProvider(&store);
        });
    }
    QStringList kinds() const
    {
        QStringList kinds;
        for (const FakeMessageStore::SavedText &t : store.savedTexts)
            kinds << t.messageText;
        return kinds;
    }
};

// Runs the window through the program's own event loop and end path, with the test's
// steps first in the loop. A program that has not ended after a few seconds is ended by
// the test: *stuck is set, and the code is -1.
int runAsProgram(Shell &shell, const std::function<void()> &steps, bool *stuck)
{
    *stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [stuck] {
        *stuck = true;
        QCoreApplication::exit(-1);
    });
    guard.start(10000);
    QTimer::singleShot(0, &shell.window, steps);
    return WemStartup::exec(shell.window);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
        // The archives of the windows' station.
        for (const QMetaObject *meta : {&FakeTagHistory::staticMetaObject, &FakeTermoHistory::staticMetaObject}) {
            if (!findComponentClass(meta->className()))
                registerComponentClass(meta);
        }
    }

    void init()
    {
        QFile::remove(QStringLiteral("wem.ini"));
        QDir(QStringLiteral("temp")).removeRecursively();
        imagesPath = QStringLiteral("../Images/");
    }

    void splashShowsPictureAndStatusLine()
    {
        MainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.size(), QSize(800, 441));
        QVERIFY(window.windowFlags().testFlag(Qt::SplashScreen));
        QCOMPARE(window.pictureLabel()->objectName(), QStringLiteral("label_3"));
        QCOMPARE(window.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(800, 400));
        QCOMPARE(window.statusLabel()->objectName(), QStringLiteral("lblInfo"));
        QCOMPARE(window.statusLabel()->text(), QStringLiteral("..."));
        QCOMPARE(window.statusLabel()->alignment(), Qt::AlignCenter);
        QVERIFY(!qApp->windowIcon().isNull());
        QVERIFY(classLogger());
        QCOMPARE(classLogger()->logFolder(), QStringLiteral("./logs/"));
    }

    // Without a command line and with an empty "wem.ini" the project inspector opens with
    // no project.
    void startupStepWaitsOneSecondThenOpensInspector()
    {
        ModalScript modals;
        Shell shell;
        shell.window.show();
        WemClock::advance(999);
        QCOMPARE(shell.window.statusLabel()->text(), QStringLiteral("..."));
        QVERIFY(!shell.window.settings());
        WemClock::advance(1);
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(shell.window.inspector());
        QVERIFY(shell.window.inspector()->isVisible());
        QVERIFY(!shell.window.inspector()->project());
        QCOMPARE(shell.window.inspector()->infoLabel()->text(), QStringLiteral("?"));
        QVERIFY(!shell.window.isVisible());
        QVERIFY(shell.started.isEmpty());
        QCOMPARE(applicationSettings(), shell.window.settings());
        QCOMPARE(QFileInfo(applicationSettings()->fileName()), QFileInfo(QStringLiteral("wem.ini")));
        // The window never writes its settings.
        QVERIFY(!QFile::exists(QStringLiteral("wem.ini")));
        // Shown again later, it starts nothing a second time.
        shell.window.hide();
        shell.window.show();
        WemClock::advance(2000);
        QCOMPARE(modals.seen().size(), 0);
    }

    void readsProgramFolders()
    {
        ModalScript modals;
        writeSettings({{"ImagesPath", "pics/"}, {"HelpPath", "help/"}, {"TemplatesPath", "tmpl/"}});
        Shell shell;
        shell.startUp();
        QCOMPARE(imagesPath, QStringLiteral("pics/"));
        QCOMPARE(helpPath, QStringLiteral("help/"));
        QCOMPARE(templatesPath, QStringLiteral("tmpl/"));

        writeSettings({});
        Shell defaults;
        defaults.startUp();
        QCOMPARE(imagesPath, QStringLiteral("../Images/"));
        QCOMPARE(helpPath, QStringLiteral("../wem-help/"));
        QCOMPARE(templatesPath, QStringLiteral("../wem-tmpl/"));
    }

    // What the start-up step opens, from the command line and "wem.ini".
    void startupDecision_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("autorunSwitch");
        QTest::addColumn<bool>("reportSwitch");
        QTest::addColumn<QString>("opens");
        QTest::newRow("nothing set") << QVariantMap{} << false << false << "inspector";
        QTest::newRow("Autorun in wem.ini") << QVariantMap{{"Autorun", 1}} << false << false << "run";
        QTest::newRow("-r over Autorun 0") << QVariantMap{{"Autorun", 0}} << true << false << "run";
        QTest::newRow("ReportEditorOnly in wem.ini")
            << QVariantMap{{"ReportEditorOnly", true}} << false << false << "report";
        QTest::newRow("ReportEditorOnly beats auto-run")
            << QVariantMap{{"ReportEditorOnly", true}, {"Autorun", 1}} << true << false << "report";
        QTest::newRow("-e over ReportEditorOnly false")
            << QVariantMap{{"ReportEditorOnly", false}} << false << true << "report";
    }

    void startupDecision()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, autorunSwitch);
        QFETCH(bool, reportSwitch);
        QFETCH(QString, opens);
        const QString last = QDir::current().absoluteFilePath(QStringLiteral("plants/plant.xml"));
        writeProject(last, QStringLiteral("Plant"));
        writeSettings(settings, last);
        ModalScript modals;
        Shell shell(QString(), autorunSwitch, reportSwitch);
        shell.startUp();

        QVERIFY(!shell.window.isVisible());
        QCOMPARE(shell.started.size(), opens == QLatin1String("run") ? 1 : 0);
        if (opens == QLatin1String("run")) {
            QCOMPARE(shell.started.at(0)->objectName(), QStringLiteral("Plant"));
            QCOMPARE(shell.started.at(0)->fileName(), last);
            QVERIFY(modals.seen().isEmpty());
        }
        QCOMPARE(bool(shell.window.inspector()), opens == QLatin1String("inspector"));
        if (opens == QLatin1String("inspector")) {
            QVERIFY(modals.seen().isEmpty());
            QCOMPARE(shell.window.inspector()->project()->objectName(), QStringLiteral("Plant"));
        }
        QCOMPARE(bool(shell.window.reportDesigner()), opens == QLatin1String("report"));
        if (opens == QLatin1String("report")) {
            QVERIFY(modals.seen().isEmpty());
            QVERIFY(shell.window.reportDesigner()->isVisible());
        }
        QVERIFY(!shell.nothingToShow);
    }

    // Started as the designer alone, the program ends with the designer's window: it
    // closes after its save question, its settings are written, and nothing is left.
    void designerAloneEndsWithItsWindow()
    {
        writeSettings({{"ReportEditorOnly", true}});
        ModalScript modals;
        Shell shell;
        shell.startUp();
        QPointer<ReportInspector> designer = shell.window.reportDesigner();
        QVERIFY(designer);
        QCOMPARE(designer->windowTitle(), QStringLiteral("Инспектор отчёта"));
        designer->actNewProject();
        modals.answer(QMessageBox::Cancel);
        QVERIFY(!designer->close());
        QVERIFY(designer->isVisible());
        QVERIFY(!shell.nothingToShow);
        modals.answer(QMessageBox::No);
        QVERIFY(designer->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(designer.isNull());
        QVERIFY(shell.nothingToShow);
        QSettings ini(QStringLiteral("wem.ini"), QSettings::IniFormat);
        QVERIFY(ini.contains(QStringLiteral("ReportInspector/Geometry")));
    }

    // A bare file name on the command line is taken from the last project's folder.
    void projectPath_data()
    {
        QTest::addColumn<QString>("lastProject");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last project only") << "/p/plant.xml" << "" << "/p/plant.xml";
        QTest::newRow("bare name beside the last") << "/p/plant.xml" << "other.xml" << "/p/other.xml";
        QTest::newRow("path kept") << "/p/plant.xml" << "q/other.xml" << "q/other.xml";
        QTest::newRow("last without folder") << "plant.xml" << "other.xml" << "other.xml";
        QTest::newRow("no last project") << QString() << "other.xml" << "other.xml";
    }

    void projectPath()
    {
        QFETCH(QString, lastProject);
        QFETCH(QString, commandLine);
        QFETCH(QString, expected);
        writeSettings({}, lastProject);
        ModalScript modals;
        modals.answer(QMessageBox::Ok); // no such file: the reader says so
        Shell shell(commandLine);
        shell.startUp();
        QCOMPARE(shell.window.projectFile(), expected);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains(QStringLiteral("Ошибка открытия файла!")));
        QVERIFY(!shell.window.inspector()->project());
        QCOMPARE(shell.window.inspector()->infoLabel()->text(), QStringLiteral("?"));
    }

    // An auto-run that fails to load shows one message, the loader's (or, with no file
    // named, its own), and the program ends through its normal end, with a status that
    // says it failed.
    void failedAutorunShowsOneMessageAndEnds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString missing = QDir::current().absoluteFilePath(QStringLiteral("missing/plant.xml"));
        const QString broken = QDir::current().absoluteFilePath(QStringLiteral("broken/plant.xml"));
        QTest::newRow("missing file") << missing << QByteArray() << QStringLiteral("Ошибка открытия файла! ") + missing;
        QTest::newRow("broken file") << broken << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"WemProject\">\n<x>")
                                     << QStringLiteral("Ошибка структуры файла!\n") + broken;
        QTest::newRow("no file named") << QString() << QByteArray()
                                       << QStringLiteral("Проект не запущен: файл проекта не задан");
    }

    void failedAutorunShowsOneMessageAndEnds()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        if (!file.isEmpty()) {
            QFile::remove(file);
            if (!content.isEmpty())
                writeFile(file, content);
        }
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        Shell shell(file, true);
        bool stuck = false;
        const int code = runAsProgram(shell, [] { WemClock::advance(1000); }, &stuck);
        QVERIFY2(!stuck, "the program did not end");
        // Not a run that ended well: whoever started the station can tell.
        QCOMPARE(code, 1);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().at(0).text.startsWith(message), qPrintable(modals.seen().at(0).text));
        QVERIFY(shell.nothingToShow);
        QVERIFY(shell.started.isEmpty());
        QVERIFY(!shell.window.inspector());
        QVERIFY(!shell.window.isVisible());
    }

    // A station started to run its project ends when the operator confirms the exit, by
    // the window's close or by the exit a button asks for: the operator is logged out
    // once, the project goes, and the program's event loop ends through its normal end.
    void confirmedExitOfTheRunEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("window closed") << true;
        QTest::newRow("exit asked") << false;
    }

    void confirmedExitOfTheRunEndsTheProgram()
    {
        QFETCH(bool, byClose);
        writeStation(QStringLiteral("station/plant.xml"));
        ModalScript modals;
        Shell shell(QStringLiteral("station/plant.xml"), true);
        StationJournal journal(shell);
        QPointer<WemProject> running;
        auto steps = [&] {
            WemClock::advance(1000);
            QCOMPARE(shell.started.size(), 1);
            running = shell.started.takeFirst();
            auto *screens = running->findChild<VisualProject *>(QStringLiteral("Screens"));
            QVERIFY(screens);
            // The connection steps, then the automatic login.
            WemClock::advance(3500);
            QCOMPARE(screens->user()->name, QStringLiteral("Оператор"));
            QVERIFY(screens->projectWidget()->isVisible());
            modals.answer(2);
            // The window's close is refused and asks; the exit button's action reaches the
            // screens from the event loop.
            if (byClose)
                QVERIFY(!screens->projectWidget()->close());
            else
                QVERIFY(QMetaObject::invokeMethod(screens, "exitRequest", Qt::QueuedConnection));
        };
        bool stuck = false;
        const int code = runAsProgram(shell, steps, &stuck);
        QVERIFY2(!stuck, "the program did not end");
        QCOMPARE(code, 0);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Завершить работу?"));
        QVERIFY(running.isNull());
        QVERIFY(shell.nothingToShow);
        QCOMPARE(journal.kinds(), (QStringList{QStringLiteral("Вход в систему"), QStringLiteral("Выход из системы")}));
    }

    // The windows a run opened without a parent go with the run: however it ends, by the
    // operator's confirmed exit or by a quit signal, none of them is left, and the program
    // ends; after the exit, through its "nothing to show" end.
    void theWindowsOfARunGoWithIt_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("exit confirmed") << true;
        QTest::newRow("quit signal") << false;
    }

    void theWindowsOfARunGoWithIt()
    {
        QFETCH(bool, byExit);
        writeWindowsStation(QStringLiteral("station/windows.xml"));
        ModalScript modals;
        Shell shell(QStringLiteral("station/windows.xml"), true);
        StationJournal journal(shell);
        QPointer<WemProject> running;
        QMap<QString, QPointer<QWidget>> windows;
        auto steps = [&] {
            WemClock::advance(1000);
            QCOMPARE(shell.started.size(), 1);
            running = shell.started.takeFirst();
            auto *screens = running->findChild<VisualProject *>(QStringLiteral("Screens"));
            auto *trends = running->findChild<VisGraphController *>(QStringLiteral("Trends"));
            auto *lists = running->findChild<VisTagHistoryController *>(QStringLiteral("TagLists"));
            auto *route = running->findChild<VisRouteDevsState *>(QStringLiteral("RouteMachines"));
            auto *thermo = running->findChild<VisTermoSKEditor *>(QStringLiteral("ThermoPanel"));
            auto *archive = running->findChild<FakeTagHistory *>(QStringLiteral("Archive"));
            QVERIFY(screens && trends && lists && route && thermo && archive);
            WemClock::advance(3500);
            QCOMPARE(screens->user()->name, QStringLiteral("Оператор"));
            // Each opener's new window, as the operator sees it.
            auto open = [&](const QString &name, const std::function<void()> &opener) {
                const QWidgetList before = QApplication::topLevelWidgets();
                opener();
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (window->isVisible() && !before.contains(window))
                        windows.insert(name, window);
                }
            };
            open("trend sets", [&] { trends->doAction(trends, UserActionParams()); });
            open("tag lists", [&] { lists->doAction(lists, UserActionParams()); });
            open("route machines", [&] { route->requestActivation(); });
            open("device trend", [&] {
                TrendsViewer::showDeviceTrend(archive, QStringLiteral("K1"),
                                              {{QStringLiteral("K1_Value"), QStringLiteral("K1"), Qt::blue, 1}},
                                              QString());
            });
            open("notice", [&] { showMessage(QStringLiteral("Связь с линией потеряна"), QStringLiteral("Линия"), route); });
            // The panel's history button.
            open("thermometry history", [&] { QMetaObject::invokeMethod(thermo, "showTemperatureHistory"); });
            QCOMPARE(windows.keys(), (QStringList{"device trend", "notice", "route machines", "tag lists",
                                                  "thermometry history", "trend sets"}));
            if (byExit) {
                modals.answer(2);
                QVERIFY(QMetaObject::invokeMethod(screens, "exitRequest", Qt::QueuedConnection));
            } else {
                // As the quit signals' handler of the program calls it.
                QVERIFY(QMetaObject::invokeMethod(&shell.window, "endWork", Qt::QueuedConnection));
            }
        };
        bool stuck = false;
        const int code = runAsProgram(shell, steps, &stuck);
        QStringList left;
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            if (it.value())
                left << it.key();
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
        QVERIFY2(!stuck, "the program did not end");
        QCOMPARE(code, 0);
        QVERIFY(running.isNull());
        QCOMPARE(shell.nothingToShow, byExit);
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->metaObject()->className()));
    }

    // A run that ends leaves the program running while a window of it is shown or
    // another run goes on.
    void anEndedRunLeavesTheProgramWithAWindowOrAnotherRun_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("the editor") << "editor";
        QTest::newRow("another run") << "run";
    }

    void anEndedRunLeavesTheProgramWithAWindowOrAnotherRun()
    {
        QFETCH(QString, left);
        writeStation(QStringLiteral("station/plant.xml"));
        writeSettings({{"Autorun", 1}});
        ModalScript modals;
        Shell shell(QStringLiteral("station/plant.xml"));
        StationJournal journal(shell);
        shell.startUp();
        QCOMPARE(shell.started.size(), 1);
        QPointer<WemProject> first = shell.started.takeFirst();
        QPointer<WemProject> second;
        if (left == QLatin1String("editor")) {
            emit first->runEditor();
            QVERIFY(shell.window.inspector() && shell.window.inspector()->isVisible());
        } else {
            second = shell.window.runProject(QStringLiteral("station/plant.xml"), nullptr);
            QVERIFY(second);
            shell.started.clear();
        }
        auto *screens = first->findChild<VisualProject *>(QStringLiteral("Screens"));
        modals.answer(2);
        screens->exitRequest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(first.isNull());
        QVERIFY(!shell.nothingToShow);
        if (second) {
            // The last run that goes ends the program.
            screens = second->findChild<VisualProject *>(QStringLiteral("Screens"));
            modals.answer(2);
            screens->exitRequest();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QVERIFY(second.isNull());
            QVERIFY(shell.nothingToShow);
        }
    }

    // From the project inspector F5 runs the project it has open, as a copy under "temp";
    // with no project open it runs nothing.
    void theInspectorRunsItsProjectWithF5()
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("edited/plant.xml"));
        QFile::remove(path);
        ModalScript modals;
        Shell shell;
        shell.startUp();
        ProjectInspector *inspector = shell.window.inspector();
        QVERIFY(inspector);
        QVERIFY(inspector->isVisible());
        inspector->action(QStringLiteral("Запуск проекта"))->trigger();
        QVERIFY(shell.started.isEmpty());

        writeProject(path, QStringLiteral("Again"));
        inspector->openProject(path);
        QAction *run = inspector->action(QStringLiteral("Запуск проекта"));
        QCOMPARE(run->shortcut(), QKeySequence(Qt::Key_F5));
        run->trigger();
        QCOMPARE(shell.started.size(), 1);
        QCOMPARE(shell.started.at(0)->objectName(), QStringLiteral("Again"));
        // It runs the copy saved under "temp", which keeps the edited project's file name.
        QVERIFY(QFile::exists(QStringLiteral("temp/editproject.vpr")));
        QCOMPARE(shell.started.at(0)->fileName(), path);
        QVERIFY(shell.started.at(0) != inspector->project());
        QCOMPARE(modals.seen().size(), 0);
    }

    // The project being edited runs as a copy written by pages under "temp" in the
    // working folder; the copy keeps the edited project's file name (and so its side
    // files).
    void runsEditedProjectAsTemporaryCopy()
    {
        ModalScript modals;
        Shell shell;
        shell.startUp();

        WemProject edited;
        edited.setObjectName(QStringLiteral("Elevator"));
        edited.setFileName(QStringLiteral("/plants/elevator.xml"));
        auto *screens = new TestAllProperties;
        screens->setObjectName(QStringLiteral("Screens"));
        edited.addChild(screens);
        auto *equipment = new TestPropertyBase;
        equipment->setObjectName(QStringLiteral("Equipment"));
        equipment->baseNote = QStringLiteral("норийная");
        edited.addChild(equipment);
        auto *vars = new TestComponent;
        vars->setObjectName(QStringLiteral("Vars"));
        equipment->addChild(vars);
        screens->setLink(WemLink(vars));

        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("temp"));
        QCOMPARE(shell.window.temporaryFolder(), folder);
        WemProject *running = shell.window.runProject(QString(), &edited);
        QVERIFY(running);
        // Reported once, so that the shell ends it once.
        QCOMPARE(shell.started.count(running), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"editproject.Equipment.vpg", "editproject.Screens.vpg", "editproject.vpr"}));
        QCOMPARE(running->fileName(), edited.fileName());
        QCOMPARE(running->objectName(), QStringLiteral("Elevator"));
        QCOMPARE(running->childCount(), 2);
        auto *copiedEquipment = qobject_cast<TestPropertyBase *>(running->child(1));
        QVERIFY(copiedEquipment);
        QCOMPARE(copiedEquipment->baseNote, QStringLiteral("норийная"));
        auto *copiedScreens = qobject_cast<TestAllProperties *>(running->child(0));
        QVERIFY(copiedScreens);
        QCOMPARE(copiedScreens->link().object(), copiedEquipment->child(0));
        // The edited project is left as it was.
        QCOMPARE(edited.fileName(), QStringLiteral("/plants/elevator.xml"));
        QCOMPARE(edited.childCount(), 2);
    }

    void temporaryCopyFailures()
    {
        ModalScript modals;
        Shell shell;
        shell.startUp();
        WemProject edited;
        WemProject target;
        QVERIFY(!shell.window.loadTemporaryCopy(nullptr, &target));
        QVERIFY(!shell.window.loadTemporaryCopy(&edited, nullptr));

        // A file where the folder should be.
        writeFile(QStringLiteral("temp"), "not a folder");
        modals.answer(QMessageBox::Ok);
        QVERIFY(!shell.window.runProject(QString(), &edited));
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains(QStringLiteral("temp")));
        QVERIFY(shell.started.isEmpty());
        QFile::remove(QStringLiteral("temp"));
    }

    // F5 where the temporary folder cannot be made: nothing runs, and the box names the
    // folder and the system's reason.
    void aTemporaryFolderThatCannotBeMadeSaysWhy_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<int>("error");
        QTest::newRow("a file in its place") << "file" << ENOTDIR;
        QTest::newRow("a link to nothing in its place") << "link" << ENOTDIR;
    }
    void aTemporaryFolderThatCannotBeMadeSaysWhy()
    {
        QFETCH(QString, inTheWay);
        QFETCH(int, error);
        ModalScript modals;
        Shell shell;
        shell.startUp();
        const QString folder = shell.window.temporaryFolder();
        if (inTheWay == QLatin1String("file"))
            writeFile(folder, "not a folder");
        else
            QVERIFY(QFile::link(QStringLiteral("nowhere/temp"), folder));
        WemProject edited;
        modals.answer(QMessageBox::Ok);
        QVERIFY(!shell.window.runProject(QString(), &edited));
        QFile::remove(folder);
        QVERIFY(shell.started.isEmpty());
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text,
                 QStringLiteral("Не удалось создать папку ") + folder + QLatin1Char('\n') + qt_error_string(error));
    }

    // F5 on a full disk: the copy is not written, nothing runs, and the box names the
    // system's reason, as the editor's own save does.
    void aTemporaryCopyOnAFullDiskSaysWhy()
    {
        ModalScript modals;
        Shell shell;
        shell.startUp();
        WemProject edited;
        edited.setObjectName(QStringLiteral("Elevator"));
        auto *screens = new TestAllProperties;
        screens->setObjectName(QStringLiteral("Screens"));
        edited.addChild(screens);
        modals.answer(QMessageBox::Ok);
        {
            const FileSizeLimit fullDisk(64);
            QVERIFY(!shell.window.runProject(QString(), &edited));
        }
        QVERIFY(shell.started.isEmpty());
        QCOMPARE(modals.seen().size(), 1);
        const QString copy = shell.window.temporaryFolder() + QStringLiteral("/editproject.vpr");
        const QString text = modals.seen().at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("Не удалось записать временную копию проекта ") + copy + '\n'),
                 qPrintable(text));
        QVERIFY2(text.contains(qt_error_string(EFBIG)), qPrintable(text));
    }

    // Requests from a running project: the editor opens the project inspector on the
    // project's file (the project goes on running), the settings request opens "Параметры".
    void requestsOfARunningProject()
    {
        writeProject(QStringLiteral("plant.xml"), QStringLiteral("Plant"));
        writeSettings({{"Autorun", 1}});
        ModalScript modals;
        Shell shell(QStringLiteral("plant.xml"));
        shell.startUp();
        QCOMPARE(shell.started.size(), 1);
        WemProject *running = shell.started.at(0);

        modals.answer(QDialog::Rejected);
        emit running->showApplicationSettings();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).className, QStringLiteral("ApplicationSettingsDialog"));
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Параметры"));

        emit running->runEditor();
        QCOMPARE(modals.seen().size(), 1);
        QPointer<ProjectInspector> inspector = shell.window.inspector();
        QVERIFY(inspector && inspector->isVisible());
        QCOMPARE(inspector->editor()->fileName(), QStringLiteral("plant.xml"));
        QCOMPARE(inspector->project()->objectName(), QStringLiteral("Plant"));
        QVERIFY(inspector->project() != running);
        // Asked again, the same inspector shows.
        inspector->hide();
        emit running->runEditor();
        QCOMPARE(shell.window.inspector(), inspector.data());
        QVERIFY(inspector->isVisible());

        // Closing the main window closes the inspector.
        shell.window.close();
        QVERIFY(!inspector);
    }

    // An accepted "Параметры" writes "wem.ini" of the station, and the open project
    // inspector takes up the options at once; a rejected one leaves them.
    void acceptedOptionsReachWemIniAndTheInspector()
    {
        writeProject(QStringLiteral("plant.xml"), QStringLiteral("Plant"));
        writeSettings({}, QStringLiteral("plant.xml"));
        ModalScript modals;
        Shell shell;
        shell.startUp();
        ProjectInspector *inspector = shell.window.inspector();
        QVERIFY(inspector);
        const int before = inspector->treeView()->font().pointSize();
        auto accept = [&shell](QDialog *d) {
            auto *dialog = qobject_cast<ApplicationSettingsDialog *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->setAutorun(true);
            dialog->objectInspectorPage()->sizeBox(0)->setCurrentText(QStringLiteral("16"));
            dialog->saveOptions();
            return dialog->result();
        };
        modals.answer(accept);
        emit inspector->editAppSettings();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(inspector->treeView()->font().pointSize(), 16);
        QSettings reread(QStringLiteral("wem.ini"), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("MainWindow/Autorun")).toInt(), 1);

        shell.window.settings()->setValue(QStringLiteral("ProjectInspector/TreeFontSize"), before + 1);
        modals.answer(QDialog::Rejected);
        emit inspector->editAppSettings();
        QCOMPARE(inspector->treeView()->font().pointSize(), 16);
    }

    // "[ProjectName]" of the scheme's texts names the project that runs, and "???" again
    // once it has gone.
    void theRunningProjectNamesTheProjectOption()
    {
        writeProject(QStringLiteral("plant.xml"), QStringLiteral("Элеватор 1"));
        writeSettings({{"Autorun", 1}});
        {
            Shell shell(QStringLiteral("plant.xml"));
            QCOMPARE(WemGlobalOptions::value(QStringLiteral("ProjectName")).toString(), QStringLiteral("???"));
            shell.startUp();
            QCOMPARE(shell.started.size(), 1);
            QCOMPARE(VisToolLabel::substitute(QStringLiteral("Проект [ProjectName]")),
                     QStringLiteral("Проект Элеватор 1"));
            delete shell.started.takeFirst();
            QCOMPARE(WemGlobalOptions::value(QStringLiteral("ProjectName")).toString(), QStringLiteral("???"));
        }
        QVERIFY(!WemGlobalOptions::instance());
    }

    // Told to end by the system: a window left open ends as closed, one opened later waits
    // for nobody, and the running project stops and goes. Last here: the quit it asks for
    // stays pending for every later event loop of the program.
    void endWorkEndsTheRunsAndWaitsForNobody()
    {
        writeProject(QStringLiteral("plant.xml"), QStringLiteral("Plant"));
        writeSettings({{"Autorun", 1}});
        Shell shell(QStringLiteral("plant.xml"));
        shell.startUp();
        QCOMPARE(shell.started.size(), 1);
        QPointer<WemProject> running = shell.started.takeFirst();
        QVERIFY(running->controller()->isRunning());

        QDialog open;
        QTimer::singleShot(0, &shell.window, &MainWindow::endWork);
        QCOMPARE(open.exec(), int(QDialog::Rejected));
        QDialog later;
        QCOMPARE(WemModal::exec(&later), int(QDialog::Rejected));
        wemtest::failUnansweredModals();
        QVERIFY(running && !running->controller()->isRunning());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!running);
    }

    // The report designer opened from the project editor keeps its place when the program
    // is told to end, as the stand-alone one does.
    void endWorkKeepsTheEditorsReportDesigner()
    {
        writeSettings({});
        Shell shell;
        shell.startUp();
        ProjectInspector *inspector = shell.window.inspector();
        QVERIFY(inspector);
        QVERIFY(QMetaObject::invokeMethod(inspector, "runReportEditor"));
        QPointer<ReportInspector> designer = inspector->reportDesigner();
        QVERIFY(designer);
        const QRect place(40, 60, 700, 500);
        designer->setGeometry(place);
        shell.window.endWork();
        QSettings reread(QStringLiteral("wem.ini"), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("ReportInspector/Geometry")).toRect(), place);
    }
};

WEM_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
