// The parameter table panel: the labels it takes, the rights it asks (after the card the
// user's rules may want), the table with its live rows, the value entry, and its close.

#include "tests/support/wemtest.h"

#include "app/cardconfirmdialog.h"
#include "core/classregistry.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "equipment/visparameterseditor.h"
#include "tests/support/indicatorscreen.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/threadcputime.h"
#include "visual/viseditorsgroup.h"
#include "visual/visindicator.h"
#include "visual/visinternalparameditor.h"
#include "visual/vislabel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// Compared character for character with the text of the message dialog in theRightsAsked(), so a
// change of the panel's wording has to be repeated here.
const QString noRight = QStringLiteral("У Вас нет прав для редактирования параметров!");

// One rule with "*" for both places and expression. The extended user of theRightsAsked() gets it
// so that the card, not a missing right, decides whether the table opens.
WemAccessRuleList allowAll()
{
    WemAccessRule rule;
    rule.places = QStringLiteral("*");
    rule.expr = QStringLiteral("*");
    rule.allowed = true;
    return {rule};
}

// The panel in the editors group "Editors" of the indicator screen, and the label "L1"
// on its page linking the parameter set.
struct PanelScreen : IndicatorScreen
{
    // The tree is screens, then editors, then panel, joined in the constructor. A test can still
    // change users, links and values afterwards, because nothing runs before run() is called.
    VisEditorsGroup *editors = new VisEditorsGroup;
    VisParametersEditor *panel = new VisParametersEditor;
    VisLabel *label = nullptr;

    // A step that does not fit ends in qFatal(): a failed QVERIFY would just return from the
    // constructor and let the test go on with half a screen. The short-circuit in the condition
    // keeps the panel from being added to a group that was itself refused.
    PanelScreen()
    {
        editors->setObjectName("Editors");
        panel->setObjectName("Parameters");
        if (!screens.addChild(editors) || !editors->addChild(panel))
            qFatal("PanelScreen: the panel does not fit");
        label = add(new VisLabel, "L1");
        label->setEqParameters(WemLink(params));
    }
    // Emits the signal directly, past the label's mouse handling. A real mouse release is a
    // different path, which opens the pop-up instead; see aClickOnTheLabelOpensOnlyThePopUp().
    void activate() { emit label->activated(); }
};

// Lays the card on the reader while the card dialog waits.
std::function<int(QDialog *)> layCard(FakeCardReader &reader, const QString &code)
{
    // The reader is captured by reference and must outlive the script that runs this answer; the
    // code is copied. A dialog of another class is rejected, so a wrong order of dialogs shows up
    // as a refused table instead of a false pass.
    return [&reader, code](QDialog *d) {
        if (!qobject_cast<CardConfirmDialog *>(d))
            return int(QDialog::Rejected);
        // The clock moves one poll interval before the card is presented and one after it, so no
        // real time is spent waiting. A dialog still visible then has not reacted to the card and
        // counts as rejected; otherwise the result it closed itself with is passed on.
        d->show();
        WemClock::advance(CardConfirmDialog::pollIntervalMs);
        reader.presentCard(code);
        WemClock::advance(CardConfirmDialog::pollIntervalMs);
        return d->isVisible() ? int(QDialog::Rejected) : d->result();
    };
}

} // namespace

// Each test builds its own screen on the stack, adjusts it and then calls run() where live values
// are needed. Answers are queued in ModalScript before the action that opens the dialog, because
// the dialog opens and finishes inside that very call.
class TestVisParametersEditor : public QObject
{
    Q_OBJECT
private slots:
    // createComponent() in the first test looks the panel up by its class name, which needs the
    // registration done beforehand.
    void initTestCase() { registerComponentClasses(); }
    // Objects given to deleteLater() are normally destroyed when control returns to an event loop.
    // Sending the deferred deletes here destroys them between tests, so none is carried over into
    // the next one.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void itTakesTheLabelsThatLinkAParameterSet()
    {
        IndicatorScreen screen;
        VisParametersEditor panel;
        // Both conditions are needed: the component must be a label and its link must lead to a
        // parameter set. L2 links the wrong class, L3 links nothing, and I1 has the right link but
        // is an indicator. The parameter set itself is refused as well.
        auto *linked = screen.add(new VisLabel, "L1");
        linked->setEqParameters(WemLink(screen.params));
        auto *wrongClass = screen.add(new VisLabel, "L2");
        wrongClass->setEqParameters(WemLink(screen.vars));
        auto *bare = screen.add(new VisLabel, "L3");
        auto *indicator = screen.add(new VisIndicator, "I1");
        indicator->setEqParameters(WemLink(screen.params));
        QVERIFY(panel.bindVisual(linked));
        QVERIFY(!panel.bindVisual(wrongClass));
        QVERIFY(!panel.bindVisual(bare));
        QVERIFY(!panel.bindVisual(indicator));
        QVERIFY(!panel.bindVisual(screen.params));
        std::unique_ptr<Component> made(createComponent("VisParametersEditor"));
        QVERIFY(qobject_cast<VisParametersEditor *>(made.get()));
    }

