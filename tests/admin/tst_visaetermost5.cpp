// The ST5 thermometry panel: the tree of silos and modules, the tag server's
// configuration text, the search of a suspension, and the live test whose mode writes
// are renewed on every tick and undone on switching, on leaving and when the page goes;
// the test runs for the administration right alone and is journalled before it writes.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/modalscript.h"
#include "tests/support/thermosiloplant.h"
#include "tests/support/wemtest.h"

#include "admin/visadmindialog.h"
#include "admin/visaetermost5.h"
#include "admin/visaetermost5wdg.h"
#include "app/visualproject.h"
#include "core/vismessagedialog.h"
#include "core/wemuser.h"
#include "core/wemuserexrecords.h"

#include <QDir>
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

// The journal, noting for each record how many writes the plant had taken by then.
struct OrderedJournal : FakeMessageStore
{
    FakeTagProvider *provider = nullptr;
    QList<int> writesBefore;

    void saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                         const QString &data, int userId, int placeId) override
    {
        writesBefore << provider->writes().size();
        FakeMessageStore::saveMessageText(messageText, textColor, backColor, objectName, data, userId, placeId);
    }
    // The records as "object|text".
    QStringList records() const
    {
        QStringList texts;
        for (const SavedText &t : savedTexts)
            texts << t.objectName + '|' + t.data;
        return texts;
    }
};

// ThermoSiloPlant's silo "S1" (module "A", tags "TA") and a second silo "S2" with module
// "B" (tags "TB") and a thermometry module of another kind; both modules answer the
// mode tags and suspension 2's R and U tags. The screens' user "Петров" (id 7) holds the
// administration right; the controller journals into the store.
struct TwoSilos
{
    ThermoSiloPlant one{{"ПДВ1", "", "П3", "П4", "П5", "П6", "П7", "П8", "П9", "П10", "П11"}};
    EqTermoSK *second = one.plant.addToFolder(new EqTermoSK, QStringLiteral("S2"));
    EqTermoMbST5 *b = new EqTermoMbST5;
    OrderedJournal store;
    VisualProject project;

