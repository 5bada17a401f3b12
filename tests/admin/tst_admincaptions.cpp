// The texts the administration's pages show from the project, the settings files and the
// users' database, and the dialogs of the tag lists and trend sets those pages keep: each
// page lays out what the display bound (filetext::maxCaption) lets through, and what the
// page saves, looks up or hands on takes the text whole.

#include "tests/support/captioncheck.h"
#include "tests/support/fakeuserstore.h"
#include "tests/support/testcomponents.h"
#include "tests/support/userspagedriver.h"
#include "tests/support/wemtest.h"

#include "admin/tagplatemodel.h"
#include "admin/visadmindialog.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaecompsprobl.h"
#include "admin/visaecompsproblwdg.h"
#include "admin/visaecomportswdg.h"
#include "admin/visaemanagerprcwdg.h"
#include "admin/visaetaglistwidget.h"
#include "admin/visaetermost5wdg.h"
#include "admin/visaeusers.h"
#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/filetext.h"
#include "core/wemsettings.h"
#include "core/wemuser.h"
#include "messages/graphwdg.h"
#include "messages/taghistsnapshot.h"
#include "messages/tagslistwdg.h"
#include "messages/trendsviewer.h"
#include "messages/visaetrendswidget.h"
#include "providers/comm/comport.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "users/userexusergroupdlg.h"
#include "visual/viseditorsgroup.h"

#include <QSettings>
#include <QTableView>
#include <QTreeWidget>

namespace {

// A text of the length in words with blanks, the last character marked.
QString longText(int length)
{
    QString text = QStringLiteral("Нория W1 ").repeated(length / 9 + 1).left(length - 1);
    return text + QLatin1Char('#');
}

// What is wrong with what the page, shown, holds to lay out: empty when the text reached
// it and no widget of it holds more than the bound lets through.
QString shownFault(QWidget *page, const QString &text)
{
    page->resize(1024, 768);
    page->show();
    wemtest::settleLayout(page);
    const wemtest::HeldText held = wemtest::longestHeldText(page);
    if (held.length > filetext::maxCaption + 1)
        return QStringLiteral("%1 holds %2 characters").arg(held.holder).arg(held.length);
    if (held.length < qMin(text.size(), filetext::maxCaption))
        return QStringLiteral("the text did not reach the page: %1 holds %2 characters").arg(held.holder).arg(held.length);
    return QString();
}

// Reports the problems the test gives it.
class ProblemStub : public TestComponent
{
public:
    QList<ComponentProblem> reported;
    QList<ComponentProblem> problems(int kind) override { return kind == 0 ? reported : QList<ComponentProblem>(); }
};

QSettings::Status writeGroup(const QString &fileName, const QString &group, const QVariantMap &values)
{
    QSettings file(fileName, QSettings::IniFormat);
    file.clear();
    file.beginGroup(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.endGroup();
    file.sync();
    return file.status();
}

QString readValue(const QString &fileName, const QString &key)
{
    QSettings file(fileName, QSettings::IniFormat);
    const QStringList groups = file.childGroups();
    return groups.isEmpty() ? QString() : file.value(groups.first() + QLatin1Char('/') + key).toString();
}

} // namespace

class TestAdminCaptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerComponentClasses(); }

    // Each page with a text of the bound's length and of a megabyte where the file, the
    // database or the project puts one.
    void pageTextsAreShownWithinTheDisplayBound_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("length");
        for (const QString &page : pages().keys()) {
            QTest::addRow("%s, the bound", qPrintable(page)) << page << filetext::maxCaption;
            QTest::addRow("%s, a megabyte", qPrintable(page)) << page << (1 << 20);
        }
    }
    void pageTextsAreShownWithinTheDisplayBound()
    {
        QFETCH(QString, page);
        QFETCH(int, length);
        const QString text = longText(length);
        const Page shown = pages().value(page);
        QVERIFY(shown);
        (this->*shown)(text);
    }

