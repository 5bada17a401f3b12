/*
 * Checks the modal list picker, the modal text entry and the notice board that covers part of a
 * window, through their public calls and their built widgets. A dialog test queues callbacks in a
 * ModalScript before the blocking static call; a callback receives the open dialog, inspects it,
 * clicks a button through click() and returns the resulting code. The queue order matters where
 * the list opens the entry, because the second callback then runs inside the click made by the
 * first. Board tests measure geometry, colours and text fit directly, and time its pause on
 * WemClock, by exact steps on the test clock and by lower bound on the real one.
 */
#include "tests/support/captioncheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/platformclick.h"
#include "tests/support/wemtest.h"

#include "app/visinfoboard.h"
#include "app/visinputdialog.h"
#include "app/visselectfromlistdialog.h"
#include "core/filetext.h"
#include "core/wemclock.h"
#include "core/wemtimer.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Matches the caption exactly, so a mnemonic ampersand or a changed translation counts as no
// match. The search covers nested children too, and a caption used twice gives the first one
// found. Returns null when there is none, which click() turns into a test failure.
QPushButton *button(QDialog *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clicks the button of that text and answers with the result the click left; a click
// that did not end the dialog gives -1, which no caller expects.
int click(QDialog *dialog, const QString &text)
{
    QPushButton *b = button(dialog, text);
    if (!b) {
        // QFAIL would expand to a plain return, which does not compile in a function returning
        // int, so the failure is recorded by hand. The location reported is this helper; the
        // button's text in the message tells which click failed.
        QTest::qFail(qPrintable(QString("no button \"%1\"").arg(text)), __FILE__, __LINE__);
        return -1;
    }
    // The spy must exist before the click, since finished is emitted during it. If "+" opens a
    // nested dialog, click() returns only after that one is done, and this spy still watches the
    // outer dialog alone.
    QSignalSpy finished(dialog, &QDialog::finished);
    // Clears any earlier code, so that a 0 (Rejected) or 1 (Accepted) read below comes from this
    // click.
    dialog->setResult(-1);
    b->click();
    return finished.isEmpty() ? -1 : dialog->result();
}

// The items of a box layout as text: "stretch", a button's text, or "widget".
QString rowText(QLayout *row)
{
    // The spacer test comes first because a spacer item has no widget. Any spacer reads as
    // "stretch", a fixed one too, and a nested layout reads as "widget". For a plus button, a
    // stretch and two buttons the text is "+,stretch,OK,Отмена", so one comparison checks both
    // order and captions.
    QStringList items;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        if (item->spacerItem())
            items << "stretch";
        else if (auto *b = qobject_cast<QPushButton *>(item->widget()))
            items << b->text();
        else
            items << "widget";
    }
    return items.join(',');
}