    TwoSilos()
    {
        store.provider = &one.plant.provider;
        const QDir dir(wemtest::workDir());
        one.plant.controller.setUp(dir.filePath(QStringLiteral("termo.project.ini")),
                                   dir.filePath(QStringLiteral("wemadmin.ini")), &store);
        project.user()->setClassic(QStringLiteral("Петров"), 7, {WemUser::ADMIN});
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
    // The page over both silos, its test asking the screens' user.
    void open(VisAETermoST5Wdg &page)
    {
        page.loadSilos(links());
        page.setRunContext(&project, &one.plant.controller);
    }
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
        plant.open(page);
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
        plant.open(page);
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
        plant.open(*page);
        page->tree()->setCurrentItem(moduleItem(page, 0, 0));
        QCOMPARE(plant.modes(), QString("1/60 2/60"));
        delete page;
        QCOMPARE(plant.modes(), QString("0/0 0/0"));

        // Escape in the dialog leaves the panel.
        auto *group = new VisEditorsGroup;
        plant.project.addChild(group);
        auto *editor = new VisAdminSettingsEditor;
        group->addChild(editor);
        auto *panel = new VisAETermoST5;
        editor->addChild(panel);
        panel->setEqSK(plant.links());
        panel->start(&plant.one.plant.controller);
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
        plant.open(*page);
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

    // Each command of the test is journalled as a device command before it is written:
    // the start on a module, a suspension clicked, the end by a silo's selection, a
    // suspension found on another module (its start and its suspension), the end by
    // leaving.
    void eachCommandOfTheTestIsJournalledBeforeItIsWritten()
    {
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        VisAETermoST5Wdg page;
        plant.open(page);
        FakeTagProvider &provider = plant.one.plant.provider;
        QList<int> before;
        const auto act = [&](const std::function<void()> &action) {
            before << provider.writes().size();
            action();
            QVERIFY(provider.writes().size() > before.last());
        };
        act([&] { page.tree()->setCurrentItem(moduleItem(&page, 0, 0)); });
        act([&] { page.suspensionButton(2)->click(); });
        act([&] { page.tree()->setCurrentItem(page.tree()->topLevelItem(0)); });
        act([&] {
            page.searchEdit()->setText("Юг");
            page.searchButton()->click();
        });
        act([&] { page.fixChanges(); });
        QCOMPARE(plant.store.records(),
                 (QStringList{"A|Тест подвески 1 : ПДВ1", "A|Тест подвески 3 : П3", "A|Тест подвесок окончен",
                              "B|Тест подвески 1 : Север", "B|Тест подвески 2 : Юг", "B|Тест подвесок окончен"}));
        // Each record came before its command's writes; the search's second after the
        // writes of its first.
        const QList<int> &at = plant.store.writesBefore;
        QCOMPARE(at, (QList<int>{before.at(0), before.at(1), before.at(2), before.at(3), at.value(4), before.at(4)}));
        QVERIFY(at.value(4) > before.at(3));
        for (const FakeMessageStore::SavedText &record : plant.store.savedTexts) {
            QCOMPARE(record.messageText, QString("Изменение режима работы"));
            QCOMPARE(record.userId, 7);
        }
        // The renewals of a running test are the command held, not journalled again.
        page.tree()->setCurrentItem(moduleItem(&page, 0, 0));
        const int records = plant.store.savedTexts.size();
        WemClock::advance(3 * VisAETermoST5Wdg::refreshMs);
        QCOMPARE(plant.store.savedTexts.size(), records);
    }

    // Whatever road opened the settings (the administration password with nobody logged
    // in, or a project that wires the page without the guard), the forcing runs for the
    // administration right alone.
    void theTestRunsForTheAdministrationRightAlone_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("runs");
        QTest::newRow("administration right") << "admin" << true;
        QTest::newRow("other rights") << "channels" << false;
        QTest::newRow("nobody logged in") << "nobody" << false;
        QTest::newRow("no project") << "no project" << false;
        QTest::newRow("rules allow the administration") << "rules allow" << true;
        QTest::newRow("rules deny the administration") << "rules deny" << false;
    }
    void theTestRunsForTheAdministrationRightAlone()
    {
        QFETCH(QString, user);
        QFETCH(bool, runs);
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        WemUser *current = plant.project.user();
        const auto rules = [&](const QStringList &texts) {
            WemAccessRuleList list;
            for (const QString &text : texts)
                list << WemAccessRule{QStringLiteral("*"), text.mid(1), text.startsWith('+')};
            current->setExtended(QStringLiteral("Сидоров"), 12, QStringLiteral("Весовая"),
                                 QList<WemAccessRuleList>{list}, {}, {});
        };
        if (user == "channels")
            current->setClassic(QStringLiteral("Петров"), 7, {WemUser::CHANNELS});
        else if (user == "nobody")
            current->clear();
        else if (user == "rules allow")
            rules({"+Администрирование"});
        else if (user == "rules deny")
            rules({"+*", "-Администрирование"});
        VisAETermoST5Wdg page;
        plant.open(page);
        if (user == "no project")
            page.setRunContext(nullptr, &plant.one.plant.controller);
        plant.one.plant.provider.clearWrites();
        ModalScript modals;
        if (!runs)
            modals.answer(VisMessageDialog::ResultOk);
        page.tree()->setCurrentItem(moduleItem(&page, 0, 0));
        QCOMPARE(page.isTesting(), runs);
        QCOMPARE(modals.seen().size(), runs ? 0 : 1);
        if (!runs)
            QCOMPARE(modals.seen().first().text, QString("Недостаточно прав на выполнение операции!"));
        WemClock::advance(2 * VisAETermoST5Wdg::refreshMs);
        // A refused test shows no suspensions to pick.
        QCOMPARE(page.suspensionButton(2) != nullptr, runs);
        if (runs)
            page.suspensionButton(2)->click();
        QCOMPARE(plant.tag("TA.Mode"), runs ? 1 : -1);
        QCOMPARE(plant.tag("TB.Mode"), runs ? 2 : -1);
        QCOMPARE(plant.store.savedTexts.size(), runs ? 2 : 0);
    }

    // A user who no longer holds the right when he picks another suspension ends the
    // test: the modules go back to normal polling, and the suspension is not forced.
    void aSuspensionPickedWithoutTheRightEndsTheTest()
    {
        TwoSilos plant;
        plant.one.run(true);
        QVERIFY(plant.one.waitWorking());
        VisAETermoST5Wdg page;
        plant.open(page);
        page.tree()->setCurrentItem(moduleItem(&page, 0, 0));
        QVERIFY(page.isTesting());
        plant.project.user()->clear();
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        page.suspensionButton(4)->click();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(!page.isTesting());
        QCOMPARE(plant.modes(), QString("0/0 0/0"));
        QVERIFY(!plant.one.plant.provider.writesTo("TA.ModeForcePdv").contains(4));
        QCOMPARE(plant.store.records(), (QStringList{"A|Тест подвески 1 : ПДВ1", "A|Тест подвесок окончен"}));
    }

    void thePanelIsMadeByNameAndFits() { QCOMPARE(adminPanelFault("VisAETermoST5"), QString()); }
};

WEM_TEST_MAIN(TestVisAETermoST5)
#include "tst_visaetermost5.moc"
