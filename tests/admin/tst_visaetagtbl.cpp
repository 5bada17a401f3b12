// The tag table: the equipment's channels on their boards with separator and gap rows,
// two devices on one place in yellow, the controller server's unused channel tags, the
// steps of a load off the GUI thread, and the CSV file in CP1251.

#include "tests/admin/channelplant.h"
#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "admin/tagplatemodel.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaetagtbl.h"
#include "admin/visaetagtblwdg.h"
#include "core/classregistry.h"
#include "core/cp1251.h"
#include "core/wemclock.h"
#include "providers/comm/tnsvrtcpclient.h"
#include "providers/comm/tnsvrthread.h"
#include "tools/tnsvrsim/tnsvrsimserver.h"
#include "visual/viseditorsgroup.h"

#include <QColor>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// "module/channel device", "module/-" for a separator row.
QStringList shown(TagPlateModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString board = model->index(r, 0).data().toString();
        const QString place = model->index(r, 1).data().toString();
        const QString device = model->index(r, 2).data().toString();
        // A row without a place shows "-", and trimming drops the blank left by an empty device,
        // so a gap row reads "3/0", a separator "3/-" and the server heading, which has no board,
        // "/- Не найден в equ".
        rows << QString("%1/%2 %3").arg(board, place.isEmpty() ? "-" : place, device).trimmed();
    }
    return rows;
}

// Rows for K1 on 3/5 and 3/70 and K2 on 3/5 and 4/1. Free places are filled up to 63 because 70
// still follows on board 3; 64 to 69 get no rows, and board 4 stops at its last used place, 1.
QStringList expectedBoards()
{
    QStringList rows = {"3/-"};
    for (int p = 0; p < 5; ++p)
        rows << QString("3/%1").arg(p);
    rows << "3/5 Нория 1"
         << "3/5 Нория 2";
    for (int p = 6; p < 64; ++p)
        rows << QString("3/%1").arg(p);
    rows << "3/70 Нория 1"
         << "4/-"
         << "4/0"
         << "4/1 Нория 2";
    return rows;
}

// Gives false when the load still runs after 20 seconds. It looks only at isLoading(), so it has
// to be called after the load was started.
bool waitReady(VisAETagTblwdg *page)
{
    return wemtest::waitUntil([page] { return !page->isLoading(); }, 20000);
}

} // namespace

class TestVisAETagTbl : public QObject
{
    Q_OBJECT
private slots:
    // The panel test at the end makes its panel from the class name alone, so the classes are
    // registered before the first test runs.
    void initTestCase() { registerComponentClasses(); }