    void activationShowsTheLiveTable()
    {
        PanelScreen screen;
        screen.run();
        // No answer is queued: opening the table must not raise a dialog, which the check of
        // seen() further down confirms.
        ModalScript modals;
        screen.activate();
        ParameterTableWindow *window = screen.panel->tableWindow();
        QVERIFY(window);
        // The window is modal, yet activate() has already returned while it is visible. The
        // controller's cycle can therefore go on refreshing the rows underneath.
        QVERIFY(window->isVisible());
        QVERIFY(window->isModal());
        QVERIFY(window->messagesView()->isHidden());
        QCOMPARE(window->windowTitle(), QString("Силос 1"));
        QCOMPARE(window->size(), QSize(600, 400));
        QTableWidget *table = window->table();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(0, 0)->text(), QString("Режим"));
        QCOMPARE(table->item(0, 0)->background().color(), QColor(Qt::lightGray));
        // Rows that are not headings carry four leading spaces before the name, which sets them
        // off from the grey heading in row 0.
        QCOMPARE(table->item(2, 0)->text(), QString("    Привод"));
        QCOMPARE(table->item(1, 1)->text(), QString("12.5"));
        QCOMPARE(table->item(1, 1)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        // Row 3 reads a tag the plant does not have yet. It is hidden, not removed: rowCount() is
        // still 4, so row numbers keep matching the indexes of the parameter list.
        QVERIFY(table->isRowHidden(3));

        // The controller's refresh keeps it live; a tag found later brings its row back.
        screen.plant.provider.setValue("Line.Drive", 0);
        // The drive value was changed to 0 just before the provider went unready. Row 1 disappears
        // on the next cycle while the heading stays, since a heading has no value that could be
        // lost. Once the provider is ready again, row 2 shows the choice text for 0.
        screen.plant.provider.setReady(false);
        screen.tick();
        QVERIFY(table->isRowHidden(1));
        QVERIFY(!table->isRowHidden(0));
        screen.plant.provider.addTag("Line.Lost", IWemCurrentTag::TagInt, 4);
        screen.plant.provider.setReady(true);
        screen.tick(2);
        QVERIFY(!table->isRowHidden(1));
        QVERIFY(!table->isRowHidden(3));
        QCOMPARE(table->item(2, 1)->text(), QString("Выкл"));
        QCOMPARE(table->item(3, 1)->text(), QString("4"));
        QVERIFY(modals.seen().isEmpty());

        // "Закрыть" hides it and forgets the set.
        window->findChild<QPushButton *>()->click();
        QVERIFY(!window->isVisible());
        QVERIFY(!screen.panel->currentParameters());
    }

    // The table and the value entry fit the smallest station screen at the size they open
    // with, captions and headings whole, also for a long parameter name.
    void theWindowsFitTheScreenWithCaptionsWhole()
    {
        PanelScreen screen;
        screen.run();
        ModalScript modals;
        screen.activate();
        ParameterTableWindow *window = screen.panel->tableWindow();
        QVERIFY(window && window->isVisible());
        // Both helpers return the captions they found cut, so a failure lists the offending texts
        // instead of a bare false.
        QStringList cut = screenfit::cutCaptions(window) + wemtest::clippedHeadings(window->table()->horizontalHeader());
        QVERIFY(screenfit::fits(window));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        const QString longName = QStringLiteral("Температура зерна в верхней точке силоса 12, подвеска 3");
        ParameterValueEditor editor;
        // An empty QVariant gives the free line, a list gives the choice box. The same editor is
        // set up twice, so the second setup() also has to switch the form over from the first.
        for (const QVariant &values : {QVariant(), QVariant(QStringList{"0=Выкл", "1=Вкл"})}) {
            editor.setup(values, longName);
            cut = screenfit::cutCaptions(&editor);
            QVERIFY(screenfit::fits(&editor));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
    }

    // A name or a value text of the project, or an active message, is shown whole up to
    // the window's bound and cut there, the stored text kept: a message of a megabyte
    // without blanks held the GUI thread for a minute as "Параметры и сообщения" opened.
    void longTextsAreShownBounded_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("length");
        QTest::newRow("message at the bound") << "message" << ParameterTableWindow::maxShownText;
        QTest::newRow("message of a megabyte") << "message" << 1000000;
        QTest::newRow("heading of a megabyte") << "heading" << 1000000;
        // With one character too many, the first maxShownText characters are shown and an ellipsis
        // follows. The result is as long as the stored name and differs just in its last
        // character, so a check of the length alone would miss the cut.
        QTest::newRow("parameter name one over the bound") << "name" << ParameterTableWindow::maxShownText + 1;
        QTest::newRow("value text of a megabyte") << "value" << 1000000;
    }

