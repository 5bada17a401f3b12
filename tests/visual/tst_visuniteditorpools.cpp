// The unit panel with the valve and drive sub-panels: one per device in the unit's
// device order, the refresh pool by pool, the notes key a gate valve gives, and a panel
// with every kind that fits the screen beside the scheme.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemuser.h"
#include "equipment/eqda301.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/eqtrm20x.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "equipment/eqzdva.h"
#include "equipment/eqzdvt.h"
#include "equipment/visfreqeditor.h"
#include "equipment/viszdvaeditor.h"
#include "equipment/viszdvteditor.h"
#include "tests/support/captioncheck.h"
#include "tests/support/captionsfit.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testvisuals.h"
#include "visual/viseditorsgroup.h"
#include "visual/vismchbeditor.h"
#include "visual/vismdtaeditor.h"
#include "visual/vissubuniteditor.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QFile>
#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Logs the refreshes of the probes, in order, by the kind of device they serve.
QStringList refreshLog;

class ProbePanel : public VisSubUnitEditor
{
public:
    explicit ProbePanel(const QString &kind)
        : kind(kind)
        , label(new QLabel)
    {
    }
    ~ProbePanel() override { delete label.data(); }
    QString kind;
    QPointer<QLabel> label;
    QPointer<QObject> device;
    void refreshState() override { refreshLog << kind + ":" + (device ? device->objectName() : QString()); }
};

// The unit panel with probes in place of every kind of sub-panel.
class ProbeUnitEditor : public VisUnitEditor
{
public:
    ProbeUnitEditor()
    {
        const QList<const QMetaObject *> kinds{&EqMCHB::staticMetaObject,    &EqMDTA::staticMetaObject,
                                               &EqZDVA::staticMetaObject,    &EqZDVT::staticMetaObject,
                                               &EqFreqDlt::staticMetaObject, &EqTRM20x::staticMetaObject,
                                               &EqDA301::staticMetaObject};
        for (const QMetaObject *device : kinds) {
            SubPanelKind kind;
            kind.device = device;
            const QString name = QString::fromLatin1(device->className());
            kind.create = [name] { return new ProbePanel(name); };
            kind.widget = [](VisSubUnitEditor *panel) { return static_cast<ProbePanel *>(panel)->label.data(); };
            kind.bind = [](VisSubUnitEditor *panel, QObject *device, IWemTagHistory *) {
                static_cast<ProbePanel *>(panel)->device = device;
            };
            setSubPanelKind(kind);
        }
    }
};

// A screen whose page (1280 x 1024, the smallest screen of an operator place) holds one
// unit visual with one picture, a unit "Узел" whose devices the test adds, and the
// editors group with the panel given.
struct PoolScreen
{
    FakeTagProvider provider;
    FakeMessageStore store;
    ProcessController controller;
    EquipmentProject *equipment = new EquipmentProject;
    EquipmentUnit *unit = new EquipmentUnit;
    VisualProject *screens = new VisualProject;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    WemUnit *unitVisual = new WemUnit;
    TestSubUnit *picture = new TestSubUnit;
    VisEditorsGroup *group = new VisEditorsGroup;
    VisUnitEditor *editor;

    // Without a page to dock to the panel is a window of its own, as the demo opens it.
    explicit PoolScreen(VisUnitEditor *panel = new VisUnitEditor, bool docked = true)
        : editor(panel)
    {
        const QDir dir(wemtest::workDir());
        controller.setUp(dir.filePath("pools.project.ini"), dir.filePath("pools.admin.ini"), &store);
        equipment->setTagPath("Line");
        equipment->setDataProvider(WemLink(&provider));
        unit->setTitle(QStringLiteral("Узел"));
        unitVisual->setEquipment(WemLink(unit));
        if (docked)
            editor->setVisOwner(WemLink(page));
        const bool placed = equipment->addChild(unit) && screens->addChild(tabs) && tabs->addChild(page)
            && page->addChild(unitVisual) && unitVisual->addChild(picture) && screens->addChild(group)
            && group->addChild(editor);
        if (!placed)
            qFatal("PoolScreen: the tree does not fit together");
        picture->setPos(QPoint(100, 100));
        page->widget()->resize(1280, 1024);
    }
    ~PoolScreen()
    {
        delete screens;
        delete equipment;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template<class Device>
    Device *add(const QString &name, const QString &root = QString())
    {
        auto *device = new Device;
        device->setObjectName(name);
        device->setProperty("tagName", name);
        device->setProperty("title", name);
        if (!root.isEmpty())
            device->setTagRoot(root);
        if (!unit->addChild(device))
            qFatal("PoolScreen: the device does not fit");
        return device;
    }
    void open()
    {
        equipment->start(&controller);
        group->start(&controller);
        screens->user()->setClassic(QStringLiteral("Петров"), 7, {});
        emit picture->activated();
    }
};

} // namespace

