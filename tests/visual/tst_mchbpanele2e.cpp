// A machine command from the operator's press to the plant: an operator logged in
// against a real message database clicks the machine's picture, presses "ВКЛ" on the
// machine's sub-panel of the unit panel that opens, rings the warning bell and
// confirms; the journal row lands in the message database and the control tag reaches
// the KvBus simulator in the cycle that follows. Runs embedded and, as
// visual/mchbpanele2e@server, through a Firebird server.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "equipment/eqmchb.h"
#include "equipment/qactivelabel.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "providers/db/stationdblogin.h"
#include "tests/support/modalscript.h"
#include "tests/support/testvisuals.h"
#include "tests/support/unitpanelsite.h"
#include "visual/vismchbeditor.h"
#include "visual/visuniteditor.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

namespace {

const QString sost = QStringLiteral("Line.MCHB_K1_Sost");
const QString control = QStringLiteral("Line.MCHB_K1_Control");
const QString bell = QStringLiteral("Line.BEEP");
const QString operatorName = QStringLiteral("Иванов");
const QString place = QStringLiteral("Весовая");

// The operator station with a real message database as its journal and user store, a
// screen with the unit's picture and the unit panel, and the plant: machine K1
// ("Конвейер" in the unit "Silo 4") on the KvBus simulator, with the warning bell of
// its line.
struct Site : UnitPanelSite<TestSubUnit>
{
    EqMCHB *machine = line.plant.add(new EqMCHB);

    Site()
    {
        machine->setTitle(QStringLiteral("Конвейер"));
        line.plant.group.setBeepTagName(QStringLiteral("BEEP"));
        line.sim.addTag(sost, KvBusTag::ttINT, 1);
        line.sim.addTag(QStringLiteral("Line.MCHB_K1_Plata"), KvBusTag::ttINT, 1);
        line.sim.addTag(control, KvBusTag::ttINT, 0x20);
        line.sim.addTag(QStringLiteral("Line.MCHB_K1_Blok"), KvBusTag::ttINT, 0);
        line.sim.addTag(QStringLiteral("Line.MCHB_K1_Channel1"), KvBusTag::ttINT, 0x0305);
        line.sim.addTag(bell, KvBusTag::ttINT, 0);
    }
};

} // namespace

class TestMchbPanelE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The database providers take their login from the station's file.
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
    }

    void init() { WemClock::useTestClock(); }
    void cleanup() { deletePostedObjects(); }

    void manualOnFromPressToPlant()
    {
        // The plant runs and the machine reads its state from the simulator.
        Site site;
        QCOMPARE(site.openAndRun(operatorName, QStringLiteral("секрет")), QString());
        const int userId = site.database.getUserId(operatorName);
        QVERIFY(userId > 1);
        QCOMPARE(site.machine->controlValue(), 0x20);
        QCOMPARE(site.machine->controlMode(), int(EqMCHB::AutomaticMode));

        // The operator logs in.
        ModalScript modals;
        site.logIn(modals, operatorName, QStringLiteral("секрет"));
        QCOMPARE(site.station.user()->kind, 1);
        QCOMPARE(site.station.user()->id, userId);
        QVERIFY(site.station.screens->placeId() >= 0);

        // A click on the machine's picture opens the unit panel with its sub-panel.
        emit site.picture->activated();
        QVERIFY(site.unitPanel->panel() && !site.unitPanel->panel()->isHidden());
        QCOMPARE(site.unitPanel->shownSubPanels().size(), 1);
        auto *sub = qobject_cast<VisMchbEditor *>(site.unitPanel->shownSubPanels().first());
        QVERIFY(sub);
        VisMchbEditor &panel = *sub;
        QCOMPARE(panel.equipment(), site.machine);
        QCOMPARE(panel.titleLabel()->text(), QString("Silo 4 Конвейер"));
        QCOMPARE(panel.bellTagName(), bell);
        QCOMPARE(panel.stateLabel()->text(), QString("Работает"));

        // "ВКЛ" with the warning bell: the bell tag goes to 1 in the plant, the plant
        // lets it fall back after a while, and only then is the command confirmed.
        QString question;
        bool bellRangInThePlant = false;
        int cyclesUntilConfirmed = 0;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            question = dialog->questionLabel()->text();
            QSignalSpy accepted(dialog, &QDialog::accepted);
            dialog->bellOption()->setChecked(true);
            dialog->executeButton()->click();
            for (int cycle = 1; cycle <= 40 && accepted.isEmpty(); ++cycle) {
                if (!site.line.tick())
                    break;
                cyclesUntilConfirmed = cycle;
                if (site.line.sim.valueOf(bell).toInt() == 1) {
                    bellRangInThePlant = true;
                    if (cycle >= 4)
                        site.line.sim.setValue(bell, 0);
                }
            }
            return accepted.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QTest::mousePress(panel.manualOnButton(), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(question, QString("Выполнить перевод в режим ВКЛ?"));
        QVERIFY(bellRangInThePlant);
        // At least the bell's 3 s, and well before the 30 s cap: the plant's bell ended it.
        QVERIFY2(cyclesUntilConfirmed >= 4 && cyclesUntilConfirmed < 30, qPrintable(QString::number(cyclesUntilConfirmed)));
        // Nothing of the command has gone yet.
        QCOMPARE(site.line.sim.valueOf(control), QVariant(0x20));

        // The journal row is in the message database.
        const QList<WemJournalRecord> rows = site.journalOf(QStringLiteral("Руч.ВКЛ"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().ruleName, QString("Изменение режима работы"));
        QVERIFY2(rows.first().tagDescription.contains(QStringLiteral("Silo 4 Конвейер")),
                 qPrintable(rows.first().tagDescription));
        QCOMPARE(rows.first().userName, operatorName);
        QCOMPARE(rows.first().placeName, place);

        // The machine writes the command after its next read; the client sends it in the
        // cycle that follows.
        int cycles = 0;
        while (site.line.sim.valueOf(control).toInt() != 0x23 && cycles < 2) {
            QVERIFY(site.line.tick());
            ++cycles;
        }
        QCOMPARE(site.line.sim.valueOf(control), QVariant(0x23));
        int controlWrites = 0;
        for (const KvBusSimServer::Write &w : site.line.sim.writes())
            if (w.name == control)
                ++controlWrites;
        QCOMPARE(controlWrites, 1);

        // The plant's answer reaches the panel at its own refresh.
        for (int i = 0; i < 2 && site.machine->controlMode() != EqMCHB::ManualOnMode; ++i)
            QVERIFY(site.line.tick());
        WemClock::advance(500);
        QVERIFY(panel.manualOnButton()->isDown());
        QVERIFY(!panel.autoButton()->isDown());

        // Pressed again in the mode now set: nothing more goes out and nothing is journalled.
        QTest::mouseRelease(panel.manualOnButton(), Qt::LeftButton);
        QTest::mousePress(panel.manualOnButton(), Qt::LeftButton);
        QVERIFY(site.line.tick());
        QCOMPARE(site.journalOf(QStringLiteral("Руч.ВКЛ")).size(), 1);

        // Logging out closes the panel.
        site.station.screens->logout();
        QVERIFY(site.unitPanel->panel()->isHidden());
    }
};

WEM_TEST_MAIN(TestMchbPanelE2E)
#include "tst_mchbpanele2e.moc"
