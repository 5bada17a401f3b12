// The ST5 thermometry panel: the tree of silos and modules, the tag server's
// configuration text, the search of a suspension, and the live test whose mode writes
// are renewed on every tick and undone on switching, on leaving and when the page goes.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/thermosiloplant.h"
#include "tests/support/wemtest.h"

#include "admin/visadmindialog.h"
#include "admin/visaetermost5.h"
#include "admin/visaetermost5wdg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

namespace {

// ThermoSiloPlant's silo "S1" (module "A", tags "TA") and a second silo "S2" with module
// "B" (tags "TB") and a thermometry module of another kind; both modules answer the
// mode tags and suspension 2's R and U tags.
struct TwoSilos
{
    ThermoSiloPlant one{{"ПДВ1", "", "П3", "П4", "П5", "П6", "П7", "П8", "П9", "П10", "П11"}};
    EqTermoSK *second = one.plant.addToFolder(new EqTermoSK, QStringLiteral("S2"));
    EqTermoMbST5 *b = new EqTermoMbST5;

    TwoSilos()
    {
        b->setObjectName("B");
        b->setTagPath("TB");
        b->setNames({"Север", "Юг"});
        second->addChild(b);
        for (const QString &path : {QStringLiteral("TA"), QStringLiteral("TB")}) {
            for (const char *suffix : {".Mode", ".ModeResetCnt", ".ModeForcePdv"})
                one.plant.provider.addTag(path + suffix, IWemCurrentTag::TagInt, 0);
            for (int s = 0; s < 6; ++s) {
                one.plant.provider.addTag(path + QString(".PDV2.R%1").arg(s), IWemCurrentTag::TagInt, 530 + s);
                one.plant.provider.addTag(path + QString(".PDV2.U%1").arg(s), IWemCurrentTag::TagInt, 1000 + s);
            }
        }
    }
    WemLinkList links() { return {WemLink(one.silo), WemLink(), WemLink(second)}; }
    // The value last written to the tag (the fake peer does not apply writes), -1 for none.
    int tag(const QString &name)
    {
        const QList<int> written = one.plant.provider.writesTo(name);
        return written.isEmpty() ? -1 : written.last();
    }
    // "Mode/ResetCnt" of both modules.
    QString modes() { return QString("%1/%2 %3/%4").arg(tag("TA.Mode")).arg(tag("TA.ModeResetCnt")).arg(tag("TB.Mode")).arg(tag("TB.ModeResetCnt")); }
};

QTreeWidgetItem *moduleItem(VisAETermoST5Wdg *page, int silo, int module)
{
    return page->tree()->topLevelItem(silo)->child(module);
}

} // namespace