class TestVisUnitEditorPools : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        WemClock::useTestClock();
        QFile::remove(QStringLiteral("infonotes.ini"));
        refreshLog.clear();
    }

    void valveAndDriveSubPanelsInDeviceOrder()
    {
        PoolScreen screen;
        auto *diverter = screen.add<EqZDVT>("V1");
        auto *machine = screen.add<EqMCHB>("M1");
        auto *gate1 = screen.add<EqZDVA>("Z1");
        auto *drive = screen.add<EqFreqDlt>("D1");
        auto *gate2 = screen.add<EqZDVA>("Z2");
        screen.open();
        const QList<VisSubUnitEditor *> shown = screen.editor->shownSubPanels();
        QCOMPARE(shown.size(), 5);
        auto *p0 = qobject_cast<VisZdvtEditor *>(shown.at(0));
        auto *p1 = qobject_cast<VisMchbEditor *>(shown.at(1));
        auto *p2 = qobject_cast<VisZdvaEditor *>(shown.at(2));
        auto *p3 = qobject_cast<VisFreqEditor *>(shown.at(3));
        auto *p4 = qobject_cast<VisZdvaEditor *>(shown.at(4));
        QVERIFY(p0 && p1 && p2 && p3 && p4);
        QCOMPARE(p0->equipment(), diverter);
        QCOMPARE(p1->equipment(), machine);
        QCOMPARE(p2->equipment(), gate1);
        QCOMPARE(p3->equipment(), drive);
        QCOMPARE(p4->equipment(), gate2);
        for (VisSubUnitEditor *panel : shown) {
            QCOMPARE(panel->processController(), &screen.controller);
            QCOMPARE(panel->visualProject(), screen.screens);
        }
        // Widgets of the panel's column, top to bottom, in the same order.
        QLayout *column = screen.editor->column()->layout();
        QCOMPARE(column->itemAt(0)->widget(), p0->widget());
        QCOMPARE(column->itemAt(2)->widget(), p2->widget());
        QCOMPARE(column->itemAt(3)->widget(), p3->widget());
        QVERIFY(!p3->widget()->isHidden());
    }

    void refreshGoesPoolByPool()
    {
        PoolScreen screen(new ProbeUnitEditor);
        screen.add<EqDA301>("W1");
        screen.add<EqFreqDlt>("D1");
        screen.add<EqZDVT>("V1");
        screen.add<EqZDVA>("Z1");
        screen.add<EqTRM20x>("T1");
        screen.add<EqMDTA>("S1");
        screen.add<EqMCHB>("M1");
        screen.add<EqZDVA>("Z2");
        screen.open();
        refreshLog.clear();
        WemClock::advance(500);
        QCOMPARE(refreshLog, (QStringList{"EqMCHB:M1", "EqMDTA:S1", "EqZDVA:Z1", "EqZDVA:Z2", "EqZDVT:V1",
                                         "EqFreqDlt:D1", "EqTRM20x:T1", "EqDA301:W1"}));
    }

    void notesKeyOfAUnitWithGateValves_data()
    {
        QTest::addColumn<QStringList>("devices"); // kind:name, in unit order
        QTest::addColumn<QString>("key");
        QTest::newRow("gate valves only: the first") << QStringList{"ZDVA:Z1", "ZDVA:Z2"} << "Line.ZDVA_Z1";
        QTest::newRow("a sensor before the valve") << QStringList{"MDTA:S1", "ZDVA:Z1"} << "Line.MDTA_S1";
        QTest::newRow("the valve before the sensor") << QStringList{"ZDVA:Z1", "MDTA:S1"} << "Line.ZDVA_Z1";
        QTest::newRow("a machine wins") << QStringList{"ZDVA:Z1", "MCHB:M1"} << "Line.MCHB_M1";
        QTest::newRow("diverters and drives give none") << QStringList{"ZDVT:V1", "FREQ:D1"} << "";
    }
    void notesKeyOfAUnitWithGateValves()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, key);
        PoolScreen screen;
        for (const QString &device : devices) {
            const QString kind = device.section(':', 0, 0);
            const QString name = device.section(':', 1, 1);
            // The key is the path, the kind and the device's tag root.
            if (kind == "ZDVA")
                screen.add<EqZDVA>(name, name);
            else if (kind == "MDTA")
                screen.add<EqMDTA>(name, name);
            else if (kind == "MCHB")
                screen.add<EqMCHB>(name, name);
            else if (kind == "ZDVT")
                screen.add<EqZDVT>(name, name);
            else
                screen.add<EqFreqDlt>(name, name);
        }
        screen.open();
        QCOMPARE(screen.editor->notesKey(), key);
        QCOMPARE(screen.editor->editButton()->isEnabled(), !key.isEmpty());
    }

    void aPanelWithEveryValveAndTheDriveFitsBesideTheScheme()
    {
        PoolScreen screen;
        screen.add<EqZDVA>("Z1");
        auto *diverter = screen.add<EqZDVT>("V1");
        diverter->setDirectionNames({"Силос 1", "Силос 2", "Нория"});
        screen.add<EqFreqDlt>("D1");
        screen.open();
        // Shown as on the operator's screen, so that every caption is laid out.
        screen.screens->projectWidget()->show();
        screen.page->widget()->resize(1280, 1024);
        emit screen.picture->activated();
        QFrame *panel = screen.editor->panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->geometry(), QRect(1280 - 280, 0, 280, 1024));
        const QSize column = screen.editor->column()->minimumSizeHint();
        QVERIFY2(column.width() <= 280, qPrintable(QString::number(column.width())));
        QVERIFY2(column.height() <= 1024, qPrintable(QString::number(column.height())));
        QVERIFY(!screen.editor->scrollArea()->verticalScrollBar()->isVisible());
        QCOMPARE(cutCaptions(panel, 280).join("; "), QString());
    }

    // A unit of every kind of device is taller than the smallest screen, 1024 x 768: its
    // column scrolls, down to the unit's "Параметры" and its notes, and the panel widens
    // by the scroll bar so that no sub-panel is squeezed.
    void aPanelTallerThanTheScreenScrolls()
    {
        PoolScreen screen;
        screen.add<EqMCHB>("M1");
        screen.add<EqMDTA>("S1");
        auto *diverter = screen.add<EqZDVT>("V1");
        diverter->setDirectionNames({"Силос 1", "Силос 2", "Нория"});
        screen.add<EqZDVA>("Z1");
        screen.add<EqFreqDlt>("D1");
        screen.add<EqMCHB>("M2");
        screen.open();
        screen.screens->projectWidget()->show();
        screen.page->widget()->resize(1024, 768);
        emit screen.picture->activated();
        QFrame *panel = screen.editor->panel();
        QScrollArea *scroll = screen.editor->scrollArea();
        QWidget *column = screen.editor->column();
        QVERIFY(panel && panel->isVisible());
        wemtest::settleLayout(panel);
        QCOMPARE(panel->height(), 768);
        QVERIFY2(column->minimumSizeHint().height() > 768, "the unit is too short to need a scroll bar");
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(panel->geometry(), QRect(1024 - panel->width(), 0, panel->width(), 768));
        QCOMPARE(scroll->viewport()->width(), 280 - 2 * panel->frameWidth());
        // Not squeezed: every widget of the column has the height its layout asks for.
        QVERIFY(column->height() >= column->minimumSizeHint().height());
        QLayout *rows = column->layout();
        for (int i = 0; i < rows->count(); ++i) {
            if (QWidget *w = rows->itemAt(i)->widget())
                QVERIFY2(w->height() >= qMin(w->minimumSizeHint().height(), w->maximumHeight()),
                         qPrintable(QString::number(i)));
        }
        // The last of the column comes into view at the end of the bar.
        bar->setValue(bar->maximum());
        for (QWidget *w : {static_cast<QWidget *>(screen.editor->settingsButton()),
                           static_cast<QWidget *>(screen.editor->notesEdit())}) {
            const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            QVERIFY2(scroll->viewport()->rect().contains(inView), qPrintable(w->metaObject()->className()));
        }
    }

    // The panel as the demo opens it, a window of its own: named after its unit, on the
    // screen, and its column as wide as the sub-panels are laid out for, beside the scroll
    // bar when the unit is taller than the screen: every caption of the right column whole.
    void aPanelOfItsOwnIsNamedAndWholeOnTheScreen_data()
    {
        QTest::addColumn<bool>("tall");
        QTest::newRow("a short unit") << false;
        QTest::newRow("a unit taller than the screen") << true;
    }
    void aPanelOfItsOwnIsNamedAndWholeOnTheScreen()
    {
        QFETCH(bool, tall);
        PoolScreen screen(new VisUnitEditor, false);
        if (tall) {
            screen.add<EqMCHB>("M1");
            screen.add<EqMDTA>("S1");
            auto *diverter = screen.add<EqZDVT>("V1");
            diverter->setDirectionNames({"Силос 1", "Силос 2", "Нория"});
        }
        screen.add<EqZDVA>("Z1");
        if (tall) {
            screen.add<EqFreqDlt>("D1");
            screen.add<EqMCHB>("M2");
        }
        screen.open();
        screen.screens->projectWidget()->show();
        emit screen.picture->activated();
        QFrame *panel = screen.editor->panel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(panel->isWindow());
        wemtest::settleLayout(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Узел"));
        const QRect area = panel->screen()->availableGeometry();
        QVERIFY2(area.contains(panel->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(panel->x()).arg(panel->y()).arg(panel->width()).arg(panel->height())));
        QWidget *column = screen.editor->column();
        QScrollBar *bar = screen.editor->scrollArea()->verticalScrollBar();
        QCOMPARE(bar->isVisible(), tall);
        QVERIFY2(column->width() >= column->minimumSizeHint().width() && column->width() >= VisUnitEditor::PanelWidth - 2 * panel->frameWidth(),
                 qPrintable(QString::number(column->width())));
        // Across: every caption whole in its widget, and every widget within the view, the
        // scroll bar beside it; down the column scrolls.
        QWidget *view = screen.editor->scrollArea()->viewport();
        QStringList cut;
        const auto check = [&](QWidget *widget, const QString &text, int spare) {
            if (!widget->isVisible())
                return;
            const QRect inView(widget->mapTo(view, QPoint(0, 0)), widget->size());
            if (inView.left() < 0 || inView.right() >= view->width()
                || QFontMetrics(widget->font()).horizontalAdvance(text) > widget->contentsRect().width() - spare)
                cut << QStringLiteral("%1 at %2 of %3").arg(text).arg(inView.right()).arg(view->width());
        };
        for (QLabel *label : column->findChildren<QLabel *>())
            check(label, label->wordWrap() ? QString() : label->text(), 0);
        for (QAbstractButton *button : column->findChildren<QAbstractButton *>())
            check(button, button->text(), 6);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Shown again for another unit, it is named after that one.
        screen.unit->setTitle(QStringLiteral("Нория 2"));
        emit screen.picture->activated();
        QCOMPARE(panel->windowTitle(), QStringLiteral("Нория 2"));
    }
};

WEM_TEST_MAIN(TestVisUnitEditorPools)
#include "tst_visuniteditorpools.moc"
