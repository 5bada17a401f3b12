// A click on the title of a device sub-panel opens the device's trend: its tags, legends,
// colours, divisor or implied decimals and the state legend, and only while the tag
// history is active.

#include "tests/support/equipmentplant.h"
#include "tests/support/faketaghistory.h"
#include "tests/support/wemtest.h"

#include "equipment/eqfreqdlt.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/eqtrm20x.h"
#include "equipment/eqzdva.h"
#include "equipment/visfreqeditor.h"
#include "equipment/viszdvaeditor.h"
#include "equipment/qactivelabel.h"
#include "core/wemclock.h"
#include "messages/trendsviewer.h"
#include "visual/vismchbeditor.h"
#include "visual/vismdtaeditor.h"
#include "visual/vistrm20xeditor.h"

#include <QLabel>

#include <limits>
#include <memory>

#include <qcustomplot.h>

namespace {

// Finds the trend windows by looking through the application's top-level widgets, since the tests
// get no pointer from the panel. Hidden windows are found as well. The order is not defined, so
// callers check that there is exactly one before taking the first.
QList<TrendsViewer *> openTrends()
{
    QList<TrendsViewer *> viewers;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<TrendsViewer *>(w))
            viewers << viewer;
    return viewers;
}

// One sub-panel of the kind named, bound to its device in the plant; click() clicks its title.
struct PanelOnDevice
{
    // Members are destroyed in reverse order, so the panel goes before the plant to which its
    // device was added.
    EquipmentPlant plant;
    std::unique_ptr<QObject> panel;
    // Points to a label of the panel and is valid only as long as the panel is.
    QActiveLabel *title = nullptr;

    // Every branch gives the editor its history first, then its device, and takes the title label
    // last. The history stays the caller's and may be null. Only the sensor uses places; the other
    // kinds ignore it.
    PanelOnDevice(const QString &kind, int places, IWemTagHistory *history)
    {
        if (kind == "machine") {
            auto *machine = plant.add(new EqMCHB);
            machine->setTitle("Конвейер");
            auto *editor = new VisMchbEditor;
            editor->setTagHistory(history);
            editor->setEquipment(machine);
            title = editor->titleLabel();
            panel.reset(editor);
        } else if (kind == "sensor") {
            auto *sensor = plant.add(new EqMDTA);
            sensor->setTitle("Датчик");
            sensor->setValuePointPos(places);
            auto *editor = new VisMdtaEditor;
            editor->setTagHistory(history);
            editor->setEquipment(sensor);
            title = editor->titleLabel();
            panel.reset(editor);
        } else if (kind == "gate valve") {
            auto *valve = plant.add(new EqZDVA);
            valve->setTitle("Задвижка");
            auto *editor = new VisZdvaEditor;
            editor->setTagHistory(history);
            editor->setEquipment(valve);
            title = editor->titleLabel();
            panel.reset(editor);
        } else if (kind == "drive") {
            auto *drive = plant.add(new EqFreqDlt);
            drive->setTitle("Привод");
            auto *editor = new VisFreqEditor;
            editor->setTagHistory(history);
            editor->setEquipment(drive);
            title = editor->titleLabel();
            panel.reset(editor);
        } else {
            // Any kind not named above ends up here, so a misspelt kind in a data row would test
            // the regulator without a word.
            auto *regulator = plant.add(new EqTRM20x);
            regulator->setTitle("Сушилка");
            auto *editor = new VisTRM20xEditor;
            editor->setTagHistory(history);
            editor->setEquipment(regulator);
            editor->refreshState();
            title = editor->titleLabel();
            panel.reset(editor);
        }
    }
    // The click is delivered before the call returns, and the tests look for the window straight
    // afterwards. The trend therefore has to open without blocking, although it is modal.
    void click() { QTest::mouseClick(title, Qt::LeftButton); }
};

} // namespace

