// The module test screens on the simulator: the indicator frames as drawn, the channel
// checks at their edges, the module finder, and the DAT, RKS and DIO testers running on
// the test clock while their exchanges run on their own thread.

#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "core/dataprovidersgroup.h"
#include "core/wemclock.h"
#include "providers/comm/comport.h"
#include "providers/comm/cpmdat3.h"
#include "providers/comm/cpmdio4.h"
#include "providers/comm/cpmdouttester.h"
#include "providers/comm/cpmrks3.h"
#include "providers/comm/feedbackcheck.h"
#include "providers/comm/inputchannelcheck.h"
#include "providers/comm/serialbenchthread.h"
#include "providers/comm/serialline.h"
#include "providers/comm/testdiowdg.h"
#include "providers/comm/testrkswdg.h"
#include "providers/comm/vistestermdldat.h"
#include "providers/comm/vistestermdlfind.h"
#include "providers/comm/vistestermdlrks.h"
#include "providers/comm/vistestermodules.h"
#include "tests/support/clockdrive.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/stallmeter.h"
#include "tools/modulesim/modulesim.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>

#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>

using wemtest::advanceUntil;
using wemtest::advanceUntilHeld;

namespace {

QColor centreColour(const QImage &image, QWidget *square, QWidget *top)
{
    const QPoint centre = square->mapTo(top, square->rect().center());
    return image.pixelColor(centre);
}

int countOf(const QString &text, const QString &part)
{
    return text.count(part);
}

// A bench line in the simulator and the project's modules on it.
struct Bench
{
    ModuleSim sim;
    DataProvidersGroup group;
    ComPort *line = new ComPort;
    CpmDOUTTester *dout = new CpmDOUTTester;
    CpmDat3 *dat = new CpmDat3;
    CpmRKS3 *rks = new CpmRKS3;
    CpmDIO4 *dio = new CpmDIO4;

    bool start()
    {
        QString error;
        if (!sim.parseConfig("line bench\ndout 1 drives 2 3\ndat 2\nrks 3\ndio 4 rise 300 hold 1000\n", &error)
            || !sim.start(&error))
            return false;
        group.addChild(line);
        line->setEnable(false); // the screens open the port themselves
        line->setPortName(sim.slavePath("bench"));
        int address = 1;
        // The simulator's answer may be late on a busy machine, which is no fault of the
        // screens; a test that makes a module silent gives it the time-out it needs.
        for (ComPortModule *m : {static_cast<ComPortModule *>(dout), static_cast<ComPortModule *>(dat),
                                 static_cast<ComPortModule *>(rks), static_cast<ComPortModule *>(dio)}) {
            m->setAdress(uint(address++));
            m->setTimeOut(10000);
            line->addChild(m);
        }
        return true;
    }
};

// The DIO screen with the thread of its exchanges in view.
class DioScreen : public VisTesterModules
{
public:
    using VisModuleTester::bench;
};

// Moves the clock until done, standing while the screen's exchanges run between the
// pauses they make on the clock. The simulated module times its inputs from the moment it
// reads the outputs, the screen from the moment it sends them: a clock that ran on while
// the exchanges waited for a processor would part the two and change what the screen sees.
bool runUntil(DioScreen &screen, const std::function<bool()> &done)
{
    return advanceUntilHeld(done, [&screen] { return screen.bench()->isBusy() && WemClock::waitsAhead() == 0; });
}

} // namespace

