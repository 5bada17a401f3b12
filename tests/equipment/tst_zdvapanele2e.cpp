// A gate-valve command from the operator's press to the plant: an operator logged in
// against a real message database clicks the valve's picture, presses the open button
// on the valve's sub-panel of the unit panel that opens and confirms it; the journal
// row lands in the message database, the control word reaches the KvBus simulator in the cycle that
// follows, and the plant's answer shows on the picture and the panel. A drive on the
// same line reads its "R210a" settings row from the register "Reg.R210A": the client
// looks names up ignoring case. Runs embedded and, as equipment/zdvapanele2e@server,
// through a Firebird server.

#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "core/classlogger.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqzdva.h"
#include "equipment/qactivelabel.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "equipment/viszdva.h"
#include "equipment/viszdvaeditor.h"
#include "tests/support/modalscript.h"
#include "tests/support/unitpanelsite.h"
#include "visual/visuniteditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

const QString sost = QStringLiteral("Line.ZDVA_K1_Sost");
const QString control = QStringLiteral("Line.ZDVA_K1_Control");
const QString blok = QStringLiteral("Line.ZDVA_K1_Blok");
const QString operatorName = QStringLiteral("Иванов");
const QString place = QStringLiteral("Весовая");

// The site with a screen of the valve's picture and the unit panel, and on the plant
// gate valve K1 ("Задвижка" in the unit "Silo 4", closed, automatic) and drive D1.
struct Site : UnitPanelSite<VisZDVA>
{
    EqZDVA *valve = line.plant.add(new EqZDVA);
    EqFreqDlt *drive = line.plant.add(new EqFreqDlt, QStringLiteral("D1"));

    Site()
    {
        picture->setEquipment(WemLink(valve));
        picture->setImageName(QStringLiteral("gatevalve"));
        valve->setTitle(QStringLiteral("Задвижка"));
        line.sim.addTag(sost, KvBusTag::ttINT, 1);
        line.sim.addTag(control, KvBusTag::ttINT, 0x10);
        line.sim.addTag(blok, KvBusTag::ttINT, 0);
        for (const char *name : {"SYSTEM.NetAddr", "Reg.R2103", "Reg.R2104", "Reg.R2109", "Reg.R2100",
                                 "Reg.R2101", "Reg.R2002", "Reg.R2001", "Reg.R2000"})
            line.sim.addTag(QStringLiteral("Line.D1") + QLatin1String(name), KvBusTag::ttINT, 0);
        line.sim.addTag(QStringLiteral("Line.D1Reg.R210A"), KvBusTag::ttINT, 41);
    }
    int writesTo(const QString &tag) const
    {
        int count = 0;
        for (const KvBusSimServer::Write &w : line.sim.writes())
            count += w.name == tag;
        return count;
    }
};

} // namespace

class TestZdvaPanelE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
        imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
    }

    void init() { WemClock::useTestClock(); }
    void cleanup() { deletePostedObjects(); }

    void openFromPressToPlant()
    {
        Site site;
        QCOMPARE(site.openAndRun(operatorName, QStringLiteral("секрет")), QString());
        QCOMPARE(site.valve->state(), 1);
        QCOMPARE(site.valve->controlMode(), int(EqZDVA::AutomaticMode));

        ModalScript modals;
        site.logIn(modals, operatorName, QStringLiteral("секрет"));
        QCOMPARE(site.station.user()->kind, 1);

        // The picture shows the closed valve; a click opens the unit panel.
        QVERIFY(site.line.tick());
        QCOMPARE(site.picture->shownIndex(), 1);
        QTest::mouseClick(site.picture->widget(), Qt::LeftButton);
        QVERIFY(site.unitPanel->panel() && !site.unitPanel->panel()->isHidden());
        QCOMPARE(site.unitPanel->shownSubPanels().size(), 2);
        auto *panel = qobject_cast<VisZdvaEditor *>(site.unitPanel->shownSubPanels().first());
        QVERIFY(panel);
        QCOMPARE(panel->titleLabel()->text(), QString("Silo 4 Задвижка"));
        WemClock::advance(500);
        QCOMPARE(panel->stateLabel()->text(), QString("Закрыто"));

        // "Открыто" sets the valve moving: confirmed, as a machine's start is; then the
        // journal row is in the database at once.
        QString asked;
        modals.answer([&asked](QDialog *d) {
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            asked = dialog->questionLabel()->text();
            dialog->bellOption()->setChecked(false);
            dialog->executeButton()->click();
            return dialog->result();
        });
        QTest::mousePress(panel->openedButton(), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(asked, QString("Выполнить перевод в положение \"Открыто\"?"));
        const QList<WemJournalRecord> rows = site.journalOf(QStringLiteral("Руч.Открыто"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().ruleName, QString("Изменение режима работы"));
        QVERIFY2(rows.first().tagDescription.contains(QStringLiteral("Silo 4 Задвижка")),
                 qPrintable(rows.first().tagDescription));
        QCOMPARE(rows.first().userName, operatorName);
        QCOMPARE(rows.first().placeName, place);
        QCOMPARE(site.line.sim.valueOf(control), QVariant(0x10));

        // The valve writes it after its next read; the client sends it in that cycle.
        QVERIFY(site.line.tick());
        if (site.line.sim.valueOf(control).toInt() != 0x13)
            QVERIFY(site.line.tick());
        QCOMPARE(site.line.sim.valueOf(control), QVariant(0x13));
        QCOMPARE(site.writesTo(control), 1);

        // The plant opens the valve: the picture and the panel follow.
        site.line.sim.setValue(sost, 6);
        for (int i = 0; i < 3 && site.picture->shownIndex() != 6; ++i)
            QVERIFY(site.line.tick());
        QCOMPARE(site.picture->shownIndex(), 6);
        WemClock::advance(500);
        QCOMPARE(panel->stateLabel()->text(), QString("Открыто"));
        QVERIFY(panel->openedButton()->isDown());
        QCOMPARE(site.writesTo(control), 1);

        // The drive's settings row with the small "a" reads the register "R210A".
        std::unique_ptr<EqDynamicParameters> table(site.line.plant.unit->createDynamicParameters());
        EqDynamicParameter *temperature = table->row(table->rowCount() - 1);
        QCOMPARE(temperature->caption(), QString("R210a"));
        table->resetTags();
        table->refresh();
        QCOMPARE(temperature->value(), QVariant(41));
        QCOMPARE(site.drive->temperatureText(), QString("41"));

        site.station.screens->logout();
        QVERIFY(site.unitPanel->panel()->isHidden());
    }
};

WEM_TEST_MAIN(TestZdvaPanelE2E)
#include "tst_zdvapanele2e.moc"
