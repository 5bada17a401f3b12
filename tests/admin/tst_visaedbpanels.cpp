// The database panels: the server and paths of a database provider, shown when the
// dialog opens and written into the provider's run-time settings on "Сохранить
// настройки", where its next attach reads them; a server that never answers holds the
// page up nowhere and is told under the fields.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "admin/providerlinklabel.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaebasedbwdg.h"
#include "admin/visaedbpanel.h"
#include "admin/visaedbsettingswdg.h"
#include "core/processcontroller.h"
#include "core/classregistry.h"
#include "core/iwemprocessserver.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "visual/viseditorsgroup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// A panel of the given class under an administration component, linked to the provider.
struct PanelSite
{
    // The three members share one lifetime. Neither raw pointer is deleted on destruction, so the
    // editor and an accepted panel rely on the component tree that starts at this group.
    VisEditorsGroup group;
    VisAdminSettingsEditor *editor = new VisAdminSettingsEditor;
    // Null when the class name gives no VisAEDBPanel or the editor refuses the child. page() uses
    // it unchecked, so a test of a new class should verify it first.
    VisAEDBPanel *panel = nullptr;

    PanelSite(const QString &panelClass, Component *provider)
    {
        group.addChild(editor);
        panel = qobject_cast<VisAEDBPanel *>(createComponent(qPrintable(panelClass)));
        // A refused panel has no parent to take it, so it is deleted here and the pointer cleared
        // before the link is set.
        if (panel && !editor->addChild(panel)) {
            delete panel;
            panel = nullptr;
        }
        if (panel)
            panel->setFirebirdDB(WemLink(provider));
    }
    VisAEDBSettingsWdg *page()
    {
        // The widget belongs to the caller. The tests hold it in a unique_ptr declared after the
        // site, so the page goes before its panel does.
        return qobject_cast<VisAEDBSettingsWdg *>(panel->createWidget());
    }
};

// The properties are set before any start(), so they stand for the project's own values, which the
// run-time settings may override later. The result is null for an unknown class name.
std::unique_ptr<Component> makeProvider(const QString &providerClass, const QStringList &properties,
                                        const QStringList &values)
{
    std::unique_ptr<Component> provider(createComponent(qPrintable(providerClass)));
    if (!provider)
        return provider;
    // Two providers made here carry the same name, which lets the second one find the settings
    // section that the first one's page saved.
    provider->setObjectName(QStringLiteral("Db"));
    // QStringList::value() gives an empty string past the end, so values may be shorter than
    // properties: {"server1"} for host, dbTags, dbMessages sets the host and empties the other
    // two.
    for (int i = 0; i < properties.size(); ++i)
        provider->setProperty(qPrintable(properties.at(i)), values.value(i));
    return provider;
}

// The texts come in the order of the given names, so the result compares directly with the list
// handed to makeProvider or typeInto.
QStringList propertyValues(QObject *provider, const QStringList &properties)
{
    QStringList values;
    for (const QString &property : properties)
        values << provider->property(qPrintable(property)).toString();
    return values;
}

QStringList fieldTexts(VisAEDBSettingsWdg *page)
{
    QStringList texts;
    // The loop ends at the first null from field(i), so comparing the result with a list also
    // checks how many fields the page has.
    for (int i = 0; page->field(i); ++i)
        texts << page->field(i)->text();
    return texts;
}

void typeInto(VisAEDBSettingsWdg *page, const QStringList &texts)
{
    // field(i) is not checked for null here, so there must not be more texts than fields; callers
    // cut their lists to properties.size().
    for (int i = 0; i < texts.size(); ++i)
        page->field(i)->setText(texts.at(i));
}

} // namespace

class TestVisAEDBPanels : public QObject
{
    Q_OBJECT
private slots:
    // The tests create panels and providers by class name, so the classes have to be registered
    // before the first of them runs.
    void initTestCase() { registerComponentClasses(); }

