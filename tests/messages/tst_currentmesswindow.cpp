/*
 * Runs the window of active messages against a working message processing and checks what it shows
 * and what its buttons do. A ThreeTags station raises messages through tag values and passes; the
 * window lists them when it is shown, its confirm button acknowledges them and sets the variables
 * of an EqVarSet, and its help button opens a page found from the current directory. The last
 * tests go through ShowCurrentMessagesList, which resolves its links on start and opens the window
 * as a modal dialog. Each test begins on the test clock and ends by delivering the deferred
 * deletes.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/wemfunctions.h"
#include "equipment/eqvarset.h"
#include "messages/currentmesswindow.h"
#include "messages/helpwidget.h"
#include "messages/showcurrentmessageslist.h"
#include "tests/messages/alarmstation.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/modalscript.h"
#include "visual/viseditorsgroup.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTextBrowser>

namespace {

// A station whose tags T1 .. T4 of rule 1 come when their value is 1.
struct ThreeTags : AlarmStation
{
    // The description must hold %1, which takes the tag's number. A message text is the rule's
    // name, a colon and the description, so T2 gives "Авария: объект 2". With the single rule 1,
    // the colours depend on the state alone.
    explicit ThreeTags(const QString &description = QStringLiteral("объект %1"))
    {
        store.addRule(1, QStringLiteral("Авария"), 0, 1, 1);
        // Each tag is entered twice under the same name, as a row of the store and as a value of
        // the provider; set() changes the second.
        for (int n = 1; n <= 4; ++n) {
            store.addTag(n, 1, QStringLiteral("T%1").arg(n), description.arg(n));
            tags.addTag(QStringLiteral("T%1").arg(n));
        }
    }
    void set(int n, int value) { tags.setValue(QStringLiteral("T%1").arg(n), value); }
    // T1 came, T2 went, T3 acknowledged.
    void threeStates()
    {
        // Two passes are needed, since T2 has to come before it can go. Afterwards the messages of
        // T1, T2 and T3 are active in states 1, 2 and 3, and the store holds one event.
        run();
        for (int n = 1; n <= 3; ++n)
            set(n, 1);
        pass();
        set(2, 0);
        pass();
        modul.confirmMessage(modul.activeMessageOf(tag(QStringLiteral("T3"))));
    }
};

// deleteLater() acts when control returns to an event loop, which does not happen inside a test
// slot. The null receiver means objects of any kind, and the event type leaves other posted events
// waiting.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestCurrentMessWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }
    void cleanup() { deleteLaterNow(); }

    void windowIsBuiltAsDescribed()
    {
        // The module, the beep set and the parent may all be null; the window is then built with
        // an empty table.
        CurrentMessWindow window(nullptr, nullptr, nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Монитор активных сообщений"));
        // Maximize and close only: no minimize and no context-help button.
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(window.isWindow());
        QCOMPARE(window.size(), QSize(950, 600));
        QTableWidget *table = window.table();
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Дата"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Сообщение"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Статус"));
        // Only the outer columns have a width to compare; the message column stretches over what
        // is left.
        QCOMPARE(table->columnWidth(0), 120);
        QCOMPARE(table->columnWidth(2), 60);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(table->styleSheet(), QStringLiteral("background: rgb(212, 208, 200)"));
        QCOMPARE(table->font().family(), QStringLiteral("MS Sans Serif"));
        // 75 is QFont::Bold on the 0 to 99 weight scale.
        QCOMPARE(table->font().weight(), 75);
        QCOMPARE(table->horizontalHeader()->font().weight(), 75);
        QCOMPARE(window.confirmButton()->text(), QStringLiteral("Подтвердить"));
        QCOMPARE(window.confirmButton()->minimumWidth(), 100);
        QCOMPARE(window.helpButton()->text(), QStringLiteral("Справка"));
        QCOMPARE(window.closeButton()->text(), QStringLiteral("Закрыть"));
    }

    void listsEveryActiveMessageWithItsColoursWhenShown()
    {
        ThreeTags s;
        s.threeStates();
        CurrentMessWindow window(&s.modul, nullptr, nullptr);
        window.show();
        QTableWidget *table = window.table();
        QCOMPARE(table->rowCount(), 3);
        // Rows follow the order of the active messages, so the row number also serves as the index
        // for message().
        for (int row = 0; row < 3; ++row) {
            const WemAlarmMessage *m = s.message(row);
            QCOMPARE(table->item(row, 0)->text(), m->dateTime().toString(QStringLiteral("dd.MM.yy hh:mm:ss")));
            QCOMPARE(table->item(row, 1)->text(), m->text());
            // The state shows through the colours only.
            QCOMPARE(table->item(row, 2)->text(), QStringLiteral("пришло"));
            // All three cells of a row carry the colours of its message's state: row 1, in state
            // 2, has text colour 121 and background 122, passed through intToColor.
            for (int column = 0; column < 3; ++column) {
                QCOMPARE(table->item(row, column)->background().color(), intToColor(backColour(1, m->state())));
                QCOMPARE(table->item(row, column)->foreground().color(), intToColor(textColour(1, m->state())));
            }
        }
        // Makes sure the loop above met three different states; with one state repeated, the
        // colour checks would prove little.
        QCOMPARE(s.message(0)->state(), 1);
        QCOMPARE(s.message(1)->state(), 2);
        QCOMPARE(s.message(2)->state(), 3);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Авария: объект 2"));

        // A message that comes while the window is open waits for the next opening.
        s.set(4, 1);
        s.pass();
        QCOMPARE(s.active().size(), 4);
        QCOMPARE(table->rowCount(), 3);
        // Qt does nothing on show() for a widget already visible, so the window is hidden first.
        window.hide();
        window.show();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("Авария: объект 4"));
    }

    // Descriptions that a rich-text view would interpret. In the entity row the letters of the
    // entities must stay as they are instead of turning into angle brackets around the 1.
    void textsShowAsWritten_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("markup") << QStringLiteral("<b>Силос %1</b>");
        QTest::newRow("ampersand and less-than") << QStringLiteral("Нория %1 & вентилятор < 5");
        QTest::newRow("entity") << QStringLiteral("&lt;%1&gt;");
    }
    void textsShowAsWritten()
    {
        QFETCH(QString, description);
        ThreeTags s(description);
        s.run();
        s.set(1, 1);
        s.pass();
        CurrentMessWindow window(&s.modul, nullptr, nullptr);
        window.show();
        QCOMPARE(window.table()->item(0, 1)->text(), QStringLiteral("Авария: ") + description.arg(1));
        QCOMPARE(window.table()->item(0, 1)->data(Qt::DisplayRole).toString(),
                 QStringLiteral("Авария: ") + description.arg(1));
    }

    // The rows leave out one side at a time: the variables are set even with nothing to
    // acknowledge, and messages are acknowledged even with no variables to set.
    void confirmAcknowledgesAllAndSetsTheBeepVariables_data()
    {
        QTest::addColumn<bool>("withMessages");
        QTest::addColumn<bool>("withBeepSet");
        QTest::newRow("messages and beep set") << true << true;
        QTest::newRow("no message, beep set") << false << true;
        QTest::newRow("messages, no beep set") << true << false;
    }
    void confirmAcknowledgesAllAndSetsTheBeepVariables()
    {
        QFETCH(bool, withMessages);
        QFETCH(bool, withBeepSet);
        // The plant has a tag provider of its own, apart from s.tags, so its list of writes holds
        // nothing from the message processing.
        EquipmentPlant plant;
        auto *beep = plant.addToFolder(new EqVarSet, QStringLiteral("Beep"));
        beep->setVarNames({QStringLiteral("Horn"), QStringLiteral("Lamp")});
        for (const QString &name : beep->tagNames())
            plant.provider.addTag(name);
        plant.run();
        plant.tick();

        ThreeTags s;
        if (withMessages)
            s.threeStates();
        else
            s.run();
        CurrentMessWindow window(&s.modul, withBeepSet ? beep : nullptr, nullptr);
        window.show();
        // Has to exist before the click, or the signal would be missed.
        QSignalSpy finished(&window, &QDialog::finished);
        window.confirmButton()->click();
        QCOMPARE(finished.size(), 1);
        // Confirming ends the dialog with the same result as the close button, so a caller cannot
        // tell the two apart by it.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
        // T1 acknowledged, T2 gone; T3 was acknowledged before.
        QCOMPARE(s.store.events.size(), withMessages ? 3 : 0);
        // The 3 events are the one from threeStates() and one each for T1 and T2, acknowledged by
        // this click. T2 had already gone and leaves the list; T1 and T3 still have the value 1
        // and stay, which makes 2.
        QCOMPARE(s.active().size(), withMessages ? 2 : 0);

        // One more cycle before the writes are read, so that a write left for the next cycle is
        // counted too.
        plant.tick();
        QStringList written;
        for (const FakeTagProvider::Write &w : plant.provider.writes()) {
            QCOMPARE(w.value, QVariant(1));
            written << w.name;
        }
        // Whole lists are compared: each variable is written once, with 1, in the order of
        // tagNames(), and without a beep set the plant gets no write at all.
        QCOMPARE(written, withBeepSet ? beep->tagNames() : QStringList());
    }

    void closeLeavesTheMessages()
    {
        ThreeTags s;
        s.threeStates();
        CurrentMessWindow window(&s.modul, nullptr, nullptr);
        window.show();
        QSignalSpy finished(&window, &QDialog::finished);
        window.closeButton()->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        // Closing acknowledges nothing: the three messages stay, and the single event is the one
        // threeStates() left.
        QCOMPARE(s.active().size(), 3);
        QCOMPARE(s.store.events.size(), 1);
    }

    void helpOpensThePageOverTheWindow()
    {
        // The page is looked for beside the current directory, so run and Help_WEM are made as
        // neighbours and the test steps into run before the click.
        const QString root = wemtest::workDir();
        QVERIFY(QDir(root).mkpath(QStringLiteral("run")));
        QVERIFY(QDir(root).mkpath(QStringLiteral("Help_WEM")));
        QFile page(root + QStringLiteral("/Help_WEM/MesMonitor.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The entity in the title must reach the window title as a plain ampersand. The charset is
        // named because the text is written as UTF-8.
        page.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Монитор &amp; сообщения</title></head>"
                                  "<body>Текст справки</body></html>")
                       .toUtf8());
        // Puts the buffered text on disk before the help window reads it.
        page.close();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root + QStringLiteral("/run")));

        ThreeTags s;
        CurrentMessWindow window(&s.modul, nullptr, nullptr);
        window.show();
        window.helpButton()->click();
        // Restored before the checks, because a failing one returns from the slot and would leave
        // later tests in this directory.
        QDir::setCurrent(before);

        // The help window is a child of the message window, so it can be found here and is
        // destroyed with it at the latest.
        const QList<HelpWidget *> helps = window.findChildren<HelpWidget *>();
        QCOMPARE(helps.size(), 1);
        HelpWidget *help = helps.first();
        QVERIFY(help->isVisible());
        QCOMPARE(help->size(), QSize(700, 400));
        QVERIFY(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(help->windowType(), Qt::Tool);
        QCOMPARE(help->windowTitle(), QStringLiteral("Справка: Монитор & сообщения"));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Текст справки")));
        QCOMPARE(help->closeButton()->text(), QStringLiteral("Закрыть"));
        help->closeButton()->click();
        QVERIFY(!help->isVisible());
        // With a parent, closing only hides the help window: it is still a child after the
        // deferred deletes have run. Without one it frees itself, as
        // helpWithoutParentFreesItselfWhenClosed checks.
        deleteLaterNow();
        QCOMPARE(window.findChildren<HelpWidget *>().size(), 1);
    }

    // The help page is not there, or has no title: the window is titled by the page, and
    // says which page it did not find and where it looked, instead of staying empty.
    void helpNamesThePageItShows_data()
    {
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<bool>("found");
        QTest::newRow("no page") << QString() << false;
        QTest::newRow("page without a title") << "<html><head><meta charset=\"utf-8\"></head><body>Текст без заголовка</body></html>" << true;
    }
    void helpNamesThePageItShows()
    {
        QFETCH(QString, pageText);
        QFETCH(bool, found);
        // Each row has a folder named after it, so the "no page" row cannot find a page written by
        // another row or by the test before.
        const QString root = wemtest::workDir() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(QDir(root).mkpath(QStringLiteral("run")));
        const QString path = root + QStringLiteral("/Help_WEM/MesMonitor.htm");
        if (found) {
            QVERIFY(QDir(root).mkpath(QStringLiteral("Help_WEM")));
            // The file closes at the end of this block, so its text is on disk before the click.
            QFile page(path);
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write(pageText.toUtf8());
        }
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root + QStringLiteral("/run")));
        // A guard is used because the directory is still changed while the checks run, and any
        // failing check leaves the slot early.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

        ThreeTags s;
        CurrentMessWindow window(&s.modul, nullptr, nullptr);
        window.show();
        window.helpButton()->click();
        const QList<HelpWidget *> helps = window.findChildren<HelpWidget *>();
        QCOMPARE(helps.size(), 1);
        QCOMPARE(helps.first()->windowTitle(), QStringLiteral("Справка: MesMonitor.htm"));
        const QString shown = helps.first()->browser()->toPlainText();
        if (found) {
            QVERIFY2(shown.contains(QStringLiteral("Текст без заголовка")), qPrintable(shown));
        } else {
            QVERIFY2(shown.contains(QStringLiteral("Ошибка! Сраница помощи не найдена.")), qPrintable(shown));
            // Where the station looked: beside the folder it runs in.
            QVERIFY2(shown.contains(QDir(root).canonicalPath() + QStringLiteral("/Help_WEM/MesMonitor.htm")),
                     qPrintable(shown));
        }
    }

    void helpWithoutParentFreesItselfWhenClosed()
    {
        // An absent page still gives a window. The QPointer turns null once it is destroyed, which
        // is how the last check sees the deletion.
        QPointer<HelpWidget> help = HelpWidget::showHelpPage(QStringLiteral("absent.htm"), nullptr, 300, 200);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->size(), QSize(300, 200));
        QCOMPARE(help->windowTitle(), QStringLiteral("Справка: absent.htm"));
        // Closing only schedules the deletion; the window is gone after the deferred deletes are
        // delivered.
        help->close();
        deleteLaterNow();
        QVERIFY(!help);
    }

    void panelOpensTheWindowOnlyOnceRulesAreLoaded()
    {
        // Fills the class registry, which createComponent needs to find a class by its name.
        registerComponentClasses();
        std::unique_ptr<Component> made(createComponent("ShowCurrentMessagesList"));
        QVERIFY(qobject_cast<ShowCurrentMessagesList *>(made.get()));
        VisEditorsGroup group;
        QVERIFY(made->canBeChildOf(&group, 1));

        ThreeTags s;
        // Set before the start, so that neither the start nor the first pass has a user to load
        // rules for.
        s.config.logged = false;
        ShowCurrentMessagesList panel;
        panel.setMesModul(WemLink(&s.modul));
        s.run();
        panel.start(nullptr);
        QCOMPARE(panel.provider(), &s.modul);
        QCOMPARE(panel.beepSet(), nullptr);
        s.pass();

        // Nobody logged in: no rules, no window (an unanswered modal fails the test).
        panel.ShowWindow();

        s.config.logged = true;
        s.set(1, 1);
        // One pass after the login is enough for both steps: the rules are loaded and the message
        // of T1 becomes active, giving the one row expected below.
        s.pass();
        ModalScript modals;
        QPointer<CurrentMessWindow> shown;
        // Not a possible row count, so an answer that did not run is told from an empty table.
        int rows = -1;
        // Shows the dialog itself, since the table is filled on showing, and counts the rows while
        // it is open. The pointer stays null for a dialog of another class, and the 0 returned
        // equals QDialog::Rejected.
        modals.answer([&](QDialog *dialog) {
            shown = qobject_cast<CurrentMessWindow *>(dialog);
            if (shown) {
                dialog->show();
                rows = shown->table()->rowCount();
            }
            return 0;
        });
        panel.ShowWindow();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QStringLiteral("Монитор активных сообщений"));
        QVERIFY(shown);
        QVERIFY(shown->isModal());
        // No parent will free the dialog. It outlives ShowWindow() until the deferred deletes are
        // delivered, which the null pointer then confirms.
        QCOMPARE(shown->parent(), nullptr);
        QCOMPARE(rows, 1);
        deleteLaterNow();
        QVERIFY(!shown);

        // Stopping drops the resolved module, so the last ShowWindow() must return without a
        // dialog; the script has no answer left for one.
        panel.workStop();
        QCOMPARE(panel.provider(), nullptr);
        panel.ShowWindow();
    }

    void panelLinksResolveOnlyToTheirClasses()
    {
        ThreeTags s;
        EqVarSet beep;
        ShowCurrentMessagesList panel;
        // Both links point to existing objects of the wrong class: the store is no message
        // processing and the module is no EqVarSet. Each resolves to null and the start goes on.
        panel.setMesModul(WemLink(&s.store));
        panel.setBeepVarSet(WemLink(&s.modul));
        panel.start(nullptr);
        QCOMPARE(panel.provider(), nullptr);
        QCOMPARE(panel.beepSet(), nullptr);
        panel.workStop();

        // The links are resolved on start, so the panel is stopped first, given the right objects
        // and started again.
        panel.setMesModul(WemLink(&s.modul));
        panel.setBeepVarSet(WemLink(&beep));
        panel.start(nullptr);
        QCOMPARE(panel.provider(), &s.modul);
        QCOMPARE(panel.beepSet(), &beep);
        panel.workStop();
    }
};

WEM_TEST_MAIN(TestCurrentMessWindow)
#include "tst_currentmesswindow.moc"