// Receives the events a test posts, to see that a wait processes events.
class EventCounter : public QObject
{
public:
    // Grows by one for each QEvent::User delivered; a test reads it straight after the wait.
    int count = 0;
    bool event(QEvent *e) override
    {
        // Other event types go to the base class, which needs them for QObject's own work such as
        // timers and deferred deletion. Returning true for the counted ones marks them as handled.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++count;
        return true;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the one of
// the same name plus "_data", running it once per row. Renaming one of a pair without the other
// leaves the test without its rows.
class TestSmallDialogs : public QObject
{
    Q_OBJECT
private slots:
    // --- selectFromList ---

    void listDialogIsBuiltWithItsButtons()
    {
        VisSelectFromListDialog dialog;
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QString());
        QCOMPARE(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(dialog.layout()->spacing(), 5);
        // The outer layout holds two rows: item 0 with the list, item 1 with the buttons. The
        // checks go by index, so a new row put above either one breaks them.
        QLayout *listRow = dialog.layout()->itemAt(0)->layout();
        QLayout *buttonRow = dialog.layout()->itemAt(1)->layout();
        QCOMPARE(listRow->itemAt(0)->widget(), dialog.list());
        QCOMPARE(buttonRow->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(buttonRow->spacing(), 5);
        QCOMPARE(rowText(buttonRow), QString("+,stretch,OK,Отмена"));
        // Before anything is chosen the dialog must report an empty text and no added entry.
        QCOMPARE(dialog.selectedText(), QString());
        QVERIFY(!dialog.isAdded());
    }

    void currentEntryIsMatchedIgnoringCase_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("row");
        const QStringList silos{"Силос 1", "СИЛОС 2", "силос 2", "Бункер"};
        QTest::newRow("same text") << silos << "Бункер" << 3;
        // Rows 1 and 2 both equal the current text once case is ignored; the lower index, 1, is
        // expected.
        QTest::newRow("other case, first match") << silos << "Силос 2" << 1;
        QTest::newRow("no match") << silos << "Силос 3" << -1;
        QTest::newRow("empty current") << silos << "" << -1;
        // Read as a regular expression, "a.c" would also match "a-c" and give row 0. The expected
        // row 1 proves that the dot is compared as a character.
        QTest::newRow("pattern characters are plain") << QStringList{"a-c", "A.C"} << "a.c" << 1;
        QTest::newRow("no prefix match") << silos << "Силос" << -1;
        QTest::newRow("empty list") << QStringList() << "Бункер" << -1;
    }
    void currentEntryIsMatchedIgnoringCase()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, current);
        QFETCH(int, row);
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisSelectFromListDialog *>(d);
            // A failing QVERIFY or QCOMPARE leaves its function with a bare return, which a
            // callback returning int cannot contain. The inner void lambda takes that return, and
            // the click after it still closes the dialog, so a failed check does not leave the
            // modal call waiting.
            [&] {
                QVERIFY(dialog);
                QCOMPARE(dialog->windowTitle(), QString("Выбор силоса"));
                QVERIFY(!dialog->parentWidget());
                QCOMPARE(dialog->list()->count(), list.size());
                for (int i = 0; i < list.size(); ++i)
                    QCOMPARE(dialog->list()->item(i)->text(), list.at(i));
                QCOMPARE(dialog->list()->currentRow(), row);
            }();
            return click(d, "Отмена");
        });
        // Both flags start as true for opposite reasons: ok must be overwritten with false by the
        // cancel, while added must still hold the caller's value afterwards.
        bool ok = true;
        bool added = true;
        QCOMPARE(VisSelectFromListDialog::selectFromList(list, current, "Выбор силоса", &added, &ok), QString());
        QVERIFY(!ok);
        QVERIFY(added);  // left alone when nothing was chosen
        QCOMPARE(modals.seen().size(), 1);
    }

    void okGivesTheCurrentEntry_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("result");
        // The current text is given in lower case and the result expected with a capital: what
        // comes back is the list's own spelling, not the caller's.
        QTest::newRow("OK") << "второй" << false << "Второй";
        QTest::newRow("double click") << "второй" << true << "Второй";
        // OK with no current row still counts as accepted, giving ok true and an empty text. A
        // caller that needs an entry must test the text as well as ok.
        QTest::newRow("OK with nothing selected") << "нет такого" << false << "";
    }
    void okGivesTheCurrentEntry()
    {
        QFETCH(QString, current);
        QFETCH(bool, doubleClick);
        QFETCH(QString, result);
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisSelectFromListDialog *>(d);
            if (!doubleClick)
                return click(d, "OK");
            QListWidgetItem *item = dialog->list()->currentItem();
            // The signal is emitted directly, so no mouse position or double-click interval is
            // involved. The rows that take this path name an existing entry, so the item is not
            // null here.
            emit dialog->list()->itemDoubleClicked(item);
            return d->result();
        });
        bool ok = false;
        // Starts as true, so the check below proves that accepting an existing entry writes false.
        bool added = true;
        const QString chosen = VisSelectFromListDialog::selectFromList({"Первый", "Второй"}, current, "t", &added, &ok);
        QCOMPARE(chosen, result);
        QVERIFY(ok);
        QVERIFY(!added);
    }

    void listGivesNoEntryTheOperatorDidNotChoose()
    {
        // Shown for real: a list that gets the keyboard focus with no current item
        // would otherwise make its first entry current by itself.
        ModalScript modals;
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<VisSelectFromListDialog *>(d);
            // Focus reaches the list only in a shown, active window, and the pending events must
            // run before the click. Without these steps the test would pass without trying the
            // focus case.
            d->show();
            QApplication::setActiveWindow(d);
            dialog->list()->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            return click(d, "OK");
        });
        bool ok = false;
        QCOMPARE(VisSelectFromListDialog::selectFromList({"Первый", "Второй"}, "", "t", nullptr, &ok), QString());
        QVERIFY(ok);
    }

    void typedEntryIsTheResult_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("new name") << "Силос 7";
        // An accepted empty entry gives an empty text with ok and added both true. It differs from
        // OK with nothing selected only in the added flag.
        QTest::newRow("empty entry") << "";
    }
    void typedEntryIsTheResult()
    {
        QFETCH(QString, typed);
        ModalScript modals;
        // Clicking "+" opens the entry dialog inside this very click, so the second callback runs
        // and finishes before the first one returns. Accepting the entry must end the list as
        // well, with no separate OK there.
        modals.answer([](QDialog *d) { return click(d, "+"); })
            .answer([&](QDialog *d) {
                auto *input = qobject_cast<VisInputDialog *>(d);
                [&] {
                    QVERIFY(input);
                    // The entry dialog carries the same title that was passed for the list.
                    QCOMPARE(input->windowTitle(), QString("Новый силос"));
                    QVERIFY(!input->parentWidget());
                    QCOMPARE(input->text(), QString());
                }();
                d->findChild<QLineEdit *>()->setText(typed);
                return click(d, "OK");
            });
        bool ok = false;
        bool added = false;
        // "Силос 1" is the current row throughout, so getting the typed text back shows that a new
        // entry takes precedence over the selection.
        const QString chosen =
            VisSelectFromListDialog::selectFromList({"Силос 1"}, "Силос 1", "Новый силос", &added, &ok);
        QCOMPARE(chosen, typed);
        QVERIFY(ok);
        QVERIFY(added);
        QCOMPARE(modals.seen().size(), 2);
    }

    void cancelledEntryLeavesTheListOpen()
    {
        // Two dialogs are expected although one call is made: the list, and the entry opened from
        // it and cancelled. The list must then still work, and its OK must return the row selected
        // at the start.
        ModalScript modals;
        bool stayedOpen = false;
        modals.answer([&](QDialog *d) {
                  auto *dialog = qobject_cast<VisSelectFromListDialog *>(d);
                  // "+" then "Отмена" in the entry: the click must not end the list.
                  stayedOpen = click(d, "+") == -1 && dialog->selectedText().isEmpty() && !dialog->isAdded();
                  return click(d, "OK");
              })
            .answer([](QDialog *d) {
                // Text is typed before cancelling so that a leak of the discarded entry into the
                // list's result would show.
                d->findChild<QLineEdit *>()->setText("не надо");
                return click(d, "Отмена");
            });
        bool ok = false;
        bool added = true;
        QCOMPARE(VisSelectFromListDialog::selectFromList({"Силос 1", "Силос 2"}, "силос 2", "t", &added, &ok),
                 QString("Силос 2"));
        QVERIFY(stayedOpen);
        QVERIFY(ok);
        QVERIFY(!added);
        QCOMPARE(modals.seen().size(), 2);
    }

    void resultPointersAreOptional()
    {
        ModalScript modals;
        modals.answer([](QDialog *d) { return click(d, "OK"); });
        QCOMPARE(VisSelectFromListDialog::selectFromList({"А"}, "а", "t"), QString("А"));
        // Queued only now, after the first call has used up its callback. Cancelling must also
        // work with both result pointers left at their defaults.
        modals.answer([](QDialog *d) { return click(d, "Отмена"); });
        QCOMPARE(VisSelectFromListDialog::selectFromList({"А"}, "а", "t"), QString());
    }

    // --- inputText ---

    void inputDialogIsBuiltWithItsButtons()
    {
        VisInputDialog dialog;
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QString());
        QCOMPARE(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(dialog.layout()->spacing(), 5);
        QLayout *lineRow = dialog.layout()->itemAt(0)->layout();
        // The line edit must be the first item of its row. The other tests reach it with
        // findChild, which is unambiguous as long as the dialog has a single QLineEdit.
        QCOMPARE(lineRow->itemAt(0)->widget(), dialog.findChild<QLineEdit *>());
        QCOMPARE(lineRow->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(lineRow->spacing(), 5);
        QCOMPARE(rowText(dialog.layout()->itemAt(1)->layout()), QString("stretch,OK,Отмена"));
    }

    void inputTextGivesTheEntryOnlyWhenAccepted_data()
    {
        QTest::addColumn<QString>("buttonText");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << "OK" << true << "Силос 12";
        // Cancelling gives an empty text, neither the initial "Силос" nor the typed "Силос 12".
        QTest::newRow("Отмена") << "Отмена" << false << "";
    }
    void inputTextGivesTheEntryOnlyWhenAccepted()
    {
        QFETCH(QString, buttonText);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        QWidget parent;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            [&] {
                QVERIFY(qobject_cast<VisInputDialog *>(d));
                QCOMPARE(d->parentWidget(), &parent);
                QCOMPARE(d->windowTitle(), QString("Имя силоса"));
                QCOMPARE(d->findChild<QLineEdit *>()->text(), QString("Силос"));
            }();
            d->findChild<QLineEdit *>()->setText("Силос 12");
            return click(d, buttonText);
        });
        // Starts as the opposite of the expected value, so a call that never wrote to ok would
        // fail in both rows.
        bool ok = !accepted;
        QCOMPARE(VisInputDialog::inputText(&parent, "Имя силоса", "Силос", &ok), result);
        QCOMPARE(ok, accepted);
        // The entry goes when it is done; the parent is left as it was.
        QVERIFY(parent.findChildren<VisInputDialog *>().isEmpty());
    }

    // --- VisInfoBoard ---

    void boardIsBuiltCentredOverItsParent()
    {
        QWidget parent;
        // The offset 120, 80 is there to catch a position computed in screen coordinates; it must
        // not show up in the board's place.
        parent.setGeometry(120, 80, 800, 600);
        VisInfoBoard board(&parent);
        QCOMPARE(board.size(), QSize(350, 150));
        QCOMPARE(board.minimumSize(), QSize(350, 150));
        QCOMPARE(board.maximumSize(), QSize(350, 150));
        QCOMPARE(board.frameShape(), QFrame::Box);
        QCOMPARE(board.frameShadow(), QFrame::Raised);
        QVERIFY(board.autoFillBackground());
        // In the parent's own coordinates, whatever the parent's place on the screen.
        QCOMPARE(board.pos(), QPoint(400 - 174, 300 - 74));

        QCOMPARE(board.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(board.layout()->spacing(), 0);
        QCOMPARE(board.layout()->itemAt(0)->widget(), board.titleLabel());
        QCOMPARE(board.layout()->itemAt(1)->widget(), board.textLabel());

        // Both labels share one fixed height, taken from the title's size hint plus 6, although
        // the text below uses a smaller font. The check against 12 makes sure the hint itself is
        // more than 6, so the comparisons do not rest on an empty hint.
        const int rowHeight = board.titleLabel()->sizeHint().height() + 6;
        QVERIFY(rowHeight > 12);
        const struct {
            QLabel *label;
            int points;
        } labels[] = {{board.titleLabel(), 16}, {board.textLabel(), 12}};
        for (const auto &l : labels) {
            QCOMPARE(l.label->textFormat(), Qt::PlainText);
            QCOMPARE(l.label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
            QCOMPARE(l.label->font().family(), QString("Courier"));
            QCOMPARE(l.label->font().pointSize(), l.points);
            QCOMPARE(l.label->font().weight(), 75);
            QCOMPARE(l.label->minimumHeight(), rowHeight);
            QCOMPARE(l.label->maximumHeight(), rowHeight);
        }
        QVERIFY(board.textLabel()->wordWrap());
        QVERIFY(!board.titleLabel()->wordWrap());
    }

    void showInfoPaintsItsColours_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("white on green") << QColor(Qt::white) << QColor(Qt::green);
        QTest::newRow("white on red") << QColor(Qt::white) << QColor(Qt::red);
        QTest::newRow("black on yellow") << QColor(Qt::black) << QColor(Qt::yellow);
    }
    void showInfoPaintsItsColours()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QWidget parent;
        parent.resize(800, 600);
        // A blue parent differs from every background in the rows, so a pixel of the window cannot
        // pass for one of the board.
        QPalette blue = parent.palette();
        blue.setColor(QPalette::Window, Qt::blue);
        parent.setPalette(blue);
        parent.setAutoFillBackground(true);
        VisInfoBoard board(&parent);
        board.showInfo("<b>Иванов</b>", "Вход в систему...", text, background);
        parent.show();
        board.show();
        // The tags must come back unchanged; together with the labels' PlainText format this means
        // a name with markup is shown as typed.
        QCOMPARE(board.titleLabel()->text(), QString("<b>Иванов</b>"));
        QCOMPARE(board.textLabel()->text(), QString("Вход в систему..."));

        // A widget is drawn with the colour group of its state, so a colour set for the active
        // group alone would change when the window loses focus or is disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(board.palette().color(group, QPalette::Window), background);
            QCOMPARE(board.titleLabel()->palette().color(group, QPalette::WindowText), text);
            QCOMPARE(board.textLabel()->palette().color(group, QPalette::WindowText), text);
        }
        // What the operator sees over the window: the board's inside in the background
        // colour at its corners (clear of the centred texts), the window around it.
        const QImage image = parent.grab().toImage();
        // Pixels of a 350 by 150 board run to 349 and 149, so 343 and 143 lie 6 pixels in from the
        // far edges, as 6 does from the near ones. That keeps the samples off the frame.
        for (const QPoint &p : {QPoint(6, 6), QPoint(6, 143), QPoint(343, 143), QPoint(343, 6)})
            QCOMPARE(image.pixelColor(board.pos() + p), background);
        QCOMPARE(image.pixelColor(board.pos() - QPoint(5, 5)), QColor(Qt::blue));
    }

    // The login tells on the board why it failed: a text of several lines, with a server
    // named by one long word, shows whole. The board keeps its size for a short text,
    // stays over the middle of its window, and on the smallest station screen even with
    // a text that could never show whole.
    void boardShowsItsTextWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        const QString silent = QStringLiteral("База пользователей не отвечает. Сервер \"%1\" не ответил за 4 с.");
        QTest::newRow("one line") << "Вход в ситему..." << true;
        QTest::newRow("a server that does not answer") << silent.arg("127.0.0.1/3050") << true;
        QTest::newRow("two texts") << "Ошибка синхронизации информации о пользователе!\n" + silent.arg("127.0.0.1/3050")
                                   << true;
        QTest::newRow("a long server name")
            << silent.arg("users-database.elevator-north.plant.example.local/3050") << true;
        // A 20-character sentence repeated 400 times makes 8000 characters. The row is marked as
        // not whole, so the clipping check is skipped while the limits on size and position still
        // apply.
        QTest::newRow("more than a screen") << QStringLiteral("Сервер не отвечает. ").repeated(400) << false;
    }
    void boardShowsItsTextWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QWidget parent;
        parent.resize(1280, 1024);
        VisInfoBoard board(&parent);
        board.showInfo(QStringLiteral("Сидоров"), text, Qt::white, Qt::red);
        parent.show();
        board.show();
        // The size, position and clipping below are read from the finished layout, so it has to
        // settle first.
        wemtest::settleLayout(&board);
        // A text from a store is laid out within the display bound.
        QCOMPARE(board.textLabel()->text(), filetext::caption(text));
        if (whole) {
            // Collects the captions that do not fit, so that a failure names them in its message.
            const QStringList cut = wemtest::clippedCaptions(&board);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        }
        QVERIFY(board.width() >= 350 && board.height() >= 150);
        // The QByteArray makes this compare the tag's characters; two plain char pointers would be
        // compared by address.
        if (QTest::currentDataTag() == QByteArray("one line"))
            QCOMPARE(board.size(), QSize(350, 150));
        QVERIFY2(board.width() <= 1280 && board.height() <= 1024,
                 qPrintable(QStringLiteral("%1x%2").arg(board.width()).arg(board.height())));
        // The centring rule of the fixed-size board, applied to whatever size the text led to. For
        // the 350 by 150 board it gives 640 - 174 = 466 and 512 - 74 = 438.
        QCOMPARE(board.pos(), QPoint(640 - (board.width() - 1) / 2, 512 - (board.height() - 1) / 2));
    }

    void pauseWaitsOnTheClockWhileProcessingEvents_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("waited");
        // Passes of 100 ms, the time's end noticed only as a pass begins, which then
        // runs whole: the wait ends with the first pass begun once the time is up.
        QTest::newRow("3000 ms") << 3000 << 3100;
        // Passes begin at 0, 100, 200 and 300 ms; the one at 300 is the first to find 250 ms gone
        // and still runs to 400. A wait of 0 therefore costs one pass, and 3000 ms costs 31.
        QTest::newRow("250 ms") << 250 << 400;
        QTest::newRow("10 ms") << 10 << 200;
        QTest::newRow("0 ms") << 0 << 100;
    }
    void pauseWaitsOnTheClockWhileProcessingEvents()
    {
        QFETCH(int, ms);
        QFETCH(int, waited);
        QWidget parent;
        VisInfoBoard board(&parent);
        // One event waiting before the pause and one posted on every 100 ms step: each
        // step of the pause must deliver what was posted before it.
        EventCounter counter;
        // Declared after the counter, so it is destroyed first and its handler cannot post to a
        // counter that is gone.
        WemTimer ticker;
        connect(&ticker, &WemTimer::timeout, [&] { QCoreApplication::postEvent(&counter, new QEvent(QEvent::User)); });
        // Started right before the pause, so that its ticks fall on the boundaries of the passes.
        ticker.start(100);
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));

        const qint64 begin = WemClock::elapsedMs();
        board.pause(ms);
        QCOMPARE(WemClock::elapsedMs() - begin, qint64(waited));
        // For 250 ms the count is 4: the event posted beforehand and those from the ticks at 100,
        // 200 and 300 ms. One posted as the last pass ends, at 400 ms, is too late to be delivered
        // within the pause.
        QCOMPARE(counter.count, waited / 100);
        // Drops an event that may still be queued for the counter.
        QCoreApplication::removePostedEvents(&counter);
    }

    // The board stands in the middle of a login: its pause turns the event loop without
    // sleeping the GUI thread, and a click that comes meanwhile (a second "Вход") waits
    // until the board's time is over. On the real clock, where the pause takes its time.
    void pauseNeitherSleepsNorTakesAClick()
    {
        WemClock::useRealClock();
        // The guard puts the test clock back even when a check leaves the slot early; otherwise
        // the following tests would run on real time. It has to stay a named variable, since a
        // temporary would switch the clock back at once.
        const auto testClock = qScopeGuard([] { WemClock::useTestClock(); });
        QWidget parent;
        parent.resize(800, 600);
        QPushButton login(QStringLiteral("Вход"), &parent);
        login.setGeometry(20, 20, 120, 30);
        VisInfoBoard board(&parent);
        parent.show();
        board.show();
        bool pausing = true;
        int clicks = 0;
        int clicksWhilePausing = 0;
        // The handler captures locals by reference, which holds because the connection ends with
        // the login button at the end of this slot.
        connect(&login, &QPushButton::clicked, this, [&] {
            ++clicks;
            if (pausing)
                ++clicksWhilePausing;
        });
        // Queued before the pause begins, so the click is already waiting when the pause first
        // turns the event loop.
        wemtest::queuePlatformClick(&login);
        // The counter may already stand above zero, so only its growth during the pause is judged.
        const int sleepsBefore = WemClock::eventLoopSleeps();
        QElapsedTimer took;
        took.start();
        board.pause(300);
        const int sleeps = WemClock::eventLoopSleeps() - sleepsBefore;
        // Cleared before the events are processed below, so the held click counts as one made
        // after the pause. The final count of 1 shows it was delayed, neither lost nor doubled.
        pausing = false;
        // Only a lower bound is checked, as a busy machine can stretch real time by any amount.
        QVERIFY2(took.elapsed() >= 300, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(sleeps == 0, qPrintable(QStringLiteral("the GUI thread was put to sleep %1 times").arg(sleeps)));
        QCOMPARE(clicksWhilePausing, 0);
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 1);
    }

    void boardDeletedDuringPauseEndsTheWaitCleanly()
    {
        QWidget parent;
        // The parent owns the board, and the QPointer turns null on deletion, so the test can ask
        // about the board without touching freed memory.
        QPointer<VisInfoBoard> board = new VisInfoBoard(&parent);
        // Fires inside the pause, at 300 of its 1000 ms, so the board's own pause() is still on
        // the call stack when the board is deleted. The code after the wait must not use the
        // board's members.
        WemTimer::singleShot(300, &parent, [&] { delete board.data(); });
        const qint64 begin = WemClock::elapsedMs();
        board->pause(1000);
        QVERIFY(board.isNull());
        // Deletion does not shorten the wait: passes begin at 0 to 1000 ms and the last ends at
        // 1100, the same as for a board that lives on.
        QCOMPARE(WemClock::elapsedMs() - begin, qint64(1100));
    }
};

// The test class is defined in a source file, so the moc output has to be included here, after the
// class it describes.
WEM_TEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