private:
    using Page = void (TestAdminCaptions::*)(const QString &text);
    static QMap<QString, Page> pages()
    {
        return {{QStringLiteral("panel title"), &TestAdminCaptions::panelTitle},
                {QStringLiteral("problems"), &TestAdminCaptions::problems},
                {QStringLiteral("process list"), &TestAdminCaptions::processList},
                {QStringLiteral("tag lists"), &TestAdminCaptions::tagLists},
                {QStringLiteral("trend sets"), &TestAdminCaptions::trendSets},
                {QStringLiteral("users and rights"), &TestAdminCaptions::usersAndRights},
                {QStringLiteral("tag sets dialog"), &TestAdminCaptions::tagSetsDialog},
                {QStringLiteral("tag lists dialog"), &TestAdminCaptions::tagListsDialog},
                {QStringLiteral("tag table"), &TestAdminCaptions::tagTable},
                {QStringLiteral("lines"), &TestAdminCaptions::lines},
                {QStringLiteral("silos"), &TestAdminCaptions::silos},
                {QStringLiteral("user's group"), &TestAdminCaptions::usersGroup}};
    }

    // The dialog's tree names each panel by its title from the project file.
    void panelTitle(const QString &text)
    {
        VisAECompsProbl panel;
        panel.setTitle(text);
        VisAdminDialog dialog;
        dialog.addPanel(&panel);
        const QString fault = shownFault(&dialog, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(panel.title(), text);
    }

    // A component names itself, its tag and its fault.
    void problems(const QString &text)
    {
        WemProject project;
        auto *stub = new ProblemStub;
        stub->setObjectName(QStringLiteral("Stub"));
        stub->reported.append({text, text, text, QString()});
        QVERIFY(project.addChild(stub));
        VisAECompsProblwdg page;
        page.setup(&project, nullptr);
        const QString fault = shownFault(&page, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The administrator's settings hold a program's path and parameters: shown cut,
    // saved whole.
    void processList(const QString &text)
    {
        QFile::remove(QStringLiteral("wemadmin.ini"));
        WemSettings settings;
        settings.setFileName(QStringLiteral("wemadmin.ini"));
        settings.setValue(QStringLiteral("Processes"), QStringLiteral("Programs"), QStringList{text});
        settings.setValue(QStringLiteral("Processes"), QStringLiteral("Parameters"), QStringList{text});
        QVERIFY(settings.sync());
        VisaeManagerPrcwdg page;
        page.setup(&settings, QStringLiteral("Processes"));
        const QString fault = shownFault(&page, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        settings.setValue(QStringLiteral("Processes"), QStringLiteral("Programs"), QStringList());
        page.saveSettings();
        QCOMPARE(settings.value(QStringLiteral("Processes"), QStringLiteral("Programs")).toStringList(), QStringList{text});
        QCOMPARE(settings.value(QStringLiteral("Processes"), QStringLiteral("Parameters")).toStringList(),
                 QStringList{text});
    }

    // The lists' file holds a list's name, tags and legends: shown cut, written whole.
    void tagLists(const QString &text)
    {
        QCOMPARE(writeGroup(VisAETagListWidget::fileName(), QStringLiteral("tag_grp000"),
                            {{QStringLiteral("name"), text}, {QStringLiteral("tags"), text}, {QStringLiteral("legend"), text}}),
                 QSettings::NoError);
        {
            VisAETagListWidget page;
            const QString fault = shownFault(&page, text);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            // Hidden, the page writes its lists over the file.
            page.hide();
        }
        for (const char *key : {"name", "tags", "legend"})
            QCOMPARE(readValue(VisAETagListWidget::fileName(), QLatin1String(key)), text);
    }

    // The trends' file holds a set's name, tags and legends: shown cut, written whole.
    void trendSets(const QString &text)
    {
        const QString fileName = QStringLiteral("trends.ini");
        QCOMPARE(writeGroup(fileName, QStringLiteral("graph000"),
                            {{QStringLiteral("name"), text},
                             {QStringLiteral("color"), QStringLiteral("red")},
                             {QStringLiteral("tags"), text},
                             {QStringLiteral("legend"), text}}),
                 QSettings::NoError);
        VisAETrendsWidget page;
        page.setFilePath(fileName);
        page.refreshView();
        const QString fault = shownFault(&page, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(page.saveSettings());
        for (const char *key : {"name", "tags", "legend"})
            QCOMPARE(readValue(fileName, QLatin1String(key)), text);
    }

    // The users' database names a user and a right: the page shows both cut, looks the
    // user up and grants the right by the whole names.
    void usersAndRights(const QString &text)
    {
        VisualProject project;
        FakeUserStore store;
        store.setObjectName(QStringLiteral("Users"));
        auto *group = new VisEditorsGroup;
        project.addChild(group);
        auto *editor = new VisAdminSettingsEditor;
        group->addChild(editor);
        auto *panel = new VisAEUsers;
        editor->addChild(panel);
        project.setUserInfoProvider(WemLink(&store));
        store.addScriptedUser(QStringLiteral("Админ"), 2, QStringLiteral("a"), {7});
        store.addScriptedUser(text, 5, QStringLiteral("s"));
        store.createUserPriveleges();
        store.privileges.insert(100, text);
        project.user()->setClassic(QStringLiteral("Админ"), 2, {WemUser::USERS});
        UsersPageDriver driver;
        driver.openFrom(panel);
        const QString fault = shownFault(driver.page.get(), text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        const int row = driver.userNames().indexOf(filetext::caption(text));
        QVERIFY(row >= 0);
        driver.users()->setCurrentCell(row, 0);
        driver.wdg()->showUserRules(driver.users()->model()->index(row, 0));
        QVERIFY(driver.settle());
        QCOMPARE(driver.wdg()->selectedUserId(), 5);
        QCheckBox *right = driver.box(filetext::caption(text));
        QVERIFY(right);
        right->setChecked(true);
        driver.wdg()->acptRule();
        QVERIFY(driver.settle());
        QVERIFY(store.user(5)->rights.contains(100));
    }

    // A trend set of the lists' file: its name is shown cut and titles the trend whole.
    void tagSetsDialog(const QString &text)
    {
        GraphWdg dialog;
        dialog.addTrendSet(text, QStringLiteral("K1.Sost"), QStringLiteral("red"), QStringLiteral("Л1"), 1);
        const QString fault = shownFault(&dialog, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(dialog.tree()->topLevelItemCount(), 1);
        dialog.clickeItem(dialog.tree()->topLevelItem(0), 0);
        QCOMPARE(dialog.viewer()->plotTitle(), text);
        dialog.close();
    }

    // A tag list of the lists' file: its name is shown cut and heads the snapshot whole,
    // its legend heads a column cut.
    void tagListsDialog(const QString &text)
    {
        TagsListWdg dialog;
        dialog.addGroup(text, QStringLiteral("K1.Sost"), text);
        dialog.show();
        QCOMPARE(dialog.tree()->topLevelItemCount(), 1);
        dialog.clickeItem(dialog.tree()->topLevelItem(0), 0);
        auto *snapshot = qobject_cast<TagHistSnapShot *>(dialog.viewer());
        QVERIFY(snapshot);
        QCOMPARE(snapshot->header(), text);
        const QString fault = shownFault(&dialog, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        dialog.close();
    }

    // The lines' page names a line of the project in its tree and on its page.
    void lines(const QString &text)
    {
        ComPort port;
        port.setObjectName(text);
        VisAEComPortsWdg page;
        page.setPorts({WemLink(&port)});
        QCOMPARE(page.tree()->topLevelItemCount(), 1);
        page.tree()->setCurrentItem(page.tree()->topLevelItem(0));
        QVERIFY(page.titleLabel());
        const QString fault = shownFault(&page, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The thermometry page names a silo and its module of the project in its tree and on
    // its page.
    void silos(const QString &text)
    {
        EqTermoSK silo;
        silo.setObjectName(text);
        auto *module = new EqTermoMbST5;
        module->setObjectName(text);
        QVERIFY(silo.addChild(module));
        VisAETermoST5Wdg page;
        page.loadSilos({WemLink(&silo)});
        QCOMPARE(page.tree()->topLevelItemCount(), 1);
        page.tree()->setCurrentItem(page.tree()->topLevelItem(0));
        const QString fault = shownFault(&page, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The users' database names a group: the form shows it cut and gives the chosen
    // group's whole name.
    void usersGroup(const QString &text)
    {
        UserExUserGroupDlg form;
        WemRulesGroup shift;
        shift.id = 3;
        shift.name = QStringLiteral("Смена");
        WemRulesGroup named;
        named.id = 4;
        named.name = text;
        form.setGroups({shift, named});
        form.setGroupName(text);
        QCOMPARE(form.groupId(), 4);
        QCOMPARE(form.groupName(), text);
        const QString fault = shownFault(&form, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The tag table of the project's devices and the tag server's names.
    void tagTable(const QString &text)
    {
        TagPlateRow row;
        row.module = 1;
        row.channel = 2;
        row.device = text;
        row.description = text;
        TagPlateModel model;
        model.setRows({row});
        QTableView view;
        view.setModel(&model);
        const QString fault = shownFault(&view, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

WEM_TEST_MAIN(TestAdminCaptions)
#include "tst_admincaptions.moc"