    void longTextsAreShownBounded()
    {
        QFETCH(QString, where);
        QFETCH(int, length);
        const QString text(length, QLatin1Char('n'));
        PanelScreen screen;
        // The changed list is kept after setParameters() and compared with the stored one at the
        // end, to prove that cutting touches what is displayed and not the project's data.
        WemParameterList parameters = screen.params->parameters();
        if (where == "heading")
            parameters[0].name = text;
        else if (where == "name")
            parameters[1].name = text;
        else if (where == "value")
            parameters[2].values = QStringList{"0=" + text, "1=" + text};
        // Both choices of row 2 received the long text in the "value" case, so the cell shows it
        // whether the drive tag holds 0 or 1.
        screen.params->setParameters(parameters);
        screen.run();
        ModalScript modals;
        screen.activate();
        ParameterTableWindow *window = screen.panel->tableWindow();
        QVERIFY(window && window->isVisible());
        // Messages are not part of the parameter set, so they are given to the open window, whose
        // message view this panel leaves hidden. The short message in front shows that the bound
        // counts for each message and not for the joined text: a second one exactly at the bound
        // still appears whole.
        if (where == "message") {
            window->setMessagesShown(true);
            window->setMessages({QStringLiteral("Перегрев"), text});
        }
        const int bound = ParameterTableWindow::maxShownText;
        const QString shown = length <= bound ? text : text.left(bound) + QChar(0x2026);
        QTableWidget *table = window->table();
        if (where == "message")
            QCOMPARE(window->messagesView()->toPlainText(), QStringLiteral("Перегрев\n") + shown);
        else if (where == "heading")
            QCOMPARE(table->item(0, 0)->text(), shown);
        else if (where == "name")
            QCOMPARE(table->item(1, 0)->text(), QStringLiteral("    ") + shown);
        else
            QCOMPARE(table->item(2, 1)->text(), shown);
        QCOMPARE(screen.params->parameters(), parameters);
        // What is shown paints at once.
        const qint64 start = threadCpuTime();
        // grab() paints the window and its children synchronously, so the whole cost falls between
        // the two readings. CPU time of the thread is measured instead of elapsed time, which
        // keeps a busy machine from failing the test; the limit of 5000000000 ns is 5 s.
        window->grab();
        const qint64 spent = threadCpuTime() - start;
        QVERIFY2(spent < 5000000000LL, qPrintable(QStringLiteral("%1 ms").arg(spent / 1000000)));
    }

