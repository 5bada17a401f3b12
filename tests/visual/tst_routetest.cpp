// The route test: from the last unit of its list to the first, the manual-alarm command on
// three cycles and then the alarm reset to each unit's machine, and the road of those
// commands: the machine panel's rights for every machine and one confirmation of the
// whole test at the start, then each command checked again, journalled as the machine
// panel journals it and queued; a command that cannot go stops the test there.

#include "tests/support/wemtest.h"

#include "app/cardconfirmdialog.h"
#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/vismessagedialog.h"
#include "core/wemuserexrecords.h"
#include "equipment/eqmchb.h"
#include "tests/support/confirmationanswer.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/modalscript.h"
#include "tests/support/panelplant.h"
#include "tests/support/screenfit.h"
#include "tests/support/stdoutcapture.h"
#include "visual/visgroupctrl.h"
#include "visual/visgrouptest.h"
#include "visual/vissequencedtest.h"

#include <QSignalSpy>

namespace {

const QString alarmText = QStringLiteral("Руч.АВАРИЯ");
const QString resetText = QStringLiteral("Сброс аварии");
const QString noRight = QStringLiteral("Недостаточно прав на выполнение операции!");

// The machine panel's operation of a command of the machine.
QString operation(const QString &machine, const QString &right)
{
    return QStringLiteral("Mchb~%1~Режим работы~%2").arg(machine, right);
}

// Units "Нория 1" (U1, machine M1), "Пустой" (U2, no machine) and "Шнек 4" (U3, machine
// M3) in the plant with its warning bell, and the test "Test" over them under the
// screens' test group; the journal goes to the plant's message store.
struct RouteTestPlant : PanelPlant
{
    EquipmentUnit *u2 = new EquipmentUnit;
    EquipmentUnit *u3 = new EquipmentUnit;
    EqMCHB *m1 = new EqMCHB;
    EqMCHB *m3 = new EqMCHB;
    VisGroupTest *tests = new VisGroupTest;
    VisSequencedTest *test = new VisSequencedTest;

    RouteTestPlant()
    {
        unit->setObjectName("U1");
        unit->setTitle("Нория 1");
        u2->setObjectName("U2");
        u2->setTitle("Пустой");
        u3->setObjectName("U3");
        u3->setTitle("Шнек 4");
        if (!group.addChild(u2) || !group.addChild(u3))
            qFatal("the units do not fit");
        addMachine(unit, m1, "M1");
        addMachine(u3, m3, "M3");
        group.setBeepTagName("BEEP");
        provider.addTag("Line.BEEP", IWemCurrentTag::TagInt, 0);
        project.setObjectName("Screens");
        tests->setObjectName("Tests");
        test->setObjectName("Test");
        if (!project.addChild(tests) || !tests->addChild(test))
            qFatal("the route test does not fit");
        test->setUsedEqus({WemLink(unit), WemLink(u2), WemLink(u3)});
    }
    ~RouteTestPlant() { stop(); }
    void addMachine(EquipmentUnit *owner, EqMCHB *machine, const QString &name)
    {
        machine->setObjectName(name);
        machine->setProperty("tagName", name);
        if (!owner->addChild(machine))
            qFatal("the machine does not fit");
        for (const char *suffix : {"Sost", "Plata", "Control", "Blok"})
            provider.addTag(QStringLiteral("Line.MCHB_%1_%2").arg(name, suffix), IWemCurrentTag::TagInt, 0);
    }
    void runAll()
    {
        group.start(&controller);
        project.start(&controller);
        controller.start();
        running = true;
        tick();
    }
    void stop()
    {
        if (!running)
            return;
        running = false;
        project.workStop();
        group.workStop();
    }
    // The button's press, the operator confirming the test.
    bool startConfirmed()
    {
        ModalScript modals;
        modals.answer(answerConfirmation(true));
        test->doAction(nullptr, {});
        return modals.seen().size() == 1 && test->step() == VisSequencedTest::NextUnit;
    }
    // The control words written, as "M3:8".
    QStringList commands() const
    {
        QStringList list;
        for (const FakeTagProvider::Write &w : provider.writes()) {
            const QString machine = w.name.section('_', 1, 1);
            list << machine + ":" + w.value.toString();
        }
        return list;
    }
    // The commands written, as the journal names them.
    QStringList commandsAsJournalled() const
    {
        QStringList list;
        for (const QString &command : commands())
            list << QStringLiteral("%1|%2").arg(command.startsWith("M3") ? "Шнек 4" : "Нория 1",
                                                command.endsWith(":8") ? alarmText : resetText);
        return list;
    }
    bool running = false;
};

} // namespace

class TestRouteTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void init() { WemClock::useTestClock(); }

    void placement()
    {
        VisualProject project;
        VisGroupTest group;
        VisGroupCtrl controllers;
        VisSequencedTest test;
        QVERIFY(group.canBeChildOf(&project, 0));
        QVERIFY(!group.canBeChildOf(&controllers, 0));
        QVERIFY(test.canBeChildOf(&group, 0));
        QVERIFY(!test.canBeChildOf(&controllers, 0));
        QVERIFY(group.canAddChild(&test));
        QVERIFY(!group.canAddChild(&controllers));
        QVERIFY(test.problems(0).isEmpty());
        QVERIFY(test.confirmAction({}) && test.actionDone({}));
    }

    void machinesAreTestedFromTheLastUnitToTheFirst()
    {
        RouteTestPlant plant;
        plant.runAll();
        StdoutCapture out;
        QVERIFY(plant.startConfirmed());
        // Cycle by cycle: pick M3 (and arm at once), arm, three alarms, reset; U2 costs
        // one cycle; then M1 the same way; then the end.
        const QList<int> steps{1, 2, 2, 2, 3, 4, 4, 1, 2, 2, 2, 3, 4, 0};
        QList<int> seen;
        for (int i = 0; i < steps.size(); ++i) {
            plant.tick();
            seen << plant.test->step();
        }
        QCOMPARE(seen, steps);
        plant.tick();
        QCOMPARE(plant.commands(), (QStringList{"M3:8", "M3:8", "M3:8", "M3:4", "M1:8", "M1:8", "M1:8", "M1:4"}));
        const QString trace = out.text();
        QCOMPARE(trace.count("route test finished"), 1);
        QVERIFY(trace.contains("Test"));
    }

    // The operator's user holds exactly the machine panel's rights of the two commands for
    // both machines: one confirmation names the route and offers the bell, and every
    // command is journalled as the machine panel journals it before it is written.
    void eachCommandIsJournalledBeforeItIsQueued()
    {
        RouteTestPlant plant;
        plant.rules({"+" + operation("Шнек 4", "Авария"), "+" + operation("Шнек 4", "Рестарт"),
                     "+" + operation("Нория 1", "Авария"), "+" + operation("Нория 1", "Рестарт")});
        plant.runAll();
        ModalScript modals;
        QString question;
        bool bellOffered = false;
        modals.answer(answerConfirmation(true, &question, &bellOffered));
        QVERIFY(plant.test->doAction(nullptr, {}));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(question, QString("Выполнить тест маршрута\n«Шнек 4 – Нория 1»?"));
        QVERIFY(bellOffered);
        QVERIFY(plant.store.savedTexts.isEmpty());
        // Whether a command was queued as each journal row was written.
        QList<bool> queuedAtJournal;
        plant.store.onSavedText = [&] {
            queuedAtJournal << (plant.m1->controlTag().writePending || plant.m3->controlTag().writePending);
        };

        for (int i = 0; i < 15; ++i) {
            plant.tick();
            // What is written was journalled first, in the same order; at most the command
            // queued in this cycle waits for the machine's next refresh.
            const QStringList written = plant.commandsAsJournalled();
            const QStringList journal = plant.journal();
            QCOMPARE(journal.mid(0, written.size()), written);
            QVERIFY2(journal.size() - written.size() <= 1, qPrintable(journal.join(", ")));
        }
        QCOMPARE(plant.journal(), (QStringList{"Шнек 4|" + alarmText, "Шнек 4|" + alarmText, "Шнек 4|" + alarmText,
                                              "Шнек 4|" + resetText, "Нория 1|" + alarmText, "Нория 1|" + alarmText,
                                              "Нория 1|" + alarmText, "Нория 1|" + resetText}));
        QCOMPARE(plant.commands().size(), 8);
        QCOMPARE(queuedAtJournal, QVector<bool>(8, false).toList());
        for (const FakeMessageStore::SavedText &record : plant.store.savedTexts) {
            QCOMPARE(record.messageText, QString("Изменение режима работы"));
            QCOMPARE(record.textColor, 8454016);
            QCOMPARE(record.userId, 12);
        }
        QCOMPARE(modals.seen().size(), 1);
    }

    // Rules that want a card for commands of the route's machines: the card is asked once
    // for the whole start, before its one confirmation, however many of the test's
    // commands want it; then every command goes.
    void theCardIsAskedOncePerStart_data()
    {
        QTest::addColumn<QString>("carded"); // the operations the rules want the card for
        QTest::addColumn<int>("cards");
        QTest::newRow("every machine command") << "Mchb~*" << 1;
        QTest::newRow("the manual alarms") << "Mchb~*~Режим работы~Авария" << 1;
        QTest::newRow("the last machine's reset alone") << operation("Нория 1", "Рестарт") << 1;
        QTest::newRow("none of the test's commands") << "Seqc~*" << 0;
    }
    void theCardIsAskedOncePerStart()
    {
        QFETCH(QString, carded);
        QFETCH(int, cards);
        RouteTestPlant plant;
        FakeCardReader reader;
        plant.project.setCardReader(WemLink(&reader));
        makeCardUser(plant.project.user(), carded);
        plant.runAll();
        ModalScript modals;
        for (int i = 0; i < cards; ++i)
            modals.answer(layCardAfter(reader, [] { WemClock::advance(CardConfirmDialog::pollIntervalMs); }));
        modals.answer(answerConfirmation(true));
        QVERIFY(plant.test->doAction(nullptr, {}));
        QStringList asked;
        for (const auto &seen : modals.seen())
            asked << seen.className;
        QStringList expected;
        for (int i = 0; i < cards; ++i)
            expected << QStringLiteral("CardConfirmDialog");
        QCOMPARE(asked, expected << QStringLiteral("VisMchbControlConfirm"));
        QCOMPARE(modals.pending(), 0);
        plant.tick(15);
        QCOMPARE(plant.commands().size(), 8);
        QCOMPARE(modals.seen().size(), cards + 1);
    }

    // The confirmation names the route by its first and last machine, whole however long
    // their titles.
    void theConfirmationNamesTheRouteWhole_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("short titles") << "Шнек 4" << "Нория 1";
        QTest::newRow("long titles") << "Скребковый конвейер загрузки силосов 3" << "Нория приёмного устройства 1";
    }
    void theConfirmationNamesTheRouteWhole()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        RouteTestPlant plant;
        plant.u3->setTitle(first);
        plant.unit->setTitle(last);
        plant.runAll();
        ModalScript modals;
        QString question;
        QStringList cut;
        modals.answer([&](QDialog *d) {
            cut = screenfit::cutCaptions(d);
            // The question and the warning below it lie whole in their frame.
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            QWidget *frame = dialog ? dialog->questionLabel()->parentWidget() : nullptr;
            for (QWidget *part : frame ? frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
                                       : QList<QWidget *>()) {
                if (!frame->rect().contains(part->geometry()))
                    cut << QStringLiteral("%1 at %2,%3 %4x%5 out of its frame %6x%7")
                               .arg(part->metaObject()->className())
                               .arg(part->x())
                               .arg(part->y())
                               .arg(part->width())
                               .arg(part->height())
                               .arg(frame->width())
                               .arg(frame->height());
            }
            if (!qEnvironmentVariableIsEmpty("WEM_SCREENSHOT_DIR"))
                d->grab().save(qEnvironmentVariable("WEM_SCREENSHOT_DIR") + "/routetest-" + QTest::currentDataTag()
                               + ".png");
            return answerConfirmation(false, &question)(d);
        });
        QVERIFY(!plant.test->startTests());
        QCOMPARE(question, QStringLiteral("Выполнить тест маршрута\n«%1 – %2»?").arg(first, last));
        QCOMPARE(cut.join("; "), QString());
    }

    // A machine of the route the user may not command, or that cannot take the commands:
    // the test does not start, the operator reads which machine, and nothing is asked,
    // journalled or sent.
    void aStartThatCannotCommandEveryMachineSendsNothing_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("told");

        const QStringList all{"+" + operation("Шнек 4", "Авария"), "+" + operation("Шнек 4", "Рестарт"),
                              "+" + operation("Нория 1", "Авария"), "+" + operation("Нория 1", "Рестарт")};
        const QString up = QStringLiteral("up");
        QTest::newRow("machine commands denied") << QStringList{"+*", "-Mchb~*~Режим работы~*"} << up
                                                 << "Шнек 4: " + noRight;
        QTest::newRow("no manual alarm") << QStringList{all.at(1), all.at(3)} << up << "Шнек 4: " + noRight;
        QTest::newRow("no reset of the first machine") << QStringList{all.at(0), all.at(2), all.at(3)} << up
                                                       << "Шнек 4: " + noRight;
        QTest::newRow("no right on the second machine") << QStringList(all.mid(0, 2)) << up << "Нория 1: " + noRight;
        QTest::newRow("link down") << all << QString("down")
                                   << QString("Шнек 4: Нет связи с контроллером. Команда не отправлена.");
        QTest::newRow("register not read since the link came back")
            << all << QString("back")
            << QString("Шнек 4: Состояние устройства ещё не прочитано после восстановления связи. "
                       "Команда не отправлена.");
    }
    void aStartThatCannotCommandEveryMachineSendsNothing()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, link);
        QFETCH(QString, told);
        RouteTestPlant plant;
        plant.rules(rules);
        plant.runAll();
        if (link != "up") {
            plant.provider.setReady(false);
            plant.tick();
        }
        if (link == "back")
            plant.provider.setReady(true);
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        QVERIFY(!plant.test->startTests());
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QString("VisMessageDialog"));
        QCOMPARE(modals.seen().first().text, "Тест маршрута не запущен.\n" + told);
        QCOMPARE(plant.test->step(), 0);
        QCOMPARE(plant.test->queuedUnits(), 0);
        plant.provider.setReady(true);
        plant.tick(15);
        QVERIFY(plant.provider.writes().isEmpty());
        QVERIFY(plant.store.savedTexts.isEmpty());
    }

    // The test under way, on the first machine after its first manual alarm: a command
    // that can no longer go stops the test there, tells the operator on which machine,
    // and nothing further is journalled or sent.
    void aCommandThatCannotGoStopsTheTestThere_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("logged out") << QString("logged out") << noRight;
        QTest::newRow("rights withdrawn") << QString("rights withdrawn") << noRight;
        QTest::newRow("link down") << QString("link down") << QString("Нет связи с контроллером. Команда не отправлена.");
    }
    void aCommandThatCannotGoStopsTheTestThere()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        RouteTestPlant plant;
        plant.runAll();
        QVERIFY(plant.startConfirmed());
        plant.tick(3); // pick, arm, the first manual alarm of M3
        QCOMPARE(plant.journal(), QStringList{"Шнек 4|" + alarmText});

        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        if (fault == "logged out") {
            plant.project.user()->clear();
        } else if (fault == "rights withdrawn") {
            plant.rules({"+" + operation("Нория 1", "Авария")});
        } else {
            plant.provider.setReady(false);
        }
        const int written = plant.provider.writes().size();
        plant.tick();
        QCOMPARE(plant.test->step(), 0);
        QCOMPARE(plant.test->queuedUnits(), 0);
        QCOMPARE(plant.test->currentMachine(), nullptr);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, "Тест маршрута остановлен.\nШнек 4: " + reason);

        plant.provider.setReady(true);
        plant.tick(15);
        QCOMPARE(plant.journal(), QStringList{"Шнек 4|" + alarmText});
        // At most the alarm journalled before the fault, once the link is back.
        QVERIFY2(plant.provider.writes().size() <= qMax(written, 1), qPrintable(plant.commands().join(", ")));
        QVERIFY(!plant.commands().contains("M1:8"));
        QCOMPARE(modals.seen().size(), 1);
    }

    void aDeclinedConfirmationSendsNothing()
    {
        RouteTestPlant plant;
        plant.runAll();
        ModalScript modals;
        modals.answer(answerConfirmation(false));
        QVERIFY(!plant.test->startTests());
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QString("VisMchbControlConfirm"));
        QCOMPARE(plant.test->step(), 0);
        plant.tick(15);
        QVERIFY(plant.provider.writes().isEmpty());
        QVERIFY(plant.store.savedTexts.isEmpty());
    }

    void aSecondPressWhileConfirmingStartsOnce()
    {
        RouteTestPlant plant;
        plant.runAll();
        ModalScript modals;
        bool secondStarted = true;
        modals.answer([&](QDialog *d) {
            secondStarted = plant.test->startTests();
            return answerConfirmation(true)(d);
        });
        QVERIFY(plant.test->startTests());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(!secondStarted);
        QCOMPARE(plant.test->queuedUnits(), 3);
    }

    void anEmptyListEndsAtTheNextRefresh()
    {
        RouteTestPlant plant;
        plant.test->setUsedEqus({});
        plant.runAll();
        StdoutCapture out;
        ModalScript modals;
        QVERIFY(plant.test->startTests());
        // Nothing to command: nothing to confirm.
        QVERIFY(modals.seen().isEmpty());
        plant.tick();
        QCOMPARE(plant.test->step(), 0);
        QVERIFY(out.text().contains("route test finished"));
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void aTestStartsOnlyWhenRunningAndForALoggedInUser()
    {
        RouteTestPlant plant;
        ModalScript modals;
        QVERIFY(!plant.test->startTests());
        plant.project.user()->clear();
        plant.runAll();
        QVERIFY(!plant.test->startTests());
        QCOMPARE(plant.test->step(), 0);
        QVERIFY(modals.seen().isEmpty());
        plant.project.user()->setClassic("Иванов", 5, {});
        QVERIFY(plant.startConfirmed());
        plant.stop();
        QVERIFY(!plant.test->startTests());
        QCOMPARE(plant.test->step(), 0);
        QVERIFY(plant.store.savedTexts.isEmpty());
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void aRestartInMidSequenceResetsTheInterruptedMachine()
    {
        RouteTestPlant plant;
        plant.runAll();
        QVERIFY(plant.startConfirmed());
        plant.tick(4); // pick, arm, two alarms for M3
        QCOMPARE(plant.test->currentMachine(), plant.m3);
        QVERIFY(plant.startConfirmed());
        // The reset is journalled as it is queued, as every command of the test.
        QCOMPARE(plant.journal(),
                 (QStringList{"Шнек 4|" + alarmText, "Шнек 4|" + alarmText, "Шнек 4|" + resetText}));
        plant.tick();
        // The queued reset of M3 went out with the restart; the last unit is taken again.
        QCOMPARE(plant.commands(), (QStringList{"M3:8", "M3:4"}));
        QCOMPARE(plant.test->currentMachine(), plant.m3);
        QCOMPARE(plant.test->queuedUnits(), 2 + 2);
    }

    void aStopInMidSequenceLogsTheMachineLeftInAlarm()
    {
        RouteTestPlant plant;
        initClassLogger(QString());
        classLogger()->addSender("VisSequencedTest", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        plant.runAll();
        QVERIFY(plant.startConfirmed());
        plant.tick(3);
        plant.stop();
        QCOMPARE(plant.test->step(), 0);
        QCOMPARE(plant.test->queuedUnits(), 0);
        QStringList lines;
        for (const QList<QVariant> &entry : logged)
            lines << entry.at(0).toString();
        QVERIFY2(lines.join("\n").contains("M3"), qPrintable(lines.join("\n")));
    }
};

WEM_TEST_MAIN(TestRouteTest)
#include "tst_routetest.moc"