class TestVisAETermoST5 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void init() { WemClock::useTestClock(); }

    void theConfigurationTextIsExact()
    {
        TwoSilos plant;
        auto *empty = plant.one.plant.addToFolder(new EqTermoSK, QStringLiteral("S3"));
        VisAETermoST5Wdg page;
        page.loadSilos({WemLink(plant.one.silo), WemLink(empty)});
        page.tree()->setCurrentItem(page.tree()->topLevelItem(0));
        page.configButton()->click();
        QString expected = "plugin.peripherial:\n  enable: on\n\n  module.TA:\n    portnum:  1\n    enable:   on\n"
                           "    emulate:  false\n    retrial:  3\n    type:     wem.termo5\n    netaddr:  1\n"
                           "    params:\n";
        for (int n = 0; n < 12; ++n)
            expected += QString("      p%1:%2  c  53  0.5\n").arg(n).arg(n <= 9 ? " " : "");
        expected += "\n\nplugin.arctrm:\n  enable: on\n\n  module.arctrm:\n    database: dbtermo\n    schema: AT\n"
                    "    period: 5s\n    size: 1000000\n    sensorCount: 6\n\n    wem.termo5:\n      TA:\n"
                    "        p0:  \"ПДВ1\"\n";
        for (int n = 2; n < 11; ++n)
            expected += QString("        p%1:%2 \"П%3\"\n").arg(n).arg(n <= 9 ? " " : "").arg(n + 1);
        expected += "\n";
        QCOMPARE(page.configView()->toPlainText(), expected);
        QCOMPARE(page.lowerStack()->currentWidget(), page.configView());

        // The other kind and the typed values.
        page.typeBox()->setCurrentIndex(1);
        page.resistanceEdit()->setText("100");
        page.lineResistanceEdit()->setText("1,2");
        page.configButton()->click();
        QVERIFY(page.configView()->toPlainText().contains("      p10:  p  100  1,2\n"));

        // A silo without modules: the headers alone.
        page.tree()->setCurrentItem(page.tree()->topLevelItem(1));
        page.configButton()->click();
        QCOMPARE(page.configView()->toPlainText(),
                 QString("plugin.peripherial:\n  enable: on\n\n\nplugin.arctrm:\n  enable: on\n\n  module.arctrm:\n"
                         "    database: dbtermo\n    schema: AT\n    period: 5s\n    size: 1000000\n"
                         "    sensorCount: 6\n\n    wem.termo5:"));
    }

    void theTestForcesOneSuspensionOnEveryTickAndResetsOnSwitching()
    {
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        VisAETermoST5Wdg page;
        page.loadSilos(plant.links());
        QCOMPARE(page.tree()->topLevelItemCount(), 2);
        QCOMPARE(page.tree()->topLevelItem(1)->childCount(), 1);

        page.tree()->setCurrentItem(moduleItem(&page, 0, 0));
        QVERIFY(page.isTesting());
        QCOMPARE(plant.modes(), QString("1/60 2/60"));
        QCOMPARE(page.suspensionButton(1)->text(), QString("2 : "));
        QCOMPARE(page.suspensionButton(11)->text(), QString("12 : ---"));
        // A button forces its suspension at once.
        page.suspensionButton(2)->click();
        QCOMPARE(plant.tag("TA.ModeForcePdv"), 2);
        QCOMPARE(page.captionLabel()->text(), QString("Модуль: A.   Подвеска: 3 : П3."));
        QCOMPARE(page.testTable()->item(5, 1)->text(), QString("53.0"));
        QCOMPARE(page.testTable()->item(0, 2)->text(), QString("1005"));
        QCOMPARE(page.testTable()->item(5, 0)->text(), QString("22.0"));

        // Renewed at each tick, whatever the module did meanwhile.
        plant.one.plant.provider.clearWrites();
        WemClock::advance(VisAETermoST5Wdg::refreshMs);
        QCOMPARE(plant.one.plant.provider.writesTo("TA.Mode"), QList<int>({1}));
        QCOMPARE(plant.one.plant.provider.writesTo("TB.Mode"), QList<int>({2}));

        // Another module: both reset first, then the new one forced.
        plant.one.plant.provider.clearWrites();
        page.tree()->setCurrentItem(moduleItem(&page, 1, 0));
        QCOMPARE(plant.one.plant.provider.writesTo("TA.Mode"), QList<int>({0, 2}));
        QCOMPARE(plant.one.plant.provider.writesTo("TB.Mode"), QList<int>({0, 1}));
        QCOMPARE(page.suspension(), 0);

        // Leaving the panel ends the test.
        page.fixChanges();
        QVERIFY(!page.isTesting());
        QCOMPARE(plant.modes(), QString("0/0 0/0"));
        plant.one.plant.provider.clearWrites();
        WemClock::advance(2 * VisAETermoST5Wdg::refreshMs);
        QVERIFY(plant.one.plant.provider.writes().isEmpty());
    }

    void theSearchSelectsTheModuleAndItsSuspension()
    {
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        VisAETermoST5Wdg page;
        page.loadSilos(plant.links());
        page.tree()->setCurrentItem(page.tree()->topLevelItem(0));
        page.searchEdit()->setText("юг");
        page.searchButton()->click();
        QCOMPARE(page.tree()->currentItem(), page.tree()->topLevelItem(0));
        page.searchEdit()->setText("Юг");
        page.searchButton()->click();
        QCOMPARE(page.currentModule(), plant.b);
        QCOMPARE(page.suspension(), 1);
        WemClock::advance(VisAETermoST5Wdg::refreshMs);
        QCOMPARE(plant.tag("TB.ModeForcePdv"), 1);
    }

    void escapeAndAPageThatGoesResetTheModes()
    {
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        auto *page = new VisAETermoST5Wdg;
        page->loadSilos(plant.links());
        page->tree()->setCurrentItem(moduleItem(page, 0, 0));
        QCOMPARE(plant.modes(), QString("1/60 2/60"));
        delete page;
        QCOMPARE(plant.modes(), QString("0/0 0/0"));

        // Escape in the dialog leaves the panel.
        VisEditorsGroup group;
        auto *editor = new VisAdminSettingsEditor;
        group.addChild(editor);
        auto *panel = new VisAETermoST5;
        editor->addChild(panel);
        panel->setEqSK(plant.links());
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisAdminDialog *>(d);
            auto *shown = dialog ? dialog->findChild<VisAETermoST5Wdg *>() : nullptr;
            if (!shown)
                return -1;
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(0));
            shown->tree()->setCurrentItem(moduleItem(shown, 1, 0));
            if (plant.modes() != "2/60 1/60")
                return -1;
            plant.one.plant.provider.clearWrites();
            QTest::keyClick(dialog, Qt::Key_Escape);
            // Reset by leaving, before the page went.
            return plant.one.plant.provider.writesTo("TB.Mode") == QList<int>({0}) ? int(QDialog::Rejected) : -1;
        });
        editor->showEditor();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(plant.modes(), QString("0/0 0/0"));
    }

    // A page whose own test does not run leaves the modules' modes alone when it goes:
    // another station may be forcing them.
    void aPageWithoutItsTestWritesNothingWhenItGoes_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("never selected") << "";
        QTest::newRow("a silo selected") << "silo";
        QTest::newRow("test ended by a silo") << "module,silo";
        QTest::newRow("test ended by leaving") << "module,leave";
    }
    void aPageWithoutItsTestWritesNothingWhenItGoes()
    {
        QFETCH(QString, steps);
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        auto *page = new VisAETermoST5Wdg;
        page->loadSilos(plant.links());
        for (const QString &step : steps.split(',', Qt::SkipEmptyParts)) {
            if (step == "silo")
                page->tree()->setCurrentItem(page->tree()->topLevelItem(0));
            else if (step == "module")
                page->tree()->setCurrentItem(moduleItem(page, 0, 0));
            else
                page->fixChanges();
        }
        QVERIFY(!page->isTesting());
        plant.one.plant.provider.clearWrites();
        delete page;
        QVERIFY(plant.one.plant.provider.writes().isEmpty());
    }

    void thePanelIsMadeByNameAndFits() { QCOMPARE(adminPanelFault("VisAETermoST5"), QString()); }
};

WEM_TEST_MAIN(TestVisAETermoST5)
#include "tst_visaetermost5.moc"