    void aClickOnTheLabelOpensOnlyThePopUp()
    {
        PanelScreen screen;
        screen.run();
        ModalScript modals;
        // The pop-up opens inside mouseRelease(), so its rejection has to be queued first. That
        // tableWindow() is still null afterwards shows that the click did not reach the panel.
        modals.answer(QDialog::Rejected);
        QTest::mouseRelease(screen.label->labelWidget(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QString("Параметры и сообщения"));
        QVERIFY(!screen.panel->tableWindow());
    }

    void theRightsAsked_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("withController");
        QTest::addColumn<QString>("told"); // the message, if any
        QTest::addColumn<bool>("shown");
        QTest::newRow("right held") << "right" << false << "" << true;
        QTest::newRow("right missing") << "no right" << false << noRight << false;
        // The same user as in the row above, but the label links a controller: the table opens and
        // no refusal is shown.
        QTest::newRow("right missing, label with a controller") << "no right" << true << "" << true;
        // Without a user the panel refuses silently: neither a window nor a message is expected.
        QTest::newRow("nobody logged in") << "nobody" << false << "" << false;
        QTest::newRow("extended user, own card") << "card" << false << "" << true;
        QTest::newRow("extended user, foreign card")
            << "foreign card" << false << "Карта не пренадлежит ползователю. Действие запрещено!" << false;
    }
    void theRightsAsked()
    {
        QFETCH(QString, who);
        QFETCH(bool, withController);
        QFETCH(QString, told);
        QFETCH(bool, shown);
        PanelScreen screen;
        // The user is changed before run(). The test for "card" matches both "card" and "foreign
        // card", which differ just in the code laid on the reader: AB12CD34 is the one registered
        // for this user, FFFF0000 is not.
        WemUser *user = screen.screens.user();
        if (who == "no right")
            user->setClassic("Петров", 6, {3});
        else if (who == "nobody")
            user->clear();
        else if (who.contains("card"))
            user->setExtended("Сидоров", 12, "Весовая", {allowAll()}, {"AB12CD34"},
                              {WemCardConfirm{"*", "Парам*"}});
        if (withController)
            screen.label->setController(WemLink(screen.controller));
        screen.run();
        ModalScript modals;
        // Answers are used in the order they are queued. With a foreign card the card dialog comes
        // first and the refusal second, so layCard() must be queued ahead of the plain answer
        // below.
        if (who.contains("card"))
            modals.answer(layCard(screen.reader, who == "card" ? "AB12CD34" : "FFFF0000"));
        if (!told.isEmpty())
            modals.answer(QDialog::Accepted);
        screen.activate();
        // The window pointer is null when the table was refused before it was ever created, hence
        // the check before isVisible().
        QCOMPARE(bool(screen.panel->tableWindow() && screen.panel->tableWindow()->isVisible()), shown);
        // The last dialog is compared because a foreign card leaves two in the list, the card
        // dialog and then the refusal.
        if (!told.isEmpty())
            QCOMPARE(modals.seen().last().text, told);
        else if (!who.contains("card"))
            QVERIFY(modals.seen().isEmpty());
        // The label's own controller was not asked: the panel is no click.
        QVERIFY(screen.controller->confirmed.isEmpty());
    }

