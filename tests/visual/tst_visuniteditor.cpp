/*
 * Drives the unit panel the way an operator would and checks what it shows, where it opens, when
 * it closes and how it stores notes. UnitScreen builds an equipment tree and a screen tree linked
 * to it; after start() and logIn(), click() emits a picture's activated signal, which makes the
 * panel open for that picture's unit. Probe sub-panels record the device they were bound to and
 * count refreshes, while WemClock moves time by hand. Notes are checked both in the panel and in
 * an ini file in the current directory, which init() clears before each test. A last group of
 * checks runs a whole project with the real sub-panels, and copies a panel.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/cp1251.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemuser.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/eqtrm20x.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/modalscript.h"
#include "tests/support/testvisuals.h"
#include "visual/viseditorsgroup.h"
#include "visual/vismcha.h"
#include "visual/vismchbeditor.h"
#include "visual/vismdta.h"
#include "visual/vismdtaeditor.h"
#include "visual/vissubuniteditor.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QLayout>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTextEdit>

namespace {

// A sub-panel that shows which device it was bound to and counts its refreshes.
class ProbePanel : public VisSubUnitEditor
{
    Q_OBJECT
public:
    // The label starts without a parent widget, so until a layout adopts it the probe alone is
    // responsible for it.
    explicit ProbePanel(QObject *parent = nullptr)
        : VisSubUnitEditor(parent)
        , label(new QLabel)
    {
    }
    // Once the label sits in the panel's column, its parent widget may destroy it first. The
    // QPointer is null by then and the delete does nothing, so the label is never freed twice.
    ~ProbePanel() override { delete label.data(); }

    QPointer<QLabel> label;
    // A weak pointer: a device deleted while the probe lives reads as null, and shownDevices()
    // then reports an empty name instead of touching freed memory.
    QPointer<QObject> device;
    IWemTagHistory *history = nullptr;
    int refreshes = 0;

    void refreshState() override { ++refreshes; }
};

// The unit panel with probes in place of the machine and sensor sub-panels, so that a
// test sees exactly what the panel asked of them.
class ProbeUnitEditor : public VisUnitEditor
{
    Q_OBJECT
public:
    // Only the kinds for machines and sensors are registered here. A regulator, such as T1 of the
    // Dryer unit, gets no probe.
    explicit ProbeUnitEditor(QObject *parent = nullptr)
        : VisUnitEditor(parent)
    {
        setSubPanelKind(probeKind(&EqMCHB::staticMetaObject));
        setSubPanelKind(probeKind(&EqMDTA::staticMetaObject));
    }

    // Use this only for units made of machines and sensors. A sub-panel of another class turns
    // into a null entry in the list, and callers such as shownDevices() dereference the entries.
    QList<ProbePanel *> shownProbes() const
    {
        QList<ProbePanel *> probes;
        for (VisSubUnitEditor *panel : shownSubPanels())
            probes << qobject_cast<ProbePanel *>(panel);
        return probes;
    }

private:
    // Describes how the panel handles sub-panels of one device class: how to make one, which
    // widget to lay out and how to attach a device. The static casts hold because create makes
    // nothing but ProbePanel objects.
    static SubPanelKind probeKind(const QMetaObject *device)
    {
        SubPanelKind kind;
        kind.device = device;
        kind.create = [] { return new ProbePanel; };
        kind.widget = [](VisSubUnitEditor *panel) { return static_cast<ProbePanel *>(panel)->label.data(); };
        kind.bind = [](VisSubUnitEditor *panel, QObject *device, IWemTagHistory *history) {
            auto *probe = static_cast<ProbePanel *>(panel);
            probe->device = device;
            probe->history = history;
            // The label shows the object name of the device, which lets column() read the order of
            // the devices from the layout itself. Devices therefore need their names before the
            // panel is opened.
            probe->label->setText(device->objectName());
        };
        return kind;
    }
};

// A screen with five units on one free page, each shown by one device picture: a unit
// of two machines and a sensor, a sensor unit, a regulator unit (no notes key), a unit
// of three machines, and a unit visual without equipment. The editors group holds the
// probe unit panel, which lies on the page.
struct UnitScreen
{
    // The provider, the store and the controller are members by value, so they are destroyed only
    // after the destructor body has deleted the trees that use them.
    FakeTagProvider provider;
    FakeMessageStore store;
    ProcessController controller;
    // The raw pointers below are owned through the two trees: the constructor hangs each of them
    // under equipment or screens, and deleting those two roots frees the rest.
    EquipmentProject *equipment = new EquipmentProject;
    EquipmentUnit *noria = new EquipmentUnit;
    EquipmentUnit *bunker = new EquipmentUnit;
    EquipmentUnit *dryer = new EquipmentUnit;
    EquipmentUnit *conveyor = new EquipmentUnit;
    VisualProject *screens = new VisualProject;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    // Holds the pictures under the plain unit name, "Noria" and not "NoriaPicture". The map does
    // not own them; they belong to their unit visuals.
    QMap<QString, TestSubUnit *> pictures;
    TestPlainVisual *plain = new TestPlainVisual;
    VisEditorsGroup *group = new VisEditorsGroup;
    ProbeUnitEditor *editor = new ProbeUnitEditor;

    UnitScreen()
    {
        const QDir dir(wemtest::workDir());
        controller.setUp(dir.filePath("unit.project.ini"), dir.filePath("unit.admin.ini"), &store);
        equipment->setObjectName("Equipment");
        equipment->setTagPath("Line");
        equipment->setDataProvider(WemLink(&provider));
        // The order in which devices are added is part of what the tests expect. Noria gets M1,
        // S1, M2, so its sub-panels must follow that order and its last machine, M2, gives the key
        // of the note.
        setUpUnit(noria, "Noria", "Нория 1");
        device(noria, new EqMCHB, "M1");
        device(noria, new EqMDTA, "S1");
        device(noria, new EqMCHB, "M2");
        setUpUnit(bunker, "Bunker", "Бункер 2");
        device(bunker, new EqMDTA, "S2");
        setUpUnit(dryer, "Dryer", "Сушилка");
        device(dryer, new EqTRM20x, "T1");
        setUpUnit(conveyor, "Conveyor", "Транспортёр");
        device(conveyor, new EqMCHB, "M3");
        device(conveyor, new EqMCHB, "M4");
        device(conveyor, new EqMCHB, "M5");

        screens->setObjectName("Screens");
        screens->setDontUseMessDB(true);
        tabs->setObjectName("Tabs");
        page->setObjectName("Page");
        plain->setObjectName("Plain");
        group->setObjectName("Editors");
        editor->setObjectName("UnitPanel");
        editor->setVisOwner(WemLink(page));
        // The chain stops at the first refused add, and the check below then aborts the run, since
        // tests on half a tree would fail for misleading reasons.
        bool placed = screens->addChild(tabs) && tabs->addChild(page) && page->addChild(plain)
            && screens->addChild(group) && group->addChild(editor);
        placed = placed && unitVisual("Noria", noria, QPoint(100, 50)) && unitVisual("Bunker", bunker, QPoint(700, 50))
            && unitVisual("Dryer", dryer, QPoint(200, 300)) && unitVisual("Conveyor", conveyor, QPoint(300, 300))
            && unitVisual("Lost", nullptr, QPoint(400, 300));
        if (!placed)
            qFatal("UnitScreen: the tree does not fit together");
        // The placement tests count on this size: a panel 280 wide at the right edge of a page
        // 1000 wide starts at x 720, and it takes the full height of 600.
        page->widget()->resize(1000, 600);
    }
    // The screens go first because their unit visuals link to the equipment. Objects waiting in
    // deleteLater() are then destroyed at once, while the provider, the store and the controller
    // still exist, and not during the next test.
    ~UnitScreen()
    {
        delete screens;
        delete equipment;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The title is what users read, as in the caption of the settings dialog. The object name does
    // not show up in the note keys: the key for Noria is "Line.MCHB_M2".
    void setUpUnit(EquipmentUnit *unit, const char *name, const QString &title)
    {
        unit->setObjectName(name);
        unit->setTitle(title);
        if (!equipment->addChild(unit))
            qFatal("UnitScreen: the unit does not fit");
    }
    // One short name serves as object name, tag name and tag root, so a test can recognise "M2"
    // both in the column of the panel and at the end of the key "Line.MCHB_M2".
    void device(EquipmentUnit *unit, EqBase *device, const char *name)
    {
        device->setObjectName(name);
        device->setProperty("tagName", QString::fromLatin1(name));
        device->setTagRoot(QString::fromLatin1(name));
        if (!unit->addChild(device))
            qFatal("UnitScreen: the device does not fit");
    }
    // Adds a unit visual with a single picture to the page. A null unit leaves the visual without
    // equipment, which is the case of "Lost". The picture is entered in the map only after both
    // adds have worked, and false is returned otherwise.
    bool unitVisual(const QString &name, EquipmentUnit *unit, QPoint picturePos)
    {
        auto *visual = new WemUnit;
        visual->setObjectName(name);
        if (unit)
            visual->setEquipment(WemLink(unit));
        auto *picture = new TestSubUnit;
        picture->setObjectName(name + "Picture");
        if (!page->addChild(visual) || !visual->addChild(picture))
            return false;
        picture->setPos(picturePos);
        pictures.insert(name, picture);
        return true;
    }

    void start() { group->start(&controller); }
    // By default the user may edit notes and open the unit settings, so a test about a missing
    // right passes its own shorter list.
    void logIn(const QList<int> &rights = {WemUser::NOTES_EDIT, WemUser::CHANNELS})
    {
        screens->user()->setClassic(QStringLiteral("Петров"), 7, rights);
    }
    // Emits the signal directly, without a mouse event. The name must be a key of pictures; for
    // any other name, "Plain" included, value() gives a null pointer.
    void click(const QString &unitName) { emit pictures.value(unitName)->activated(); }
    // The panel does not exist until it is first opened, hence the null check. isHidden() is used
    // because isVisible() also needs the parent widgets to be shown, and the fixture does not show
    // the page.
    bool panelShown() const { return editor->panel() && !editor->panel()->isHidden(); }
    QStringList shownDevices() const
    {
        QStringList names;
        for (ProbePanel *probe : editor->shownProbes())
            names << (probe->device ? probe->device->objectName() : QString());
        return names;
    }
    // The widgets of the panel's column, top to bottom, by what they are.
    QStringList column() const
    {
        // Turns the layout into a list of words that can be compared in one step. Probe labels
        // give their device name, and a nested layout counts as the row of buttons. An item that
        // matches no branch is passed over, so a new kind of widget in the column needs a branch
        // here to be noticed.
        QStringList items;
        QLayout *layout = editor->column()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (auto *label = qobject_cast<QLabel *>(item->widget()))
                items << label->text();
            else if (item->widget() == editor->editButton())
                items << "edit";
            else if (item->widget() == editor->notesEdit())
                items << "notes";
            else if (item->layout())
                items << "buttons";
            else if (item->spacerItem())
                items << "spacer";
        }
        return items;
    }
};

// The path depends on the current directory at the time of the call, so a test that changed the
// directory would look at another file than the one init() cleared.
QString notesPath()
{
    return QDir::current().filePath(QStringLiteral("infonotes.ini"));
}

// The note stored in the file under a key, decoded as the program reads it.
QString noteInFile(const QString &key)
{
    // A key such as "Line.MCHB_M2" becomes the section and "info" the entry in it. Two stored
    // forms are understood: a byte array is read as UTF-8, and plain text goes through the CP1251
    // codec, which has to be set before the first read. A missing entry gives an empty string.
    QSettings file(notesPath(), QSettings::IniFormat);
    file.setIniCodec("CP1251");
    const QVariant value = file.value(key + QStringLiteral("/info"));
    return value.type() == QVariant::ByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
}

// The same button starts the edit and ends it: the first click unlocks the field, the second
// stores the text and locks it again. The open unit must have a note key and the user the right to
// edit notes. A failed check returns only from this helper; the calling test runs on but is still
// marked as failed.
void typeNote(VisUnitEditor *editor, const QString &text)
{
    editor->editButton()->click();
    QVERIFY(!editor->notesEdit()->isReadOnly());
    editor->notesEdit()->setPlainText(text);
    editor->editButton()->click();
    QVERIFY(editor->notesEdit()->isReadOnly());
}

} // namespace

class TestVisUnitEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. Both removals are needed, because
    // failedNoteWriteIsReported() leaves a folder at this path, which QFile::remove() cannot
    // delete; the second call does nothing when there is no folder.
    void init()
    {
        QFile::remove(notesPath());
        QDir(notesPath()).removeRecursively();
    }

    // Checks the bound devices and the real layout separately: the panel could list its sub-panels
    // in the right order and still lay out their widgets in another.
    void opensWithOneSubPanelPerDeviceInDeviceOrder()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        QVERIFY(screen.panelShown());
        QCOMPARE(screen.editor->unit(), screen.noria);
        QCOMPARE(screen.shownDevices(), (QStringList{"M1", "S1", "M2"}));
        QCOMPARE(screen.column(), (QStringList{"M1", "S1", "M2", "buttons", "edit", "notes", "spacer"}));
        // The last machine names the unit's note.
        QCOMPARE(screen.editor->notesKey(), QStringLiteral("Line.MCHB_M2"));
        for (ProbePanel *probe : screen.editor->shownProbes()) {
            QCOMPARE(probe->processController(), &screen.controller);
            QCOMPARE(probe->visualProject(), screen.screens);
        }
        QVERIFY(screen.editor->isRefreshing());
    }

    // Machines take precedence over sensors in the key: Noria has the sensor S1 but uses M2, while
    // Bunker has no machine and falls back to S2. A unit with neither gets an empty key.
    void notesKeyOfEachUnitKind_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("key");
        QTest::newRow("machines and a sensor") << "Noria" << "Line.MCHB_M2";
        QTest::newRow("sensor only") << "Bunker" << "Line.MDTA_S2";
        QTest::newRow("regulator only") << "Dryer" << "";
    }

    void notesKeyOfEachUnitKind()
    {
        QFETCH(QString, unit);
        QFETCH(QString, key);
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click(unit);
        QVERIFY(screen.panelShown());
        QCOMPARE(screen.editor->notesKey(), key);
        // Without a key there is nowhere to store a note, so the edit button has to be disabled.
        QCOMPARE(screen.editor->editButton()->isEnabled(), !key.isEmpty());
    }

    // Counts refreshes against a baseline, since opening the panel may already have refreshed the
    // probes. At 499 ms nothing is added, at 500 ms one refresh, and after another 1000 ms two
    // more, which makes three.
    void refreshesEvery500msWhileShown()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Conveyor");
        screen.click("Noria"); // the third machine panel is now hidden and must rest
        const QList<ProbePanel *> shown = screen.editor->shownProbes();
        QCOMPARE(shown.size(), 3);
        // Conveyor needed three machine panels, and Noria adds one for its sensor while using two
        // of those three again. That makes four in existence and three shown.
        QCOMPARE(screen.editor->subPanelCount(), 4);
        QList<int> before;
        for (ProbePanel *probe : shown)
            before << probe->refreshes;
        WemClock::advance(499);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i)->refreshes, before.at(i));
        WemClock::advance(1);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i)->refreshes, before.at(i) + 1);
        WemClock::advance(1000);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i)->refreshes, before.at(i) + 3);

        // Once closed, the panel must stop its timer. The 2000 ms that follow would otherwise add
        // four refreshes to each probe.
        screen.editor->closeEditor();
        QVERIFY(!screen.editor->isRefreshing());
        WemClock::advance(2000);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i)->refreshes, before.at(i) + 3);
    }

    // Sub-panels are kept by device kind and handed out again. Bunker creates one for a sensor and
    // Conveyor three for machines; Noria then needs two machines and a sensor, so the count has to
    // stay at four.
    void subPanelsAreReusedAcrossUnits()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Bunker");
        const QList<ProbePanel *> sensorPanels = screen.editor->shownProbes();
        screen.click("Conveyor");
        QCOMPARE(screen.shownDevices(), (QStringList{"M3", "M4", "M5"}));
        const QList<ProbePanel *> machinePanels = screen.editor->shownProbes();
        QCOMPARE(screen.editor->subPanelCount(), 4);
        screen.click("Noria");
        // The first two machine panels and the sensor panel serve again; the third rests.
        QCOMPARE(screen.editor->subPanelCount(), 4);
        // Comparing pointers proves that the old panels are used again. Bound devices alone would
        // look the same if new panels had been created.
        QCOMPARE(screen.editor->shownProbes(),
                 (QList<ProbePanel *>{machinePanels.at(0), sensorPanels.at(0), machinePanels.at(1)}));
        QVERIFY(machinePanels.at(2)->label->isHidden());
        QCOMPARE(screen.shownDevices(), (QStringList{"M1", "S1", "M2"}));
        QCOMPARE(screen.column(), (QStringList{"M1", "S1", "M2", "buttons", "edit", "notes", "spacer"}));
    }

    // The names are object names in the screen tree. "Noria" is the unit visual itself, while the
    // picture that opened the panel is called "NoriaPicture".
    void clicksThatClose_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("unit visual without equipment") << "LostPicture";
        QTest::newRow("plain element elsewhere") << "Plain";
        QTest::newRow("the unit's own anchor") << "Noria";
    }

    void clicksThatClose()
    {
        QFETCH(QString, clicked);
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        QVERIFY(screen.panelShown());
        // The search covers only the tree below screens, so "Noria" finds the unit visual and not
        // the equipment unit of the same name, which lives in the other tree.
        auto *visual = screen.screens->findChild<VisBase *>(clicked);
        QVERIFY(visual);
        emit visual->activated();
        QVERIFY(!screen.panelShown());
        QVERIFY(!screen.editor->isRefreshing());
    }

    // Covers two cases. Before the first login a click must not even create the panel; after the
    // user is cleared, a click on another unit must neither close the open panel nor switch it
    // away from Noria.
    void nobodyLoggedInClicksDoNothing()
    {
        UnitScreen screen;
        screen.start();
        screen.click("Noria");
        QVERIFY(!screen.editor->panel());

        screen.logIn();
        screen.click("Noria");
        screen.screens->user()->clear();
        screen.click("Bunker");
        QVERIFY(screen.panelShown());
        QCOMPARE(screen.editor->unit(), screen.noria);
    }

    // Goes through logout() of the project, which closes the panel, unlike clearing the user
    // directly as in nobodyLoggedInClicksDoNothing().
    void logoutClosesTheOpenPanel()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        QVERIFY(screen.panelShown());
        screen.screens->logout();
        QVERIFY(!screen.panelShown());
        QVERIFY(!screen.editor->isRefreshing());
        // The next user sees nothing of it until a click of their own.
        screen.click("Noria");
        QVERIFY(!screen.panelShown());
    }

    // The panel opens on the side away from the clicked picture. With the picture at x 700 it
    // starts at 0; with pictures at 100 and 200 it starts at 1000 - 280 = 720.
    void placementOnTheOwner_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("expectedX");
        QTest::newRow("click on the right half") << "Bunker" << 0;    // picture at x 700
        QTest::newRow("click on the left") << "Noria" << 720;         // picture at x 100
        QTest::newRow("just left of the border") << "Dryer" << 720;   // x 200
    }

    // Also checks that the panel is a child of the page's widget, because the expected geometry is
    // given in the coordinates of the page.
    void placementOnTheOwner()
    {
        QFETCH(QString, unit);
        QFETCH(int, expectedX);
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click(unit);
        QFrame *panel = screen.editor->panel();
        QCOMPARE(panel->parentWidget(), screen.page->widget());
        QCOMPARE(panel->geometry(), QRect(expectedX, 0, 280, 600));
    }

    void panelWithoutOwnerIsAWindowOfItsOwn()
    {
        UnitScreen screen;
        // The constructor has already set the page as owner, so the link is emptied here, before
        // the start and the first click that creates the panel.
        screen.editor->setVisOwner(WemLink());
        screen.start();
        screen.logIn();
        screen.click("Noria");
        QVERIFY(screen.editor->panel()->isWindow());
        QVERIFY(screen.editor->panel()->isVisible());
    }

    // The file is read before workStop(), which proves that the note is written on saving and not
    // at shutdown. The inner block destroys the first screen, so the second one can only have the
    // text from the file. Bunker then has to come up empty and not with the note of Noria.
    void savedNoteReachesTheFileAtOnceAndSurvivesARestart()
    {
        {
            UnitScreen screen;
            screen.start();
            screen.logIn();
            screen.click("Noria");
            typeNote(screen.editor, QStringLiteral("Подшипник греется"));
            QCOMPARE(screen.editor->note("Line.MCHB_M2"), QStringLiteral("Подшипник греется"));
            QCOMPARE(noteInFile("Line.MCHB_M2"), QStringLiteral("Подшипник греется"));
            screen.group->workStop();
        }
        UnitScreen next;
        next.start();
        next.logIn();
        next.click("Noria");
        QCOMPARE(next.editor->notesEdit()->toPlainText(), QStringLiteral("Подшипник греется"));
        next.click("Bunker");
        QCOMPARE(next.editor->notesEdit()->toPlainText(), QString());
    }

    void savingKeepsTheOtherUnitsNotes()
    {
        {
            // The block ends before the screen is created because QSettings writes its pending
            // changes when it is destroyed; the panel would otherwise meet a file without this
            // entry.
            QSettings file(notesPath(), QSettings::IniFormat);
            file.setIniCodec("CP1251");
            file.setValue("Other.MCHB_X/info", QByteArray("old note"));
        }
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Bunker");
        typeNote(screen.editor, QStringLiteral("Датчик залип"));
        QCOMPARE(noteInFile("Line.MDTA_S2"), QStringLiteral("Датчик залип"));
        QCOMPARE(noteInFile("Other.MCHB_X"), QStringLiteral("old note"));
    }

    // The two panels save different notes in turn. Each must then know the other's note, and the
    // final stop must not write an outdated copy over either of them.
    void panelsOfOneProjectShareTheNotes()
    {
        // A second unit panel on the same controller, as an additional screen's copy is:
        // a note saved on one screen must not erase the other's.
        UnitScreen screen;
        auto *second = new ProbeUnitEditor;
        second->setObjectName("UnitPanel2");
        second->setVisOwner(WemLink(screen.page));
        QVERIFY(screen.group->addChild(second));
        screen.start();
        // The group hands each picture to its first panel; this one takes a picture too.
        QVERIFY(second->bindVisual(screen.pictures.value("Bunker")));
        screen.logIn();
        screen.click("Noria");
        typeNote(screen.editor, QStringLiteral("Нория: лента"));
        // This picture is now bound to both panels, so the click opens the second one too, and the
        // next note can be typed there.
        screen.click("Bunker");
        typeNote(second, QStringLiteral("Бункер: датчик"));
        QCOMPARE(noteInFile("Line.MCHB_M2"), QStringLiteral("Нория: лента"));
        QCOMPARE(noteInFile("Line.MDTA_S2"), QStringLiteral("Бункер: датчик"));
        QCOMPARE(screen.editor->note("Line.MDTA_S2"), QStringLiteral("Бункер: датчик"));
        QCOMPARE(second->note("Line.MCHB_M2"), QStringLiteral("Нория: лента"));
        screen.group->workStop();
        QCOMPARE(noteInFile("Line.MCHB_M2"), QStringLiteral("Нория: лента"));
    }

    // The rows cover text that fits CP1251, characters that have no place in it, and a line break
    // together with signs that have a meaning in ini syntax, namely the semicolon, the equals sign
    // and the brackets.
    void textsOutsideTheFileCodePageSurvive_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("cyrillic") << QStringLiteral("Смазать цепь");
        QTest::newRow("outside cp1251") << QStringLiteral("Ремонт ✓ 中 ½ Ω");
        QTest::newRow("several lines") << QStringLiteral("строка 1\nстрока 2; = [x]");
    }

    // The text is compared only after a second screen has loaded it, so both writing and reading
    // have to preserve it.
    void textsOutsideTheFileCodePageSurvive()
    {
        QFETCH(QString, note);
        {
            UnitScreen screen;
            screen.start();
            screen.logIn();
            screen.click("Noria");
            typeNote(screen.editor, note);
            screen.group->workStop();
        }
        UnitScreen next;
        next.start();
        next.logIn();
        next.click("Noria");
        QCOMPARE(next.editor->notesEdit()->toPlainText(), note);
    }

    // The entry is written by hand as bare CP1251 bytes, without the @ByteArray wrapper of a
    // stored byte array. The reader has to tell the two forms apart, or the Cyrillic letters would
    // come out garbled.
    void olderPlainTextNotesAreReadAsCp1251()
    {
        QFile file(notesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Line.MDTA_S2]\r\ninfo=" + toCp1251(QStringLiteral("Старая заметка")) + "\r\n");
        file.close();
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Bunker");
        QCOMPARE(screen.editor->notesEdit()->toPlainText(), QStringLiteral("Старая заметка"));
    }

    // The comment line in the file acts as a detector: QSettings does not keep comments when it
    // rewrites an ini file, so a needless save would change the bytes even if the note stayed the
    // same.
    void stopLeavesAnUnchangedFileAlone()
    {
        const QByteArray content = "[Line.MDTA_S2]\r\ninfo=@ByteArray(abc)\r\n; a comment the program did not write\r\n";
        QFile file(notesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Bunker");
        screen.group->workStop();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // Saving an empty text counts as no change: memory and file keep the earlier note, and the
    // field shows it again. A note can therefore be replaced this way but not erased.
    void emptiedNoteKeepsTheStoredOne()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        typeNote(screen.editor, QStringLiteral("Проверить ленту"));
        typeNote(screen.editor, QString());
        QCOMPARE(screen.editor->note("Line.MCHB_M2"), QStringLiteral("Проверить ленту"));
        QCOMPARE(screen.editor->notesEdit()->toPlainText(), QStringLiteral("Проверить ленту"));
        QCOMPARE(noteInFile("Line.MCHB_M2"), QStringLiteral("Проверить ленту"));
    }

    // Opens a unit with a note first, so that a text or key left over from Noria would show up in
    // the Dryer panel, which has no key of its own.
    void unitWithoutKeyNeverTakesAnotherUnitsNote()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        typeNote(screen.editor, QStringLiteral("Нория: заметка"));
        screen.click("Dryer");
        QCOMPARE(screen.editor->notesEdit()->toPlainText(), QString());
        QVERIFY(!screen.editor->editButton()->isEnabled());
        // Even a call that gets past the disabled button leaves the field locked.
        QMetaObject::invokeMethod(screen.editor, "editInfo");
        QVERIFY(screen.editor->notesEdit()->isReadOnly());
        QCOMPARE(screen.editor->note("Line.MCHB_M2"), QStringLiteral("Нория: заметка"));
        QCOMPARE(noteInFile("Line.MCHB_M2"), QStringLiteral("Нория: заметка"));
    }

    // The unsaved text must not reach either unit. Opening Bunker leaves the edit mode, so the
    // next click starts a new edit and the one after it ends that edit with an empty field, which
    // stores nothing.
    void unfinishedEditIsDroppedWhenAnotherUnitOpens()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        screen.editor->editButton()->click();
        screen.editor->notesEdit()->setPlainText(QStringLiteral("не сохранено"));
        screen.click("Bunker");
        QVERIFY(screen.editor->notesEdit()->isReadOnly());
        screen.editor->editButton()->click(); // enters editing again, stores nothing
        screen.editor->editButton()->click();
        QVERIFY(screen.editor->note("Line.MCHB_M2").isEmpty());
        QVERIFY(screen.editor->note("Line.MDTA_S2").isEmpty());
    }

    // The user here may open the settings but not edit notes, so the click has to end in one
    // message and a field that is still locked.
    void editingANoteNeedsTheRight()
    {
        UnitScreen screen;
        screen.start();
        screen.logIn({WemUser::CHANNELS});
        screen.click("Noria");
        ModalScript modals;
        // The answer has to be prepared before the click: a modal dialog runs its own event loop,
        // and the test gets control back only after the dialog has closed.
        modals.answer(1);
        screen.editor->editButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QStringLiteral("Недостаточно прав на выполнение операции!"));
        QVERIFY(screen.editor->notesEdit()->isReadOnly());
    }

    // With a folder at the path of the file the write cannot succeed. The user must see one
    // message, while typeNote() still expects the field to be locked again and the panel keeps the
    // text in memory.
    void failedNoteWriteIsReported()
    {
        QVERIFY(QDir().mkpath(notesPath())); // a folder where the file should be
        UnitScreen screen;
        screen.start();
        screen.logIn();
        screen.click("Noria");
        ModalScript modals;
        modals.answer(1);
        typeNote(screen.editor, QStringLiteral("Не запишется"));
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().first().text.contains(QStringLiteral("Не удалось сохранить заметку")));
        // Kept for a later write.
        QCOMPARE(screen.editor->note("Line.MCHB_M2"), QStringLiteral("Не запишется"));
    }

    // In both cases exactly one dialog appears, and its class shows which way the check went: the
    // settings dialog with the CHANNELS right, a plain message without it.
    void unitSettingsAfterTheRightsCheck_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QString>("seenClass");
        QTest::newRow("granted") << QList<int>{WemUser::CHANNELS} << "VisUnitSettingsDlg";
        QTest::newRow("refused") << QList<int>{WemUser::NOTES_EDIT} << "VisMessageDialog";
    }

    void unitSettingsAfterTheRightsCheck()
    {
        QFETCH(QList<int>, rights);
        QFETCH(QString, seenClass);
        UnitScreen screen;
        screen.start();
        screen.logIn(rights);
        screen.click("Noria");
        ModalScript modals;
        modals.answer(0);
        screen.editor->settingsButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, seenClass);
        // The title is checked only for the settings dialog, where it has to carry the title of
        // the unit and not its object name.
        if (seenClass == QLatin1String("VisUnitSettingsDlg"))
            QCOMPARE(modals.seen().first().title, QStringLiteral("Свойства оборудования: Нория 1"));
    }

    // The whole road with the program's own classes: a project loaded by class name,
    // started on the fake provider; the operator clicks a machine picture.
    void operatorOpensTheUnitPanelOfTheProject()
    {
        // The classes have to be registered before createComponent() can make the group and the
        // panel by name further down.
        registerComponentClasses();
        FakeTagProvider provider;
        // The provider is declared before the project and is not part of its tree; it has to
        // outlive the project, whose equipment reads tags from it.
        QPointer<WemProject> root = new WemProject;
        root->setFileName(QDir(wemtest::workDir()).filePath(QStringLiteral("panel.xml")));
        auto *store = new FakeMessageStore;
        auto *equipment = new EquipmentProject;
        auto *unit = new EquipmentUnit;
        auto *m1 = new EqMCHB;
        auto *s1 = new EqMDTA;
        auto *m2 = new EqMCHB;
        auto *screens = new VisualProject;
        auto *tabs = new VisTabs;
        auto *page = new VisTabPage;
        auto *unitVisual = new WemUnit;
        auto *picture = new VisMCHA;
        auto *probe = new VisMdta;
        auto *elsewhere = new TestPlainVisual;
        Component *group = createComponent("VisEditorsGroup");
        auto *editor = qobject_cast<VisUnitEditor *>(createComponent("VisUnitEditor"));
        QVERIFY(group && editor);

        equipment->setTagPath("Line");
        equipment->setDataProvider(WemLink(&provider));
        unit->setTitle(QStringLiteral("Нория 1"));
        const QList<QPair<EqBase *, QString>> devices{{m1, "M1"}, {s1, "S1"}, {m2, "M2"}};
        // The names are set before the devices join the tree. Together with the tag path "Line"
        // they lead to the tags added below, such as "Line.MCHB_M1_Sost".
        for (const auto &device : devices) {
            device.first->setObjectName(device.second);
            device.first->setProperty("tagName", device.second);
        }
        provider.addTag("Line.MCHB_M1_Sost", IWemCurrentTag::TagInt, 0);
        provider.addTag("Line.MCHB_M2_Sost", IWemCurrentTag::TagInt, 0);
        screens->setDontUseMessDB(true);
        unitVisual->setEquipment(WemLink(unit));
        picture->setEquipment(WemLink(m1));
        probe->setEquipment(WemLink(s1));
        editor->setVisOwner(WemLink(page));
        root->setMessageStore(WemLink(store));
        // The adds run from the top of the tree down, and the first refusal ends the chain, so a
        // single check afterwards covers the whole structure.
        const bool placed = root->addChild(store) && root->addChild(equipment) && equipment->addChild(unit)
            && unit->addChild(m1) && unit->addChild(s1) && unit->addChild(m2) && root->addChild(screens)
            && screens->addChild(tabs) && tabs->addChild(page) && page->addChild(unitVisual)
            && unitVisual->addChild(picture) && unitVisual->addChild(probe) && page->addChild(elsewhere)
            && screens->addChild(group) && group->addChild(editor);
        QVERIFY(placed);
        picture->setPos(QPoint(60, 80));
        screens->setProperty("size", QSize(900, 500));

        root->start(nullptr);
        // The user has an empty list of rights: opening the panel takes a login but no particular
        // right.
        screens->user()->setClassic(QStringLiteral("Оператор"), 7, {});
        // A real mouse click on the picture's widget, so the way from the mouse event to the
        // activated signal is tested as well, which UnitScreen::click() skips.
        QTest::mouseClick(picture->widget(), Qt::LeftButton);

        QFrame *panel = editor->panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(editor->unit(), unit);
        const QList<VisSubUnitEditor *> shown = editor->shownSubPanels();
        QCOMPARE(shown.size(), 3);
        // The casts make sure that the real sub-panel classes were created in the order of the
        // devices: machine, sensor, machine.
        auto *first = qobject_cast<VisMchbEditor *>(shown.at(0));
        auto *second = qobject_cast<VisMdtaEditor *>(shown.at(1));
        auto *third = qobject_cast<VisMchbEditor *>(shown.at(2));
        QVERIFY(first && second && third);
        QCOMPARE(first->equipment(), m1);
        QCOMPARE(second->equipment(), s1);
        QCOMPARE(third->equipment(), m2);
        // On the page, away from the clicked picture; three sub-panels are taller than the
        // page, and the panel widens by its scroll bar.
        const int width = page->widget()->width();
        QCOMPARE(panel->width(), 280 + editor->scrollArea()->verticalScrollBar()->sizeHint().width());
        QCOMPARE(panel->geometry(), QRect(width - panel->width(), 0, panel->width(), page->widget()->height()));

        // Only the tag of M1 changes, from 0 to 1, so the first sub-panel has to show the running
        // state while the third, bound to M2, still shows the stopped one. That rules out a mix-up
        // between the two machines.
        provider.setValue("Line.MCHB_M1_Sost", 1);
        WemClock::advance(1000); // the plant reads its tags
        QCOMPARE(first->stateLabel()->text(), QStringLiteral("Работает"));
        QCOMPARE(third->stateLabel()->text(), QStringLiteral("Остановлено"));

        emit elsewhere->activated();
        QVERIFY(!panel->isVisible());
        QVERIFY(!editor->isRefreshing());

        // The project is stopped before it is deleted, and pending deleteLater() calls are carried
        // out while the local provider still exists.
        root->workStop();
        delete root;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The copy must point to the same page and the same store as the original. The target is a
    // plain VisUnitEditor, so the check does not depend on the probe class.
    void copyTakesBothLinks()
    {
        UnitScreen screen;
        screen.editor->setDbLink(WemLink(&screen.store));
        VisUnitEditor copy;
        screen.editor->copyContentTo(&copy);
        QCOMPARE(copy.visOwner().object(), screen.page);
        QCOMPARE(copy.dbLink().object(), &screen.store);
    }
};

// The moc output below covers the probe classes as well as the test class, since they too carry
// Q_OBJECT and are defined in this source file.
WEM_TEST_MAIN(TestVisUnitEditor)
#include "tst_visuniteditor.moc"