    // One row for each pairing of panel and provider. properties, keys and labels run in parallel:
    // in the firebird row index 1 is the property dbTags, the settings key TagsDB and the label
    // "База тегов". A new field needs an entry in all three.
    void providers_data()
    {
        QTest::addColumn<QString>("panelClass");
        QTest::addColumn<QString>("providerClass");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("labels");
        const QStringList one = {"Host", "DataBase"};
        const QStringList oneLabels = {"Сервер", "База данных"};
        const QStringList twin = {"host", "dbTags", "dbMessages"};
        const QStringList twinKeys = {"Host", "TagsDB", "MessagesDB"};
        const QStringList twinLabels = {"Сервер", "База тегов", "База сообщений"};
        // The keys follow the panel and not the property: "db" here and "dataBase" in the next row
        // are both stored under DataBase.
        QTest::newRow("plant base") << "VisAEBaseDB" << "DpBaseDB" << QStringList({"host", "db"}) << one << oneLabels;
        QTest::newRow("thermometry") << "VisAEBaseDB" << "DpTermoDB" << QStringList({"host", "dataBase"}) << one
                                     << oneLabels;
        QTest::newRow("firebird") << "VisAEFirebirdDB" << "DpFirebirdDB" << twin << twinKeys << twinLabels;
        QTest::newRow("ibpp") << "VisAEIBPPDB" << "DpIBPPDB" << twin << twinKeys << twinLabels;
    }

    // Qt Test looks for a table under the test's own name plus _data, hence a forwarding slot for
    // each test that shares these rows.
    void savesUnderTheFullNameForTheNextAttach_data() { providers_data(); }
    // Follows the values all the way round: properties to fields, fields to properties and file on
    // saving, then file to the properties of a second provider on its start.
    void savesUnderTheFullNameForTheNextAttach()
    {
        QFETCH(QString, panelClass);
        QFETCH(QString, providerClass);
        QFETCH(QStringList, properties);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, labels);
        const QString file = QDir(wemtest::workDir()).filePath(providerClass + ".project.ini");
        // A file left by an earlier run would override the project's values at start(), and the
        // fields would no longer show "server1".
        QFile::remove(file);
        ProcessController controller;
        controller.setUp(file, QDir(wemtest::workDir()).filePath("admin.ini"), nullptr);
        QStringList former = {"server1", "a.fdb", "b.fdb"};
        // Cut to the row's field count: a provider with one database keeps {"server1", "a.fdb"},
        // the others keep all three.
        former = former.mid(0, properties.size());
        std::unique_ptr<Component> provider = makeProvider(providerClass, properties, former);
        QVERIFY(provider);
        provider->start(&controller);