    void oneParameterOpensItsEntry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("seen");    // the entry's caption, or the message
        QTest::addColumn<bool>("entry");
        QTest::newRow("value row") << 1 << "Уставка" << true;
        QTest::newRow("offline row") << 3 << "Потерян" << true;
        QTest::newRow("empty row") << 4 << "" << true;
        // Index 0 is a valid position in the list, but a heading holds no value, so it is answered
        // like an index that does not exist.
        QTest::newRow("heading") << 0 << "Параметр не найден!" << false;
        QTest::newRow("past the end") << 5 << "Параметр не найден!" << false;
    }
    void oneParameterOpensItsEntry()
    {
        QFETCH(int, index);
        QFETCH(QString, seen);
        QFETCH(bool, entry);
        PanelScreen screen;
        WemParameterList list = screen.params->parameters();
        // The set has four parameters, 0 to 3. The appended one with an empty name becomes index 4
        // and still opens an entry, while 5 is the first index past the end.
        list << testParameter("", "Empty");
        screen.params->setParameters(list);
        screen.label->setParameterIndex(index);
        screen.run();
        ModalScript modals;
        // Rejecting ends both kinds of dialog, and for the entry it must also mean that nothing is
        // written.
        modals.answer(QDialog::Rejected);
        screen.activate();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QString(entry ? "ParameterValueEditor" : "VisMessageDialog"));
        if (entry)
            QCOMPARE(modals.seen().first().title, QString("Силос 1"));
        QCOMPARE(modals.seen().first().text, seen);
        QVERIFY(!screen.panel->tableWindow());
        QVERIFY(screen.plant.provider.writes().isEmpty());
    }

    void theEntryOfAChoice()
    {
        PanelScreen screen;
        screen.label->setParameterIndex(2);
        screen.run();
        ModalScript modals;
        QStringList offered;
        bool lineHidden = false;
        // Collects the texts offered and then the current one, so a list of three entries stands
        // for two choices plus the selection. The drive holds 1, hence "Вкл" at the end. Choosing
        // index 0 must write the value 0 and not the text "Выкл".
        modals.answer([&](QDialog *d) {
            auto *choice = d->findChild<QComboBox *>("valueChoice");
            for (int i = 0; i < choice->count(); ++i)
                offered << choice->itemText(i);
            offered << choice->currentText();
            lineHidden = d->findChild<QLineEdit *>("valueLine")->isHidden();
            choice->setCurrentIndex(0);
            return int(QDialog::Accepted);
        });
        screen.activate();
        QCOMPARE(offered, (QStringList{"Выкл", "Вкл", "Вкл"}));
        QVERIFY(lineHidden);
        QCOMPARE(screen.plant.provider.writes().size(), 1);
        QCOMPARE(screen.plant.provider.writes().first().value, QVariant(0));
    }

    void theEntryOfATextMatchingNoChoice()
    {
        PanelScreen screen;
        screen.label->setParameterIndex(2);
        screen.plant.provider.setValue("Line.Drive", 5);
        screen.run();
        ModalScript modals;
        // Both variables start with the opposite of what is expected, so the test also fails if
        // the script never reaches the dialog.
        bool okEnabled = true;
        int current = 0;
        // The answer accepts the dialog directly, past the disabled button. The panel itself
        // therefore has to notice that nothing is chosen before it writes.
        modals.answer([&](QDialog *d) {
            current = d->findChild<QComboBox *>("valueChoice")->currentIndex();
            okEnabled = d->findChild<QPushButton *>("ok")->isEnabled();
            return int(QDialog::Accepted);
        });
        screen.activate();
        QCOMPARE(current, -1);
        QVERIFY(!okEnabled);
        // OK without a choice writes nothing.
        QVERIFY(screen.plant.provider.writes().isEmpty());
    }

    void aDoubleClickInTheTableEditsTheRow()
    {
        PanelScreen screen;
        screen.run();
        ModalScript modals;
        screen.activate();
        QString preset;
        // Two dialogs follow one double click: the entry, then the message about the unusable
        // text. Both answers are queued here because both dialogs run inside the emit below.
        modals.answer([&](QDialog *d) {
            auto *line = d->findChild<QLineEdit *>("valueLine");
            preset = line->text();
            line->setText("abc");
            return int(QDialog::Accepted);
        });
        modals.answer(QDialog::Accepted);
        QTableWidget *table = screen.panel->tableWindow()->table();
        // Emitting the signal by hand does not move the current cell as a real double click would,
        // so it is set first. Column 0 is the name, so the entry opens from there as well and not
        // just from the value column.
        table->setCurrentCell(1, 0);
        emit table->cellDoubleClicked(1, 0);
        QCOMPARE(preset, QString("12.5"));
        // A value the parameter cannot take is told, not written.
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, QString("«abc» не подходит для параметра «Уставка»: значение не записано."));
        QVERIFY(screen.plant.provider.writes().isEmpty());
        // The entry lies over the table.
        QCOMPARE(screen.panel->tableWindow()->findChild<ParameterValueEditor *>()->parentWidget(),
                 static_cast<QWidget *>(screen.panel->tableWindow()));
    }

    void theStopClosesItAll()
    {
        PanelScreen screen;
        screen.run();
        ModalScript modals;
        screen.activate();
        // QPointer becomes null if the window is deleted, so a stop that destroyed it would not
        // leave a dangling pointer here. The test expects the window to survive the stop, merely
        // hidden.
        QPointer<ParameterTableWindow> window = screen.panel->tableWindow();
        QVERIFY(window->isVisible());
        // The screen stops while the entry is open, and the entry is then accepted with a number
        // typed in. The panel must look again at its state after the dialog returns: the parameter
        // set is forgotten by then and 99 must not reach the provider.
        modals.answer([&](QDialog *d) {
            d->findChild<QLineEdit *>("valueLine")->setText("99");
            screen.stop();
            return int(QDialog::Accepted);
        });
        QTableWidget *table = window->table();
        table->setCurrentCell(1, 0);
        emit table->cellDoubleClicked(1, 0);
        QVERIFY(screen.plant.provider.writes().isEmpty());
        QVERIFY(!window->isVisible());
        QVERIFY(!screen.panel->currentParameters());
        // Two more cycles after the stop: the closed panel and its hidden window have to get
        // through them.
        screen.tick(2);
    }
};

// The .moc included below holds the meta-object code of the Q_OBJECT class declared in this .cpp;
// without it the program does not link.
WEM_TEST_MAIN(TestVisParametersEditor)
#include "tst_visparameterseditor.moc"