    void boardsShowEveryPlaceAndTwoDevicesOnOnePlaceInYellow()
    {
        ChannelPlant plant;
        // The numbers are board and place of channel 1, then board and place of channel 2. Both
        // units put channel 1 on 3/5, which makes the shared place.
        plant.wire("K1", 3, 5, 3, 70);
        plant.wire("K2", 3, 5, 4, 1);
        VisAETagTblwdg page;
        page.setup(&plant.project, nullptr);
        // Connected before the load starts, so that the first step is caught even if it is emitted
        // inside loadChannels().
        QSignalSpy status(&page, &VisAETagTblwdg::statusChanged);
        page.loadChannels();
        QVERIFY(waitReady(&page));
        QStringList steps;
        for (const QList<QVariant> &call : status)
            steps << call.at(0).toString();
        QCOMPARE(steps, QStringList({"Pending Equ prj .", "Pending TCP srv ..", "Updating ...", "Finalizing .....",
                                     "Ready"}));
        TagPlateModel *model = page.model();
        QCOMPARE(shown(model), expectedBoards());
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("Устройство"));
        // Row 6 is the first of the two 3/5 rows: row 0 is the separator and rows 1 to 5 are
        // places 0 to 4. Row 7 is the second, and row 8 is place 6, white again.
        QCOMPARE(model->index(6, 3).data().toString(), QString("Канал управления 1"));
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
        QCOMPARE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(model->index(6, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        QCOMPARE(model->index(7, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        QCOMPARE(model->index(8, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

        // A refresh asked for during a load runs after it, with the same rows.
        status.clear();
        page.refreshButton()->click();
        page.refreshButton()->click();
        QVERIFY(waitReady(&page));
        // Two full loads of five steps each, counted from the clear above. Waiting for the count
        // covers the second load too, should the page look idle between the two.
        QVERIFY(wemtest::waitUntil([&] { return status.count() == 10; }, 20000));
        QCOMPARE(shown(model), expectedBoards());
    }

    void theServersUnusedChannelTagsFollowTheEquipment()
    {
        WemClock::useTestClock();
        ChannelPlant plant;
        // Both units take 3/5 and 3/6, so each place gives two rows here and two lines in the CSV.
        plant.wire("K1", 3, 5, 3, 6);
        plant.wire("K2", 3, 5, 3, 6);
        TnSvrSimServer sim;
        // "Zero" here and "Level" below carry neither "_Chnl" nor "_Channel" in their names and
        // must stay out of the list.
        sim.addTag("Zero", 0);
        // Used by the equipment, in other case: not listed.
        sim.addTag("LINE.MCHB_K1_CHANNEL1", 0x0305);
        // The high byte is the board and the low byte the place: 0x0203 is shown as 2/3. The next
        // tag, 0x0101, is added later but listed first, as 1/1.
        sim.addTag("Pump_Chnl", 0x0203);
        sim.addTag("Fan_Channel", 0x0101);
        // Case matters in the name test.
        sim.addTag("Fan_chnl", 0x0102);
        sim.addTag("Level", 7);
        TnSvrTcpClient client;
        client.setObjectName("TnSvr");
        client.setHostName("127.0.0.1");
        client.setTagFilter("*");
        QVERIFY(sim.listen(0));
        // Listening on port 0 takes any free port, so the client can be given the number only
        // after listen().
        client.setHostPort(sim.port());
        client.connectToHost();
        // Read before the clock moves; read afterwards, it could already include the step being
        // waited for, and the wait would run out.
        const int before = client.thread()->stepCount();
        WemClock::advance(ProviderThread::cycleMs);
        QVERIFY(QTest::qWaitFor([&] { return client.thread()->stepCount() > before; }, 20000));
        QVERIFY(client.isReady());

        VisAETagTblwdg page;
        page.setup(&plant.project, &client);
        page.loadChannels();
        QVERIFY(waitReady(&page));
        QStringList rows = shown(page.model());
        // indexOf() gives -1 for a missing heading and 0 for one with no equipment rows above it;
        // both fail the check below.
        const int heading = rows.indexOf("/- Не найден в equ");
        QVERIFY2(heading > 0, qPrintable(rows.join(" | ")));
        QCOMPARE(rows.mid(heading + 1), QStringList({"1/1 Fan_Channel", "2/3 Pump_Chnl"}));
        QCOMPARE(page.model()->index(heading, 3).data().toString(), QString("Но передан TnSvrTcp "));

        // The CSV: every row once, the server section after its line, in CP1251.
        const QString path = wemtest::workDir() + "/tags.csv";
        QFile::remove(path);
        ModalScript modals;
        // The answer is queued before the click, because the file dialog is modal and click() does
        // not return until it is closed.
        modals.answerFile(path);
        page.saveButton()->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The board's separator row is written with place -2, and gap rows keep their place with
        // empty texts. The server section starts with a text line followed by a "-1;-1" line.
        QString expected = "Плата; Канал ; Устройство; Описание\r\n"
                           "3;-2;;\r\n";
        for (int p = 0; p < 5; ++p)
            expected += QString("3;%1;;\r\n").arg(p);
        expected += "3;5;Нория 1;Канал управления 1\r\n"
                    "3;5;Нория 2;Канал управления 1\r\n"
                    "3;6;Нория 1;Канал управления 2\r\n"
                    "3;6;Нория 2;Канал управления 2\r\n"
                    "; ; Устройства; Не найдены в EquProject\r\n"
                    "-1;-1;;\r\n"
                    "1;1;Fan_Channel;\r\n"
                    "2;3;Pump_Chnl;\r\n";
        // Compared as bytes, the file being opened without text mode, so both the code page and
        // the "\r\n" line ends are checked.
        QCOMPARE(file.readAll(), toCp1251(expected));
    }

    void anEmptyTableSavesNothingAndAskesNothing()
    {
        // Without setup() the page has no project: loadChannels() must leave it idle. No dialog
        // answer is queued, since saving an empty table must not open one.
        VisAETagTblwdg page;
        ModalScript modals;
        page.saveButton()->click();
        QCOMPARE(modals.seen().size(), 0);
        page.loadChannels();
        QVERIFY(!page.isLoading());
    }

    void aPageThatGoesMidLoadWaitsForItsTasks()
    {
        ChannelPlant plant;
        plant.wire("K1", 3, 5, 3, 6);
        for (int i = 0; i < 20; ++i) {
            auto *page = new VisAETagTblwdg;
            page->setup(&plant.project, nullptr);
            page->loadChannels();
            // Deleted with no return to the event loop after the start, twenty times over, so the
            // tasks can be caught at different points. The plant outlives the pages.
            delete page;
        }
        // Nothing of the deleted pages arrives later, and a new page loads in full.
        QTest::qWait(20);
        VisAETagTblwdg page;
        page.setup(&plant.project, nullptr);
        page.loadChannels();
        QVERIFY(waitReady(&page));
        // Board 0 (the unwired K2: separator and two rows), board 3 (separator, five gaps, two).
        QCOMPARE(page.model()->rowCount(), 3 + 1 + 5 + 2);
    }

    // A plant of hundreds of units is read in slices side by side: every unit's channels
    // come once, none is lost or doubled at a slice's edge.
    void aLargePlantIsReadWhole()
    {
        // Locals are destroyed in reverse order: the page goes first, and the provider outlives
        // the project that reads from it.
        FakeTagProvider provider;
        EquipmentProject project;
        ProcessController controller;
        project.setObjectName("Plant");
        project.setTagPath("Line");
        project.setDataProvider(WemLink(&provider));
        const int units = 300;
        for (int i = 0; i < units; ++i) {
            auto *unit = new EquipmentUnit;
            unit->setObjectName(QString("U%1").arg(i));
            unit->setTitle(QString("Агрегат %1").arg(i));
            project.addChild(unit);
            const QString name = QString("K%1").arg(i);
            // Unit 70 gets board 1 + 70 / 64 = 2, place 70 % 64 = 6. The last, 299, gets board 5,
            // place 43. Channel 2 uses boards 10 to 14, so no two channels share a place.
            provider.addTag("Line.MCHB_" + name + "_Channel1", IWemCurrentTag::TagInt,
                            EqDynamicParameter::packChannel(1 + i / 64, i % 64, true));
            provider.addTag("Line.MCHB_" + name + "_Channel2", IWemCurrentTag::TagInt,
                            EqDynamicParameter::packChannel(10 + i / 64, i % 64, true));
            auto *machine = new EqMCHB;
            machine->setObjectName(name);
            machine->setProperty("tagName", name);
            unit->addChild(machine);
        }
        project.start(&controller);
        VisAETagTblwdg page;
        page.setup(&project, nullptr);
        page.loadChannels();
        QVERIFY(waitReady(&page));
        TagPlateModel *model = page.model();
        // Two series of five boards: four full ones and one with places 0 to 43, each
        // with its separator row.
        QCOMPARE(model->rowCount(), 2 * (4 * 65 + 45));
        // Only channel rows have a description: 610 rows less 10 separators leave 600, two for
        // each unit. A channel read twice would share its place with itself and turn yellow.
        int used = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            used += !model->index(r, 3).data().toString().isEmpty();
            QVERIFY(model->index(r, 0).data(Qt::BackgroundRole).value<QColor>() != QColor(Qt::yellow));
        }
        QCOMPARE(used, 2 * units);
    }

    void thePanelIsMadeByNameAndFits()
    {
        QCOMPARE(adminPanelFault("VisAETagTbl"), QString());
    }
};

WEM_TEST_MAIN(TestVisAETagTbl)
#include "tst_visaetagtbl.moc"