class TestPanelTrends : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row, also after a failed one. The tests leave their trend windows open,
    // and the next row counts windows from zero.
    void cleanup()
    {
        qDeleteAll(openTrends());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The tags, legends and colours of a row are parallel lists: entry i of each describes graph
    // i, so they must have the same length. The info column is a fragment of the state legend, not
    // the whole text. Only the sensor's window is titled by the device alone; the others put "Silo
    // 4" before it.
    void theTitleOpensTheDeviceTrend_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("legends");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<int>("lastDivisor");
        QTest::addColumn<QString>("info");
        QTest::newRow("machine") << "machine" << 0 << "Silo 4 Конвейер"
                                 << QStringList{"Line.MCHB_K1_Sost", "Line.MCHB_K1_Plata"}
                                 << QStringList{"Состояние", "Обратная связь"}
                                 << QList<QColor>{Qt::blue, Qt::red} << 0 << "8-неправильный адрес";
        QTest::newRow("sensor") << "sensor" << 0 << "Датчик"
                                << QStringList{"Line.MDTA_K1_Sost", "Line.MDTA_K1_Value"}
                                << QStringList{"Состояние", "Значение вх. сигнала"}
                                << QList<QColor>{Qt::blue, Qt::red} << 0 << "4-значение вне пределов";
        // Two places leave the divisor at 0: the position reaches the viewer through tagPlaces()
        // instead. This row also looks for a different fragment of the sensor's legend than the
        // row above.
        QTest::newRow("sensor, two places") << "sensor" << 2 << "Датчик"
                                            << QStringList{"Line.MDTA_K1_Sost", "Line.MDTA_K1_Value"}
                                            << QStringList{"Состояние", "Значение вх. сигнала"}
                                            << QList<QColor>{Qt::blue, Qt::red} << 0 << "0-значение в пределах";
        QTest::newRow("gate valve") << "gate valve" << 0 << "Silo 4 Задвижка" << QStringList{"Line.ZDVA_K1_Sost"}
                                    << QStringList{"Состояние"} << QList<QColor>{Qt::blue} << 0
                                    << "8-Ошибка";
        // The drive's archived tags join path and name with no "." between them.
        QTest::newRow("drive") << "drive" << 0 << "Silo 4 Привод"
                               << QStringList{"LineK1.Reg.R2103", "LineK1.Reg.R2104"}
                               << QStringList{"Выходная частота", "Выходной ток"}
                               << QList<QColor>{Qt::blue, Qt::green} << 0 << "3-перегрев";
        // The regulator's trend reads the tags the regulator reads live.
        QTest::newRow("regulator") << "regulator" << 0 << "Silo 4 Сушилка"
                                   << QStringList{"Line.K1LvoP.PV1", "Line.K1LvoP.PV2", "Line.K1LvoP.STAT"}
                                   << QStringList{"Канал 1", "Канал 2", "Состояние"}
                                   << QList<QColor>{Qt::blue, Qt::green, Qt::yellow} << 0 << "3-перегрев";
    }

    void theTitleOpensTheDeviceTrend()
    {
        QFETCH(QString, kind);
        QFETCH(int, places);
        QFETCH(QString, windowTitle);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, legends);
        QFETCH(QList<QColor>, colours);
        QFETCH(int, lastDivisor);
        QFETCH(QString, info);
        // Declared before the panel, so it outlives the panel that is given its address.
        FakeTagHistory archive;
        PanelOnDevice p(kind, places, &archive);
        p.click();
        QList<TrendsViewer *> viewers = openTrends();
        // The count is checked before first() is called, which needs a list that is not empty.
        QCOMPARE(viewers.size(), 1);
        TrendsViewer *viewer = viewers.first();
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), windowTitle);
        QCOMPARE(viewer->tagNames(), tags);
        QCOMPARE(viewer->tagHistory(), static_cast<IWemTagHistory *>(&archive));
        // The period is fixed for these trends: it is set to 1 and the button for it is hidden
        // from the operator.
        QCOMPARE(viewer->refreshPeriod(), 1);
        QVERIFY(viewer->refreshPeriodButton()->isHidden());
        QCOMPARE(viewer->windowModality(), Qt::ApplicationModal);
        for (int i = 0; i < tags.size(); ++i) {
            QCOMPARE(viewer->plot()->graph(i)->name(), legends.at(i));
            QCOMPARE(viewer->plot()->graph(i)->pen().color(), colours.at(i));
        }
        QCOMPARE(viewer->tagDivisor(tags.last()), lastDivisor);
        // The sensor's value carries its point position, as the unit's rows show it.
        QCOMPARE(viewer->tagPlaces(tags.last()), places);
        QVERIFY2(viewer->infoLabel()->text().contains(info), qPrintable(viewer->infoLabel()->text()));
        QVERIFY(!viewer->infoLabel()->isHidden());
        // The tags are read after the window is up, once for each tag, so the count is waited for.
        // It has to be checked before the second click, whose window would add reads of its own.
        QVERIFY(wemtest::waitUntil([&] { return archive.readCount() == tags.size(); }));
        // Every click opens a window of its own.
        p.click();
        // The first window is still open and application modal, yet the simulated click goes to
        // the label itself and must open another one beside it.
        QCOMPARE(openTrends().size(), 2);
    }

    // The sensor's value curve is its register divided by 10 to the point position, in
    // double, whatever the position: past nine places the quotient is no longer a
    // power of ten an int holds, past 308 no longer one a double holds.
    void theSensorTrendShowsTheValueAtItsPointPosition_data()
    {
        // stored is the raw register value in the archive and shown is what the curve must hold.
        // With 2 places, 1234 becomes 12.34.
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("shown");
        QTest::newRow("none") << 0 << 1234.0 << 1234.0;
        QTest::newRow("two") << 2 << 1234.0 << 12.34;
        QTest::newRow("two, negative") << 2 << -1234.0 << -12.34;
        QTest::newRow("nine") << 9 << 1234.0 << 1.234e-6;
        QTest::newRow("ten") << 10 << 1234.0 << 1.234e-7;
        QTest::newRow("fifteen") << 15 << 1234.0 << 1.234e-12;
        // Ten to the power 310 overflows to infinity in a double, so a single division by it would
        // give 0. The true quotient, 1.234e-307, is still an ordinary double and must survive.
        QTest::newRow("310, past a double's powers of ten") << 310 << 1234.0 << 1.234e-307;
        // This result lies below the smallest normal double, where only a few significant digits
        // are left.
        QTest::newRow("320, a subnormal quotient") << 320 << 1234.0 << 1.234e-317;
        // The quotient is far below the smallest double, so exactly 0 is expected, and without a
        // loop that runs through two billion places.
        QTest::newRow("the int maximum") << 2147483647 << 2147483647.0 << 0.0;
        // A negative position does not multiply: the value is shown as it is stored.
        QTest::newRow("negative, the int itself") << -3 << 1234.0 << 1234.0;
    }

    void theSensorTrendShowsTheValueAtItsPointPosition()
    {
        QFETCH(int, places);
        QFETCH(double, stored);
        QFETCH(double, shown);
        FakeTagHistory archive;
        // The point is put in the archive before the click, so the window's first read can find
        // it. It lies a minute back on the same clock the program uses.
        archive.setPoints("Line.MDTA_K1_Value", {{FakeTagHistory::seconds(WemClock::now().addSecs(-60)), stored}});
        PanelOnDevice p("sensor", places, &archive);
        p.click();
        const QList<TrendsViewer *> viewers = openTrends();
        QCOMPARE(viewers.size(), 1);
        TrendsViewer *viewer = viewers.first();
        // Graph 0 is the sensor's state and graph 1 its value. The history is read after the
        // window opens, so the point is waited for.
        QVERIFY(wemtest::waitUntil([&] { return viewer->plot()->graph(1)->data()->size() == 1; }));
        const double value = viewer->plot()->graph(1)->data()->at(0)->value;
        // Within rounding: two divisions past 308 places, and a subnormal's own step.
        const double tolerance = qAbs(shown) * 1e-14 + 4 * std::numeric_limits<double>::denorm_min();
        // For 12.34 the relative part decides, about 1.2e-13. For 1.234e-317 that part underflows
        // to 0 and the four smallest steps, about 2e-323, are all that is allowed. An expected 0
        // must be met exactly. Seventeen digits in the message tell any two doubles apart.
        QVERIFY2(shown == 0 ? value == 0 : qAbs(value - shown) <= tolerance,
                 qPrintable(QStringLiteral("expected %1, the curve shows %2").arg(shown, 0, 'g', 17).arg(value, 0, 'g', 17)));
    }

    // The history column is a case number: 0 gives the panel no history, 1 an inactive one, and 2
    // an active one that is deleted before the click.
    void nothingOpensWithoutAnActiveHistory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("history");
        QTest::newRow("machine, none") << "machine" << 0;
        QTest::newRow("machine, inactive") << "machine" << 1;
        QTest::newRow("machine, gone") << "machine" << 2;
        QTest::newRow("sensor, inactive") << "sensor" << 1;
        QTest::newRow("regulator, none") << "regulator" << 0;
        QTest::newRow("regulator, inactive") << "regulator" << 1;
        QTest::newRow("regulator, gone") << "regulator" << 2;
        QTest::newRow("gate valve, inactive") << "gate valve" << 1;
        QTest::newRow("drive, none") << "drive" << 0;
        QTest::newRow("drive, gone") << "drive" << 2;
    }

    void nothingOpensWithoutAnActiveHistory()
    {
        QFETCH(QString, kind);
        QFETCH(int, history);
        auto *archive = new FakeTagHistory;
        // The archive is active in cases 0 and 2, so in those cases it cannot be inactivity that
        // keeps the window shut.
        archive->setActive(history != 1);
        PanelOnDevice p(kind, 0, history == 0 ? nullptr : archive);
        // Deleted after the panel has received it and before the click, so the panel has to notice
        // that its history is gone.
        if (history == 2)
            delete archive;
        p.click();
        // Hidden top-level widgets are counted too, so a viewer that was created but never shown
        // also fails here.
        QVERIFY(openTrends().isEmpty());
        if (history != 2)
            delete archive;
    }
};

WEM_TEST_MAIN(TestPanelTrends)
#include "tst_paneltrends.moc"
