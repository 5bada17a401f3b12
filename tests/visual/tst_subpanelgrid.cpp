// The unit panel stands in a column beside the scheme. Each kind of device sub-panel, and a
// panel holding one of every kind, fits that column on a 1280 x 1024 screen with every
// caption whole.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemuser.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/captioncheck.h"
#include "tests/support/testvisuals.h"
#include "visual/viseditorsgroup.h"
#include "visual/vissubuniteditor.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QFrame>
#include <QLayout>

namespace {

const QSize screenSize(1280, 1024);

// A screen as large as an operator's, with one unit whose devices the test names, and
// the unit panel on its page.
struct PanelScreen
{
    ProcessController controller;
    EquipmentGroup *equipment = new EquipmentGroup;
    EquipmentUnit *unit = new EquipmentUnit;
    VisualProject *screens = new VisualProject;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    WemUnit *unitVisual = new WemUnit;
    TestSubUnit *picture = new TestSubUnit;
    VisEditorsGroup *group = new VisEditorsGroup;
    VisUnitEditor *editor = new VisUnitEditor;

    // Devices as class name and title; the unit is named as a plant would name it.
    explicit PanelScreen(const QList<QPair<QString, QString>> &devices)
    {
        equipment->setObjectName("Plant");
        equipment->setTagPath("Line");
        unit->setObjectName("Priem");
        unit->setTitle(QStringLiteral("Приёмка зерна с автотранспорта"));
        bool placed = equipment->addChild(unit);
        int number = 1;
        for (const auto &device : devices) {
            Component *object = createComponent(device.first.toLatin1().constData());
            if (!object)
                qFatal("PanelScreen: no class %s", qPrintable(device.first));
            object->setObjectName(QStringLiteral("D%1").arg(number++));
            object->setProperty("title", device.second);
            placed = placed && unit->addChild(object);
        }
        screens->setObjectName("Screens");
        screens->setDontUseMessDB(true);
        unitVisual->setEquipment(WemLink(unit));
        editor->setVisOwner(WemLink(page));
        placed = placed && screens->addChild(tabs) && tabs->addChild(page) && page->addChild(unitVisual)
            && unitVisual->addChild(picture) && screens->addChild(group) && group->addChild(editor);
        if (!placed)
            qFatal("PanelScreen: the tree does not fit together");
        picture->setPos(QPoint(100, 100));
        group->start(&controller);
        screens->user()->setClassic(QStringLiteral("Петров"), 7, {});
    }
    ~PanelScreen()
    {
        delete screens;
        delete equipment;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

using DeviceList = QList<QPair<QString, QString>>;

} // namespace

class TestSubPanelGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void init() { WemClock::useTestClock(); }

    void unitPanelFitsTheScreenWithCaptionsWhole_data()
    {
        QTest::addColumn<DeviceList>("devices");
        const QPair<QString, QString> machine{"EqMCHB", QStringLiteral("Вентилятор аспирации нории")};
        const QPair<QString, QString> sensor{"EqMDTA", QStringLiteral("Температура подшипника нории")};
        const QPair<QString, QString> regulator{"EqTRM20x", QStringLiteral("Регулятор температуры зерносушилки ДСП-32")};
        const QPair<QString, QString> moistener{"EqDA301", QStringLiteral("Увлажнитель")};
        QTest::newRow("machine") << DeviceList{machine};
        QTest::newRow("sensor") << DeviceList{sensor};
        QTest::newRow("regulator") << DeviceList{regulator};
        QTest::newRow("moistener") << DeviceList{moistener};
        QTest::newRow("every kind") << DeviceList{machine, sensor, regulator, moistener};
    }

    void unitPanelFitsTheScreenWithCaptionsWhole()
    {
        QFETCH(DeviceList, devices);
        PanelScreen screen(devices);
        // The tabs with the page fill the screen.
        QWidget *window = screen.page->widget()->window();
        window->resize(screenSize);
        window->show();
        emit screen.picture->activated();
        QFrame *panel = screen.editor->panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(screen.editor->shownSubPanels().size(), devices.size());
        // The first refresh fills what the binding left (the regulator's title).
        WemClock::advance(500);
        wemtest::settleLayout(panel);

        QCOMPARE(panel->width(), VisUnitEditor::PanelWidth);
        QVERIFY(QRect(QPoint(0, 0), screenSize).contains(panel->geometry()));
        // What the column needs is no more than it has.
        const QSize needed = panel->minimumSizeHint();
        QVERIFY2(needed.width() <= VisUnitEditor::PanelWidth, qPrintable(QString::number(needed.width())));
        const int height = panel->layout()->hasHeightForWidth()
            ? panel->layout()->totalHeightForWidth(VisUnitEditor::PanelWidth)
            : needed.height();
        QVERIFY2(height <= screenSize.height(), qPrintable(QString::number(height)));
        // WEM_SCREENSHOT_DIR=/tmp keeps a picture of each panel to look at.
        const QString shots = qEnvironmentVariable("WEM_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            panel->grab().save(QDir(shots).filePath(QStringLiteral("unitpanel-%1.png").arg(QTest::currentDataTag())
                                                        .replace(QLatin1Char(' '), QLatin1Char('-'))));
        const QStringList clipped = wemtest::clippedCaptions(panel);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
};

WEM_TEST_MAIN(TestSubPanelGrid)
#include "tst_subpanelgrid.moc"