        PanelSite site(panelClass, provider.get());
        QVERIFY(site.panel);
        std::unique_ptr<VisAEDBSettingsWdg> page(site.page());
        QVERIFY(page);
        QCOMPARE(fieldTexts(page.get()), former);
        QStringList shown;
        // findChildren also returns subclasses, so the link line has to be left out by its type.
        // What remains is compared in order, not only as a set.
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (!qobject_cast<ProviderLinkLabel *>(label))
                shown << label->text();
        }
        // A provider that is not attaching shows no link line.
        QVERIFY(page->linkStateLabel()->isHidden());
        QCOMPARE(shown, labels);

        // Typed but not saved: the provider does not change.
        QStringList typed = {"  server 2", "", "c:\\base\\m.fdb"};
        // The samples would expose trimming (leading spaces), skipping of empty fields and a
        // mangled backslash. The path with backslashes is third, so only the rows with three
        // fields try it.
        typed = typed.mid(0, properties.size());
        typeInto(page.get(), typed);
        QCOMPARE(propertyValues(provider.get(), properties), former);

        ModalScript modals;
        page->saveButton()->click();
        QCOMPARE(modals.seen().size(), 0);
        // Taken as typed, empty fields too.
        QCOMPARE(propertyValues(provider.get(), properties), typed);
        // A separate settings object reads the file itself, which proves that the values were
        // written and not only set on the provider.
        WemSettings check;
        check.setFileName(file);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(check.value(provider->fullName(), keys.at(i)).toString(), typed.at(i));

        // The next start of the provider reads what was saved over the project's values.
        provider->workStop();
        // The second provider starts out with the former values again, so the typed ones can reach
        // it only through the file.
        std::unique_ptr<Component> next = makeProvider(providerClass, properties, former);
        next->start(&controller);
        QCOMPARE(propertyValues(next.get(), properties), typed);
        next->workStop();
    }

    void aSaveThatMissesTheFileSaysSoAndKeepsTheProvider_data() { providers_data(); }
    // Saves fail in two ways, before the provider is started and with an unwritable path. Both
    // must give the same message and leave the properties alone, so the write has to succeed
    // before the provider is changed.
    void aSaveThatMissesTheFileSaysSoAndKeepsTheProvider()
    {
        QFETCH(QString, panelClass);
        QFETCH(QString, providerClass);
        QFETCH(QStringList, properties);
        const QStringList former = QStringList({"server1", "a.fdb", "b.fdb"}).mid(0, properties.size());
        std::unique_ptr<Component> provider = makeProvider(providerClass, properties, former);
        PanelSite site(panelClass, provider.get());
        std::unique_ptr<VisAEDBSettingsWdg> page(site.page());
        typeInto(page.get(), QStringList({"x", "y", "z"}).mid(0, properties.size()));
        const QString expected = "Не удалось записать настройки базы данных в файл настроек проекта "
                                 "(проект не запущен или файл недоступен).";

        // Not started: there is no settings file at all.
        ModalScript modals;
        // The answer is queued before the click because the message box runs inside it.
        modals.answer(1);
        page->saveButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().last().text, expected);
        QCOMPARE(propertyValues(provider.get(), properties), former);

        // A settings file that cannot be written: its folder is a file.
        QFile blocker(QDir(wemtest::workDir()).filePath("db-not-a-folder"));
        // Opening for writing creates the file; with a plain file in the place of a folder, no
        // path below it can be created.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ProcessController controller;
        controller.setUp(blocker.fileName() + "/x.project.ini", blocker.fileName() + "/admin.ini", nullptr);
        provider->start(&controller);
        modals.answer(1);
        page->saveButton()->click();
        // seen() keeps counting over the whole test, so the second failure makes two.
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().last().text, expected);
        QCOMPARE(propertyValues(provider.get(), properties), former);
        // The controller is declared after the provider and is destroyed before it, so the
        // provider's work is stopped while the controller still exists.
        provider->workStop();
    }

    void withoutAFittingProviderThePageStaysEmpty_data()
    {
        QTest::addColumn<QString>("panelClass");
        QTest::addColumn<QString>("providerClass");
        QTest::newRow("empty link") << "VisAEBaseDB" << "";
        QTest::newRow("no database settings") << "VisAEBaseDB" << "DpFirebirdDB";
        QTest::newRow("the twin's provider") << "VisAEFirebirdDB" << "DpIBPPDB";
        QTest::newRow("a plant base") << "VisAEIBPPDB" << "DpBaseDB";
    }
    void withoutAFittingProviderThePageStaysEmpty()
    {
        QFETCH(QString, panelClass);
        QFETCH(QString, providerClass);
        // Stays null for the empty class name, which gives the panel an empty link.
        std::unique_ptr<Component> provider;
        if (!providerClass.isEmpty())
            provider = makeProvider(providerClass, {"host"}, {"server1"});
        PanelSite site(panelClass, provider.get());
        std::unique_ptr<VisAEDBSettingsWdg> page(site.page());
        for (const QString &text : fieldTexts(page.get()))
            QVERIFY(text.isEmpty());
        page->field(0)->setText("other");
        ModalScript modals;
        // Having nothing to save to is not an error: the click is silent, unlike a failed write,
        // which opens a message box.
        page->saveButton()->click();
        QCOMPARE(modals.seen().size(), 0);
        if (provider)
            QCOMPARE(provider->property("host").toString(), QString("server1"));
    }

    void aProviderDeletedUnderItsPageIsLeftAlone_data() { providers_data(); }
    void aProviderDeletedUnderItsPageIsLeftAlone()
    {
        QFETCH(QString, panelClass);
        QFETCH(QString, providerClass);
        QFETCH(QStringList, properties);
        std::unique_ptr<Component> provider = makeProvider(providerClass, properties, {"server1"});
        PanelSite site(panelClass, provider.get());
        std::unique_ptr<VisAEDBSettingsWdg> page(site.page());
        QCOMPARE(page->field(0)->text(), QString("server1"));
        // The page stays open with its link to a deleted object, and the click below must notice
        // that instead of using the old pointer.
        provider.reset();
        ModalScript modals;
        page->saveButton()->click();
        QCOMPARE(modals.seen().size(), 0);
    }

    void panelsAreMadeByNameOnlyUnderTheAdministration_data()
    {
        QTest::addColumn<QString>("panelClass");
        QTest::newRow("base") << "VisAEBaseDB";
        QTest::newRow("firebird") << "VisAEFirebirdDB";
        QTest::newRow("ibpp") << "VisAEIBPPDB";
    }
    void panelsAreMadeByNameOnlyUnderTheAdministration()
    {
        QFETCH(QString, panelClass);
        QCOMPARE(adminPanelFault(panelClass), QString());
        std::unique_ptr<Component> panel(createComponent(qPrintable(panelClass)));

        // A copy keeps the title and the link.
        auto *original = qobject_cast<VisAEDBPanel *>(panel.get());
        original->setTitle("Базы");
        Component target;
        target.setObjectName("t");
        original->setFirebirdDB(WemLink(&target));
        std::unique_ptr<Component> copy(createComponent(qPrintable(panelClass)));
        original->copyContentTo(copy.get());
        auto *copied = qobject_cast<VisAEDBPanel *>(copy.get());
        QCOMPARE(copied->title(), QString("Базы"));
        // The copy links to the very same object; the target is not cloned.
        QCOMPARE(copied->firebirdDB().object(), &target);
    }
    // A database server that takes the connection and never answers: the page opens and
    // saves without holding the GUI thread, and says under the fields why the provider
    // has no link.
    void aSilentServerHoldsNothingUpAndIsTold_data() { providers_data(); }
    void aSilentServerHoldsNothingUpAndIsTold()
    {
        QFETCH(QString, panelClass);
        QFETCH(QString, providerClass);
        QFETCH(QStringList, properties);
        WemClock::useTestClock();
        SilentServer server;
        QVERIFY(server.isListening());
        const QString file = QDir(wemtest::workDir()).filePath(providerClass + ".silent.project.ini");
        QFile::remove(file);
        ProcessController controller;
        controller.setUp(file, QDir(wemtest::workDir()).filePath("admin.ini"), nullptr);
        const QStringList values =
            QStringList{QStringLiteral("127.0.0.1/%1").arg(server.port()), "silent.fdb", "silent.fdb"}.mid(
                0, properties.size());
        std::unique_ptr<Component> provider = makeProvider(providerClass, properties, values);
        QVERIFY(provider);
        provider->start(&controller);
        auto *link = qobject_cast<IWemProcessServer *>(provider.get());
        QVERIFY(link);
        link->open();

        // The platform's first window (fonts, style) is not the page's doing: made before
        // the meter runs.
        {
            QLabel warm(QStringLiteral("Сервер"));
            warm.show();
            QTest::qWait(20);
        }
        // Started before the panel and page are made, so their creation counts towards the longest
        // stall too.
        StallMeter meter;
        PanelSite site(panelClass, provider.get());
        std::unique_ptr<VisAEDBSettingsWdg> page(site.page());
        page->show();
        // The test clock moves by 20 × 100 = 2000 while the real waits ask for only 20 × 2 = 40
        // ms; each qWait lets the event loop deliver what has come due.
        for (int i = 0; i < 20; ++i) {
            WemClock::advance(100);
            QTest::qWait(2);
        }
        page->field(0)->setText("server2");
        ModalScript modals;
        page->saveButton()->click();
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(modals.seen().size(), 0);
        // The save goes through although the link is at fault: storing the settings does not
        // depend on reaching the server.
        QCOMPARE(provider->property("host").toString(), QString("server2"));
        QVERIFY(link->isFault());
        QVERIFY(page->linkStateLabel()->isVisible());
        QVERIFY(!page->linkStateLabel()->text().isEmpty());
        QCOMPARE(page->linkStateLabel()->text(), ProviderLinkLabel::linkText(provider.get()));
        // The page goes first, so it is not there to watch its provider while the link closes and
        // the work stops.
        page.reset();
        link->close();
        provider->workStop();
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
WEM_TEST_MAIN(TestVisAEDBPanels)
#include "tst_visaedbpanels.moc"