class TestModuleTesters : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    void indicatorsShowWhatTheyAreTold()
    {
        TestDioWdg dio;
        dio.resize(dio.sizeHint());
        QImage image = dio.grab().toImage();
        QCOMPARE(centreColour(image, dio.outputSquare(0), &dio), QColor(Qt::red));
        QCOMPARE(centreColour(image, dio.inputSquare(63), &dio), QColor(Qt::yellow));
        // Bit 0 of group 0: the bottom square of the leftmost group.
        QVERIFY(dio.outputSquare(0)->y() > dio.outputSquare(7)->y());
        QVERIFY(dio.outputSquare(0)->x() < dio.outputSquare(8)->x());
        dio.showOutputs(0, 0x01);
        dio.showOutputs(7, 0x180); // only the low 8 bits count
        dio.showOutputs(8, 0xFF);
        dio.showInputs(1, 0x02);
        image = dio.grab().toImage();
        QCOMPARE(centreColour(image, dio.outputSquare(0), &dio), QColor(Qt::yellow));
        QCOMPARE(centreColour(image, dio.outputSquare(1), &dio), QColor(Qt::lightGray));
        QCOMPARE(centreColour(image, dio.outputSquare(63), &dio), QColor(Qt::yellow));
        QCOMPARE(centreColour(image, dio.outputSquare(62), &dio), QColor(Qt::lightGray));
        QCOMPARE(centreColour(image, dio.outputSquare(8), &dio), QColor(Qt::red));
        QCOMPARE(centreColour(image, dio.inputSquare(9), &dio), QColor(Qt::yellow));
        QCOMPARE(centreColour(image, dio.inputSquare(8), &dio), QColor(Qt::lightGray));

        TestRksWdg rks;
        rks.resize(rks.sizeHint());
        rks.showInput(9, 0);
        rks.showInput(64, 0);
        image = rks.grab().toImage();
        QCOMPARE(centreColour(image, rks.inputSquare(9), &rks), QColor(Qt::lightGray));
        QCOMPARE(centreColour(image, rks.inputSquare(63), &rks), QColor(Qt::yellow));
        rks.showInput(9, 0x100); // low 8 bits: off
        QCOMPARE(centreColour(rks.grab().toImage(), rks.inputSquare(9), &rks), QColor(Qt::lightGray));
        // The row labels: channel numbers on the RKS frame, bit numbers on the DIO frame.
        QStringList rksLabels, dioLabels;
        for (QLabel *l : rks.findChildren<QLabel *>())
            rksLabels << l->text();
        for (QLabel *l : dio.findChildren<QLabel *>())
            dioLabels << l->text();
        QVERIFY(rksLabels.contains("64") && rksLabels.contains("10"));
        QVERIFY(!dioLabels.contains("9"));
    }

    // The finder and each tester fit the smallest station screen at the size they open
    // with, every caption whole.
    void screensFitTheScreenWithCaptionsWhole()
    {
        VisTesterMdlFind finder;
        VisTesterModules dio;
        VisTesterMdlDat dat;
        VisTesterMdlRKS rks;
        for (VisBase *screen : std::initializer_list<VisBase *>{&finder, &dio, &dat, &rks}) {
            QWidget *widget = screen->widget();
            const QString name = QString::fromLatin1(screen->metaObject()->className());
            const QStringList cut = screenfit::cutCaptions(widget);
            QVERIFY2(screenfit::fits(widget), qPrintable(QStringLiteral("%1 opens at %2 x %3").arg(name)
                                                             .arg(widget->width()).arg(widget->height())));
            QVERIFY2(cut.isEmpty(), qPrintable(name + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
        }
    }

    void screensPlacedWiderThanTheirPageFitIt_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::newRow("narrower and shorter") << QSize(1016, 560);
        QTest::newRow("smaller than the content") << QSize(420, 260);
        QTest::newRow("roomier") << QSize(1300, 900);
    }

    // A project made for a wider screen places a screen beyond the edge of its page: it
    // keeps the project's size, shows within the page and scrolls to every control.
    void screensPlacedWiderThanTheirPageFitIt()
    {
        QFETCH(QSize, page);
        VisTesterMdlFind finder;
        VisTesterModules dio;
        VisTesterMdlDat dat;
        VisTesterMdlRKS rks;
        for (VisServiceFrame *screen : std::initializer_list<VisServiceFrame *>{&finder, &dio, &dat, &rks}) {
            const QString name = QString::fromLatin1(screen->metaObject()->className());
            QWidget container;
            container.resize(200, 200);
            screen->setPos(QPoint(4, 0));
            screen->setSize(QSize(1180, 760));
            screen->widget()->setParent(&container);
            container.show();
            // The page takes its size from the window after the screen is on it.
            container.resize(page);
            QCoreApplication::processEvents();
            QCOMPARE(screen->size(), QSize(1180, 760));
            QCOMPARE(screen->pos(), QPoint(4, 0));
            const QRect shown = screen->widget()->geometry();
            QCOMPARE(shown, QRect(QPoint(4, 0), QSize(1180, 760).boundedTo(page - QSize(4, 0))));
            int controls = 0;
            for (QWidget *control : screen->widget()->findChildren<QWidget *>()) {
                if (!(qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QAbstractButton *>(control))
                    || control->isHidden())
                    continue;
                ++controls;
                // The whole control in view, not only a spin box's text cursor as
                // ensureWidgetVisible brings.
                for (QWidget *up = control->parentWidget(); up && up != &container; up = up->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(up)) {
                        const QPoint middle = control->mapTo(area->widget(), control->rect().center());
                        area->ensureVisible(middle.x(), middle.y(), control->width() / 2 + 1,
                                            control->height() / 2 + 1);
                    }
                const QRect inPage(control->mapTo(&container, QPoint()), control->size());
                QVERIFY2(QRect(QPoint(), page).contains(inPage) && shown.contains(inPage),
                         qPrintable(QStringLiteral("%1: %2 at %3,%4").arg(name, control->metaObject()->className())
                                        .arg(inPage.x()).arg(inPage.y())));
            }
            QVERIFY(controls >= 4);
            screen->widget()->setParent(nullptr);
        }
    }

    // A screen moved and resized while out of sight (the editor aligns what is selected,
    // shown or not) takes the change as its place, and keeps it on the page it goes to.
    void screensChangedOutOfSightKeepTheChange()
    {
        VisTesterMdlFind finder;
        VisTesterModules dio;
        VisTesterMdlDat dat;
        VisTesterMdlRKS rks;
        for (VisServiceFrame *screen : std::initializer_list<VisServiceFrame *>{&finder, &dio, &dat, &rks}) {
            QWidget page;
            page.resize(600, 400);
            QWidget other;
            other.resize(300, 200);
            screen->setPos(QPoint(10, 10));
            screen->setSize(QSize(500, 300));
            QWidget *widget = screen->widget();
            widget->setParent(&page);
            QVERIFY(!widget->isVisible());
            widget->move(30, 20);
            widget->resize(400, 250);
            QCOMPARE(screen->pos(), QPoint(30, 20));
            QCOMPARE(screen->size(), QSize(400, 250));
            widget->setParent(&other);
            other.show();
            QCoreApplication::processEvents();
            QCOMPARE(screen->pos(), QPoint(30, 20));
            QCOMPARE(screen->size(), QSize(400, 250));
            QCOMPARE(widget->geometry(), QRect(30, 20, 270, 180));
            widget->setParent(nullptr);
            QCOMPARE(screen->pos(), QPoint(30, 20));
            QCOMPARE(screen->size(), QSize(400, 250));
        }
    }

    // On a page that lays its children out the layout places the screen: the stored place
    // is neither taken from it nor forced on it, and shows again on a free page.
    void screensLaidOutKeepTheirStoredPlace()
    {
        VisTesterMdlFind finder;
        VisTesterModules dio;
        VisTesterMdlDat dat;
        VisTesterMdlRKS rks;
        for (VisServiceFrame *screen : std::initializer_list<VisServiceFrame *>{&finder, &dio, &dat, &rks}) {
            QWidget laidOut;
            auto *layout = new QHBoxLayout(&laidOut);
            layout->setContentsMargins(0, 0, 0, 0);
            laidOut.resize(700, 500);
            screen->setPos(QPoint(10, 10));
            screen->setSize(QSize(500, 300));
            QWidget *widget = screen->widget();
            layout->addWidget(widget);
            laidOut.show();
            QCoreApplication::processEvents();
            QCOMPARE(widget->geometry(), QRect(0, 0, 700, 500));
            laidOut.resize(800, 600);
            QCoreApplication::processEvents();
            QCOMPARE(widget->geometry(), QRect(0, 0, 800, 600));
            QCOMPARE(screen->pos(), QPoint(10, 10));
            QCOMPARE(screen->size(), QSize(500, 300));
            QWidget page;
            page.resize(400, 250);
            widget->setParent(&page);
            QCOMPARE(screen->pos(), QPoint(10, 10));
            QCOMPARE(screen->size(), QSize(500, 300));
            QCOMPARE(widget->geometry(), QRect(10, 10, 390, 240));
            widget->setParent(nullptr);
        }
    }

    void screensStoredTooSmallToShowLoadShown_data()
    {
        QTest::addColumn<QSize>("stored");
        // -1 for a side a new screen has.
        QTest::addColumn<QSize>("loaded");
        QTest::newRow("as stored") << QSize(500, 400) << QSize(500, 400);
        QTest::newRow("the narrowest") << QSize(1, 1) << QSize(1, 1);
        QTest::newRow("negative width, saved by a shrink beyond the page")
            << QSize(-3, 400) << QSize(-1, 400);
        QTest::newRow("no width") << QSize(0, 400) << QSize(-1, 400);
        QTest::newRow("negative height") << QSize(500, -1) << QSize(500, -1);
        QTest::newRow("both") << QSize(INT_MIN, -7) << QSize(-1, -1);
    }

    // A side stored below the one pixel a screen shows at the least, which would hide it
    // for good, loads as the side of a new screen; the other side stays as stored, and a
    // save and load give back what was loaded.
    void screensStoredTooSmallToShowLoadShown()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, loaded);
        // The file's types, links among them.
        registerComponentClasses();
        VisTesterMdlFind finder;
        VisTesterModules dio;
        VisTesterMdlDat dat;
        VisTesterMdlRKS rks;
        for (VisServiceFrame *screen : std::initializer_list<VisServiceFrame *>{&finder, &dio, &dat, &rks}) {
            const QString className = QString::fromLatin1(screen->metaObject()->className());
            const QSize made = screen->size();
            QVERIFY(made.width() > 0 && made.height() > 0);
            const QSize expected(loaded.width() < 0 ? made.width() : loaded.width(),
                                 loaded.height() < 0 ? made.height() : loaded.height());
            const QString path = QDir(wemtest::workDir()).filePath(QStringLiteral("stored-%1.xml").arg(className));
            // The screen's file as the editor saves it, with the size the shrink stored.
            screen->setPos(QPoint(10, 10));
            screen->setSize(QSize(500, 400));
            ComponentFileXml saving;
            QVERIFY2(saving.save(path, screen, -1), qPrintable(saving.saveError()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            QCOMPARE(text.count("<width>500</width>") + text.count("<height>400</height>"), 2);
            text.replace("<width>500</width>", "<width>" + QByteArray::number(stored.width()) + "</width>");
            text.replace("<height>400</height>", "<height>" + QByteArray::number(stored.height()) + "</height>");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(text), qint64(text.size()));
            file.close();
            QVERIFY(ComponentFileXml().load(path, screen));
            QCOMPARE(screen->size(), expected);
            QWidget page;
            page.resize(1000, 700);
            screen->widget()->setParent(&page);
            page.show();
            QCoreApplication::processEvents();
            QCOMPARE(screen->widget()->geometry(), QRect(QPoint(10, 10), expected.boundedTo(QSize(990, 690))));
            QVERIFY2(saving.save(path, screen, -1), qPrintable(saving.saveError()));
            screen->widget()->setParent(nullptr);
            std::unique_ptr<QObject> reopened(screen->metaObject()->newInstance());
            QVERIFY(qobject_cast<Component *>(reopened.get()));
            QVERIFY(ComponentFileXml().load(path, qobject_cast<Component *>(reopened.get())));
            QCOMPARE(reopened->property("size").toSize(), expected);
        }
    }

    void channelCheckTolerances_data()
    {
        QTest::addColumn<int>("comparison");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("measured");
        QTest::addColumn<bool>("fails");
        QTest::newRow("DAT 950: 934 passes") << int(InputChannelCheck::Word16) << 950 << 934 << false;
        QTest::newRow("DAT 950: 933 fails") << int(InputChannelCheck::Word16) << 950 << 933 << true;
        QTest::newRow("DAT 950: 966 passes") << int(InputChannelCheck::Word16) << 950 << 966 << false;
        QTest::newRow("DAT 400: 397 passes") << int(InputChannelCheck::Word16) << 400 << 397 << false;
        QTest::newRow("DAT 400: 396 fails") << int(InputChannelCheck::Word16) << 400 << 396 << true;
        QTest::newRow("DAT 105: 104 passes") << int(InputChannelCheck::Word16) << 105 << 104 << false;
        QTest::newRow("DAT 105: 103 fails") << int(InputChannelCheck::Word16) << 105 << 103 << true;
        QTest::newRow("RKS 100: 99 passes") << int(InputChannelCheck::Byte8) << 100 << 99 << false;
        QTest::newRow("RKS 100: 98 fails") << int(InputChannelCheck::Byte8) << 100 << 98 << true;
        QTest::newRow("RKS 5: low bytes, 261 is 5") << int(InputChannelCheck::Byte8) << 5 << 261 << false;
    }
    void channelCheckTolerances()
    {
        QFETCH(int, comparison);
        QFETCH(int, frequency);
        QFETCH(int, measured);
        QFETCH(bool, fails);
        InputChannelCheck check{InputChannelCheck::Comparison(comparison)};
        InputChannelCheck::Settings settings;
        check.reset(0);
        // Settled: well past both settle times.
        const qint64 now = 10000;
        InputChannelCheck::Outcome o = check.check(4, true, frequency, measured, true, settings, now);
        QCOMPARE(o.newFailure, fails);
        QCOMPARE(check.failing(4), fails);
        // Failing on: no new report.
        o = check.check(4, true, frequency, measured, true, settings, now + 300);
        QVERIFY(!o.newFailure);
        // Within the settle time after the output came on, the channel passes.
        check.check(4, false, frequency, measured, true, settings, now + 600);
        o = check.check(4, true, frequency, measured, true, settings, now + 700);
        QVERIFY(!o.newFailure);
        QVERIFY(!check.failing(4));
    }

    void logicCheckWaitsForTheInput()
    {
        InputChannelCheck check(InputChannelCheck::Word16);
        InputChannelCheck::Settings settings; // logical settle 200
        check.reset(0);
        check.check(0, false, 0, 0, false, settings, 1000);
        // On, the input still off for 150 ms: passes; at 250 ms: fails once.
        QVERIFY(!check.check(0, true, 0, 0, false, settings, 1150).newFailure);
        const InputChannelCheck::Outcome late = check.check(0, true, 0, 0, false, settings, 1250);
        QVERIFY(late.newFailure);
        QCOMPARE(late.expected, 1);
        QCOMPARE(late.actual, 0);
        QVERIFY(!check.check(0, true, 0, 0, false, settings, 1500).newFailure);
    }

    void feedbackCheckHoldAndRise()
    {
        FeedbackCheck check;
        check.reset(0);
        QVERIFY(check.checkGroup(0, 0x00, 0x00, 2000, 600, 100).isEmpty());
        // On; the input follows within the rise time.
        QVERIFY(check.checkGroup(0, 0x01, 0x00, 2000, 600, 500).isEmpty());
        QVERIFY(check.checkGroup(0, 0x01, 0x01, 2000, 600, 800).isEmpty());
        // Off; the input holds for less than the hold time, then longer.
        QVERIFY(check.checkGroup(0, 0x00, 0x01, 2000, 600, 2700).isEmpty());
        const QList<FeedbackCheck::Failure> failures = check.checkGroup(0, 0x00, 0x03, 2000, 600, 2900);
        QCOMPARE(failures.size(), 2);
        QCOMPARE(failures.at(0).channel, 0);
        QCOMPARE(failures.at(1).channel, 1);
        QCOMPARE(failures.at(0).offMs, 2100);
    }

    void finderListsEveryAddressAnswer()
    {
        ModuleSim sim;
        QString error;
        QVERIFY(sim.parseConfig("line bench\ndat 2 id DAT3\nrks 10 id RKS-0123456789-ABCDEFGHIJ\n", &error));
        QVERIFY(sim.start(&error));
        QCOMPARE(sim.addresses("bench"), QList<int>({2, 10}));
        QString reply;
        QVERIFY(sim.command("nocr bench 10 on", &reply));
        VisTesterMdlFind finder;
        QCOMPARE(VisTesterMdlFind::probeRequest(10), QByteArray::fromHex("55EF30414D0D"));
        finder.portBox()->setEditText(sim.slavePath("bench"));
        finder.waitSpin()->setValue(100);
        finder.startTests();
        QVERIFY(!finder.startButton()->isEnabled());
        QVERIFY(advanceUntil([&] { return finder.probesDone() >= 33; }));
        QCOMPARE(finder.table()->item(2, 1)->text(), QStringLiteral("DAT3"));
        QCOMPARE(finder.table()->item(2, 0)->text(), QStringLiteral("2"));
        QCOMPARE(finder.table()->item(10, 1)->text(), QStringLiteral("RKS-0123456789-ABCDE")); // 20 characters
        QCOMPARE(finder.table()->item(3, 1)->text(), QString());
        QCOMPARE(finder.table()->item(1, 2)->text(), QStringLiteral("*")); // probed next
        QCOMPARE(sim.requestCount("bench", 2), 1);
        finder.stopTests();
        QVERIFY(advanceUntil([&] { return finder.startButton()->isEnabled(); }));
        QVERIFY(!finder.stopButton()->isEnabled());

        // A port another user holds: the alarm, and the finder stays idle.
        std::unique_ptr<QSerialPort> held(SerialLine::open(sim.slavePath("bench")));
        QVERIFY(held);
        ModalScript modals;
        modals.answer(1);
        QVERIFY(!finder.portConnect());
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Поиск модулей"));
        QVERIFY(modals.seen().at(0).text.contains(QStringLiteral("Ошибка открытия порта!")));
        QVERIFY(finder.startButton()->isEnabled());
    }

    void datTesterHealthyRunLogsNothing()
    {
        Bench bench;
        QVERIFY(bench.start());
        VisTesterMdlDat tester;
        tester.setModuleTest(WemLink(bench.dout));
        tester.setModuleDat(WemLink(bench.dat));
        for (int i = 0; i < 5; ++i)
            tester.frequencyBox(i)->setChecked(true);
        tester.pollSpin()->setValue(20); // raised to 50
        tester.testCycleSpin()->setValue(50);
        tester.logicalSettleSpin()->setValue(0);
        tester.frequencySettleSpin()->setValue(0);
        tester.startTests();
        QCOMPARE(tester.pollSpin()->value(), 50);
        QVERIFY(tester.isRunning());
        QVERIFY(tester.stopButton()->isEnabled());
        QCOMPARE(tester.frequency(), 105);
        // Every step at every frequency: 105, 200, 400, 950 and 0.
        QList<int> seen{tester.frequency()};
        QVERIFY(advanceUntil([&] {
            if (seen.last() != tester.frequency())
                seen.append(tester.frequency());
            return seen.size() > 5;
        }));
        QCOMPARE(seen, QList<int>({105, 200, 400, 950, 0, 105}));
        QVERIFY2(!tester.log()->toPlainText().contains(QStringLiteral("Ошибка")), qPrintable(tester.log()->toPlainText()));
        tester.stopTests();
        QVERIFY(advanceUntil([&] { return !tester.isRunning(); }));
        QVERIFY(tester.startButton()->isEnabled());
        QVERIFY(tester.pollSpin()->isEnabled());
        QVERIFY(tester.log()->toPlainText().contains(QStringLiteral("Порт закрыт...")));
    }

    void brokenChannelIsLoggedOncePerFailure()
    {
        Bench bench;
        QVERIFY(bench.start());
        QVERIFY(bench.sim.setBroken("bench", 2, 5, 0, true));
        VisTesterMdlDat tester;
        tester.setModuleTest(WemLink(bench.dout));
        tester.setModuleDat(WemLink(bench.dat));
        // Only the on/off step, only the logic test.
        tester.testBox(1)->setChecked(false);
        tester.testBox(2)->setChecked(false);
        for (int i = 1; i < 5; ++i)
            tester.frequencyBox(i)->setChecked(false);
        tester.pollSpin()->setValue(50);
        tester.testCycleSpin()->setValue(200); // four ticks a pattern
        tester.logicalSettleSpin()->setValue(0);
        tester.startTests();
        QCOMPARE(tester.frequency(), 0);
        // Patterns 0 .. 5 checked: channel 6 driven on three times (even patterns).
        QVERIFY(advanceUntil([&] { return tester.count() >= 7; }));
        const QString log = tester.log()->toPlainText();
        QCOMPARE(countOf(log, QStringLiteral("Ошибка! Канал: 6. Выход: 1. Вход: 0")), 3);
        QCOMPARE(countOf(log, QStringLiteral("Ошибка!")), 3);
    }

    void rksTesterAndLinkErrors()
    {
        Bench bench;
        QVERIFY(bench.start());
        VisTesterMdlRKS tester;
        tester.startTests();
        QVERIFY(tester.log()->toPlainText().contains(QStringLiteral("Ошибка определения тестирующего модуля!")));
        tester.setModuleTest(WemLink(bench.dout));
        tester.setModuleRks(WemLink(bench.dat)); // a DAT is no RKS
        tester.startTests();
        QVERIFY(tester.log()->toPlainText().contains(QStringLiteral("Ошибка определения модуля RKS!")));
        tester.setModuleRks(WemLink(bench.rks));
        for (int i = 0; i < 4; ++i)
            tester.frequencyBox(i)->setChecked(i == 0);
        tester.frequencyBox(4)->setChecked(true);
        tester.testCycleSpin()->setValue(100);
        tester.frequencySettleSpin()->setValue(0);
        tester.logicalSettleSpin()->setValue(0);
        tester.startTests();
        QCOMPARE(tester.frequency(), 100);
        QVERIFY(advanceUntil([&] { return tester.frequency() == 0 && tester.count() > 3; }));
        QVERIFY2(!tester.log()->toPlainText().contains(QStringLiteral("Ошибка!")), qPrintable(tester.log()->toPlainText()));
        // A silent module under test: logged on every tick, the run goes on.
        QVERIFY(bench.sim.setSilent("bench", 3, true));
        bench.rks->setTimeOut(300);
        const int ticks = tester.ticksDone();
        QVERIFY(advanceUntil([&] { return tester.ticksDone() > ticks + 2; }));
        QVERIFY(countOf(tester.log()->toPlainText(), QStringLiteral("Ошибка связи! RKS")) >= 2);
        QVERIFY(tester.isRunning());
    }

    void dioTesterPassesFeedbackWithinItsTimes()
    {
        Bench bench;
        QVERIFY(bench.start());
        DioScreen tester;
        tester.setModule(WemLink(bench.dio));
        tester.testCycleSpin()->setValue(1000);
        tester.startTests();
        QVERIFY(tester.isRunning());
        QVERIFY(runUntil(tester, [&] { return tester.step() == 1 && tester.count() > 3; }));
        QVERIFY2(!tester.log()->toPlainText().contains(QStringLiteral("Ошибка")), qPrintable(tester.log()->toPlainText()));
        QCOMPARE(tester.inputHistory().size(), VisTesterModules::historySize);
        tester.stopTests();
        QVERIFY(runUntil(tester, [&] { return !tester.isRunning(); }));
    }

    void dioStuckChannelGivesTheFullReportAndStops()
    {
        Bench bench;
        QVERIFY(bench.start());
        QVERIFY(bench.sim.setBroken("bench", 4, 3, 0, true)); // the first eight, channel 4; the others still hold
        DioScreen tester;
        tester.setModule(WemLink(bench.dio));
        tester.startTests();
        QVERIFY(runUntil(tester, [&] { return !tester.isRunning(); }));
        const QStringList lines = tester.log()->toPlainText().split('\n');
        const int at = lines.indexOf(QRegularExpression(QStringLiteral("^Ошибка! Восьмерка: 1\\. Канал: 4\\. .*")));
        QVERIFY2(at > 0, qPrintable(lines.join('\n')));
        QVERIFY2(lines.at(at).contains(QStringLiteral("Выход: 1 (0x0F/0x0F). Входа: 0 (0xF7).")), qPrintable(lines.at(at)));
        QVERIFY(lines.at(at + 1).contains(QStringLiteral("ctrlMaxTime:")));
        QVERIFY(lines.at(at + 2).startsWith(QStringLiteral("  Out: 11 : 0x55 0x24 0x0F")));
        QVERIFY(lines.at(at + 3).startsWith(QStringLiteral("  80: 9 : ")));
        QVERIFY(lines.at(at + 4).startsWith(QStringLiteral("  In: 9 : ")));
        QCOMPARE(lines.at(at + 5), QStringLiteral("  req: ") + QString(7, ' ') + "0");
        QCOMPARE(lines.at(at + 6).size(), 74);
        QCOMPARE(lines.at(at + 6).at(10), QChar('1'));
        QCOMPARE(lines.at(at + 6).at(73), QChar('8'));
        QVERIFY(lines.at(at + 7).startsWith(QStringLiteral("  H: ")));
        QVERIFY(lines.at(at + 8).startsWith(QStringLiteral("  H: ")));
        QVERIFY(tester.startButton()->isEnabled());
        QCOMPARE(countOf(tester.log()->toPlainText(), QStringLiteral("Ошибка! Восьмерка")), 1);
    }

    // The line of the module under test cannot be used: the message, and no run.
    void testersReportAnUnusableLine_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("message");
        QTest::newRow("module on no line") << "noline" << "Ошибка определения порта!";
        QTest::newRow("no such port") << "missing" << "Ошибка открытия порта!";
        QTest::newRow("port held by another") << "held" << "Ошибка открытия порта!";
    }
    void testersReportAnUnusableLine()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, message);
        Bench bench;
        QVERIFY(bench.start());
        std::unique_ptr<QSerialPort> held;
        CpmDIO4 looseDio;
        CpmDOUTTester looseDout;
        if (trouble == "missing")
            bench.line->setPortName("/dev/no-such-port");
        if (trouble == "held")
            held.reset(SerialLine::open(bench.line->portName()));
        const bool noLine = trouble == "noline";
        VisTesterModules dio;
        dio.setModule(WemLink(noLine ? &looseDio : bench.dio));
        VisTesterMdlDat dat;
        dat.setModuleTest(WemLink(noLine ? &looseDout : bench.dout));
        dat.setModuleDat(WemLink(bench.dat));
        dio.startTests();
        dat.startTests();
        for (VisModuleTester *tester : {static_cast<VisModuleTester *>(&dio), static_cast<VisModuleTester *>(&dat)}) {
            QVERIFY2(tester->log()->toPlainText().endsWith(message), qPrintable(tester->log()->toPlainText()));
            QVERIFY(!tester->isRunning());
            QVERIFY(tester->startButton()->isEnabled());
            QVERIFY(!tester->stopButton()->isEnabled());
        }
    }

    // A module that does not answer holds its screen's exchanges, never the GUI thread.
    void silentModuleStallsOnlyItsScreen()
    {
        Bench bench;
        QVERIFY(bench.start());
        QVERIFY(bench.sim.setSilent("bench", 4, true));
        const int answerMs = 1000;
        bench.dio->setTimeOut(answerMs);
        auto tester = std::make_unique<VisTesterModules>();
        tester->setModule(WemLink(bench.dio));
        tester->startTests();
        QVERIFY(tester->isRunning());
        // The first tick, and the pause before the request: the request now waits its
        // second for an answer on the screen's thread.
        const int asked = bench.sim.requestCount("bench", 4);
        QVERIFY(advanceUntil([&] { return bench.sim.requestCount("bench", 4) > asked; }));
        QElapsedTimer held;
        held.start();
        for (int i = 0; i < 10; ++i) {
            WemClock::advance(5);
            QCoreApplication::processEvents();
        }
        QVERIFY2(held.elapsed() < StallMeter::boundBelow(answerMs), qPrintable(QString::number(held.elapsed())));
        QCOMPARE(tester->ticksDone(), 0);
        // The screen goes while its exchange waits: the wait is cut short.
        held.restart();
        tester.reset();
        QVERIFY2(held.elapsed() < StallMeter::boundBelow(answerMs), qPrintable(QString::number(held.elapsed())));
    }

    void goingModuleEndsTheRun()
    {
        Bench bench;
        QVERIFY(bench.start());
        VisTesterModules tester;
        tester.setModule(WemLink(bench.dio));
        tester.startTests();
        QVERIFY(advanceUntil([&] { return tester.ticksDone() > 2; }));
        delete bench.dio;
        QVERIFY(!tester.isRunning());
        QVERIFY(tester.startButton()->isEnabled());
        WemClock::advance(500);
        QCoreApplication::processEvents();
    }
};

WEM_TEST_MAIN(TestModuleTesters)
#include "tst_moduletesters.moc"
