/*
 * Checks the look, button order, results and placement of the modal message dialog, then the look
 * and titles of the red state box. The layout helpers reach the dialog's labels and button row by
 * position, so the tests depend on the order in which the dialog builds its layouts. Tests that
 * call a static function first give a ModalScript a callback. That callback receives the dialog
 * during the call, inspects or operates it, and returns the number that the static function then
 * hands back. What a test needs after the call is copied into local variables inside the callback.
 */
#include "tests/support/dialogprobe.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "core/vismessagedialog.h"
#include "core/visprocessctrlmessagebox.h"
#include "core/wemfunctions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

using StaticFunction = int (*)(QString, QString, QWidget *);

// Lets the data tables name a function as text. An unknown name falls through to query, so a
// misspelt row would run the wrong dialog instead of stopping here.
StaticFunction staticFunction(const QString &name)
{
    if (name == "info")
        return &VisMessageDialog::info;
    if (name == "warning")
        return &VisMessageDialog::warning;
    if (name == "alarm")
        return &VisMessageDialog::alarm;
    return &VisMessageDialog::query;
}

// The outer layout holds two nested layouts: item 0 with icon and text, item 1 with the buttons.
// An item that is not a box layout gives null, which the callers do not check before using it.
QBoxLayout *messageRow(QDialog *dialog)
{
    return qobject_cast<QBoxLayout *>(dialog->layout()->itemAt(0)->layout());
}

QBoxLayout *buttonRow(QDialog *dialog)
{
    return qobject_cast<QBoxLayout *>(dialog->layout()->itemAt(1)->layout());
}

// Takes the first item of the message row. A widget of another class there gives null through
// qobject_cast.
QLabel *iconLabel(QDialog *dialog)
{
    return qobject_cast<QLabel *>(messageRow(dialog)->itemAt(0)->widget());
}

QLabel *textLabel(QDialog *dialog)
{
    return qobject_cast<QLabel *>(messageRow(dialog)->itemAt(1)->widget());
}

// The button row as text: "stretch" for a stretch, otherwise the button's text.
QString buttonRowText(QDialog *dialog)
{
    return dialogprobe::buttonRowText(buttonRow(dialog));
}

using dialogprobe::button;

// QImage's comparison treats images of different pixel formats as unequal, so both are brought to
// ARGB32 first. Two null pixmaps compare equal, which is why the caller checks for a null icon
// separately.
bool samePixmap(const QPixmap &a, const QPixmap &b)
{
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs the slot ending in _data first, then its partner once for each row. As Q_OBJECT
// stands in a .cpp file, the moc output has to be included after the class, or the test does not
// link.
class TestVisMessageDialog : public QObject
{
    Q_OBJECT
private slots:
    void iconsAreCompiledIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("info") << ":/images/info_message_icon.ico";
        QTest::newRow("warning") << ":/images/warning_message_icon.ico";
        QTest::newRow("alarm") << ":/images/alarm_message_icon.ico";
        QTest::newRow("query") << ":/images/query_message_icon.ico";
    }
    void iconsAreCompiledIn()
    {
        QFETCH(QString, path);
        // QPixmap reports no error for a missing resource or an unreadable format; it just stays
        // null. This test therefore tells a lost icon apart from a fault in the dialog.
        QVERIFY(!QPixmap(path).isNull());
    }

    void newDialogIsBuiltWithItsPlaceholders()
    {
        VisMessageDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Заголовок сообщения"));
        QVERIFY(dialog.isModal());
        QLabel *text = textLabel(&dialog);
        QVERIFY(text);
        QCOMPARE(text->text(), QString("Сообщение"));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(text->font().family(), QString("Times New Roman"));
        QCOMPARE(text->font().pointSize(), 12);
        // 75 is QFont::Bold on the weight scale of Qt 5.
        QCOMPARE(text->font().weight(), 75);
        QVERIFY(iconLabel(&dialog)->pixmap(Qt::ReturnByValue).isNull());

        QCOMPARE(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(dialog.layout()->spacing(), 5);
        QCOMPARE(messageRow(&dialog)->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(messageRow(&dialog)->spacing(), 5);
        QCOMPARE(buttonRow(&dialog)->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(buttonRow(&dialog)->spacing(), 5);
        // A new dialog has no button until setButtons is called.
        QCOMPARE(buttonRow(&dialog)->count(), 0);
    }

    // The flags are bits: 2 puts in the stretch, 4 Отмена, 8 OK, 16 Да and 32 Нет. The row follows
    // this order of bits, so 16 | 4 = 20 gives "Отмена,Да".
    void buttonsAreAddedInFixedOrder_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("row");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("OK") << 8 << "OK";
        QTest::newRow("stretch and OK") << (2 | 8) << "stretch,OK";
        QTest::newRow("every bit") << (2 | 4 | 8 | 16 | 32) << "stretch,OK,Отмена,Да,Нет";
        QTest::newRow("no before yes") << (32 | 16) << "Да,Нет";
        QTest::newRow("cancel before yes") << (16 | 4) << "Отмена,Да";
        // Bits 1 and 64 stand for no button: 1 | 64 | 8 = 73 must give the same row as 8 alone.
        QTest::newRow("other bits ignored") << (1 | 64 | 8) << "OK";
    }
    void buttonsAreAddedInFixedOrder()
    {
        QFETCH(int, flags);
        QFETCH(QString, row);
        VisMessageDialog dialog;
        dialog.setButtons(flags);
        QCOMPARE(buttonRowText(&dialog), row);
    }

    // The results do not follow the order of the buttons: Отмена gives 0, the same value as
    // QDialog::Rejected, and OK gives 1, the same as QDialog::Accepted.
    void eachButtonEndsTheDialogWithItsResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "OK" << 1;
        QTest::newRow("Отмена") << "Отмена" << 0;
        QTest::newRow("Да") << "Да" << 2;
        QTest::newRow("Нет") << "Нет" << 3;
    }
    void eachButtonEndsTheDialogWithItsResult()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        VisMessageDialog dialog;
        dialog.setButtons(2 | 4 | 8 | 16 | 32);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // A fresh dialog's result is already 0, so without this marker the Отмена row would pass
        // even if the click set nothing.
        dialog.setResult(99);
        QPushButton *b = button(&dialog, text);
        QVERIFY(b);
        b->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), result);
    }

    void unknownIconKindGivesNoPicture()
    {
        VisMessageDialog dialog;
        // A known kind goes first so that there is a picture to remove. Starting with 7 would also
        // pass if setIcon merely ignored unknown kinds.
        dialog.setIcon(1);
        QVERIFY(!iconLabel(&dialog)->pixmap(Qt::ReturnByValue).isNull());
        dialog.setIcon(7);
        QVERIFY(iconLabel(&dialog)->pixmap(Qt::ReturnByValue).isNull());
    }

    // A stretch on both sides centres the single OK button, while the one stretch before Да and
    // Нет pushes the pair to the right edge.
    void staticFunctionBuildsItsDialog_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("row");
        QTest::newRow("info") << "info" << ":/images/info_message_icon.ico" << "stretch,OK,stretch";
        QTest::newRow("warning") << "warning" << ":/images/warning_message_icon.ico" << "stretch,OK,stretch";
        QTest::newRow("alarm") << "alarm" << ":/images/alarm_message_icon.ico" << "stretch,OK,stretch";
        QTest::newRow("query") << "query" << ":/images/query_message_icon.ico" << "stretch,Да,Нет";
    }
    void staticFunctionBuildsItsDialog()
    {
        QFETCH(QString, function);
        QFETCH(QString, icon);
        QFETCH(QString, row);
        QWidget parent;
        bool checked = false;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            checked = true;
            // On failure QVERIFY and QCOMPARE expand to a plain return, which does not compile in
            // a lambda that returns int. The inner void lambda takes that return; the test is
            // still marked as failed, and the callback goes on to answer 5.
            [&] {
                QVERIFY(qobject_cast<VisMessageDialog *>(d));
                QCOMPARE(d->parentWidget(), &parent);
                QCOMPARE(buttonRowText(d), row);
                QVERIFY(!iconLabel(d)->pixmap(Qt::ReturnByValue).isNull());
                QVERIFY(samePixmap(iconLabel(d)->pixmap(Qt::ReturnByValue), QPixmap(icon)));
                QCOMPARE(textLabel(d)->textFormat(), Qt::PlainText);
            }();
            // No button gives 5, so finding it as the return value shows that the static function
            // passes the dialog's result on unchanged.
            return 5;
        });
        // The tags in the text must come through literally: the label is plain text, so the
        // message is not read as HTML.
        QCOMPARE(staticFunction(function)("Котёл <b>1</b> не отвечает", "Внимание", &parent), 5);
        // Fails if the callback never ran, as its own checks would then have been skipped
        // silently.
        QVERIFY(checked);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).className, QString("VisMessageDialog"));
        QCOMPARE(modals.seen().at(0).title, QString("Внимание"));
        QCOMPARE(modals.seen().at(0).text, QString("Котёл <b>1</b> не отвечает"));
    }

    void clickingAButtonOfAStaticDialogGivesItsResult_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("info OK") << "info" << "OK" << 1;
        QTest::newRow("warning OK") << "warning" << "OK" << 1;
        QTest::newRow("alarm OK") << "alarm" << "OK" << 1;
        QTest::newRow("query yes") << "query" << "Да" << 2;
        QTest::newRow("query no") << "query" << "Нет" << 3;
    }
    void clickingAButtonOfAStaticDialogGivesItsResult()
    {
        QFETCH(QString, function);
        QFETCH(QString, text);
        QFETCH(int, result);
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            QPushButton *b = button(d, text);
            if (!b)
                return -1;
            // The dialog is shown before the click so that isVisible afterwards tells whether the
            // button closed it. The answers -1 for a missing button and -2 for a dialog still open
            // match no expected result, so a failure names its cause.
            d->show();
            b->click();
            return d->isVisible() ? -2 : d->result();
        });
        QCOMPARE(staticFunction(function)("Текст", "Заголовок", nullptr), result);
    }

    void closingWithoutAButtonGivesZero_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("escape");
        QTest::newRow("query, Escape") << "query" << true;
        QTest::newRow("info, Escape") << "info" << true;
        QTest::newRow("query, window closed") << "query" << false;
    }
    void closingWithoutAButtonGivesZero()
    {
        QFETCH(QString, function);
        QFETCH(bool, escape);
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            // The marker 99 has to be replaced by 0 through the closing itself. The dialog must be
            // visible by then, because QDialog turns a close into a rejection only while it is
            // shown.
            d->setResult(99);
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
            return d->isVisible() ? -2 : d->result();
        });
        QCOMPARE(staticFunction(function)("Продолжить?", "Вопрос", nullptr), 0);
    }

    void shownDialogHasFixedSizeAndIsCentredOverItsParent()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 1000, 500);
        parent.show();
        QRect geometry;
        QSize hint, minimum, maximum;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            geometry = d->geometry();
            hint = d->sizeHint();
            minimum = d->minimumSize();
            maximum = d->maximumSize();
            d->hide();
            return 1;
        });
        VisMessageDialog::info("Связь с контроллером потеряна", "Авария", &parent);
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        QCOMPARE(minimum, hint);
        QCOMPARE(maximum, hint);
        QCOMPARE(geometry.size(), hint);
        const QPoint centre = parent.frameGeometry().center();
        // One pixel of difference is allowed because centres are whole numbers: a parent without a
        // frame, 1000 wide from x = 100, spans 100 to 1099, and its centre 599.5 becomes 599.
        QVERIFY2(qAbs(geometry.center().x() - centre.x()) <= 1, qPrintable(QString::number(geometry.x())));
        QVERIFY2(qAbs(geometry.center().y() - centre.y()) <= 1, qPrintable(QString::number(geometry.y())));
    }

    void withoutParentTheActiveWindowPlacesItAsIf60Percent()
    {
        QWidget active;
        active.setGeometry(100, 100, 1000, 500);
        active.show();
        QApplication::setActiveWindow(&active);
        QCOMPARE(QApplication::activeWindow(), &active);
        QRect geometry;
        QSize hint;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            geometry = d->geometry();
            hint = d->sizeHint();
            d->hide();
            return 1;
        });
        VisMessageDialog::warning("Короткий текст", "Внимание", nullptr);
        QApplication::setActiveWindow(nullptr);
        // Placed where a box of 60 % of the window's size centred over it would be, at its own size.
        QWidget box;
        // The start size differs from the expected one, so the size check below proves that
        // placeWidgetOver resized the box.
        box.setGeometry(0, 0, 10, 10);
        placeWidgetOver(&box, &active, 60);
        QCOMPARE(box.size(), QSize(qRound(active.frameGeometry().width() * 0.6),
                                   qRound(active.frameGeometry().height() * 0.6)));
        // Only the corner comes from the box. For a frameless 1000 x 500 window the box is 600 x
        // 300, and the dialog starts at its top left corner, so a smaller dialog sits left of and
        // above the centre.
        QCOMPARE(geometry, QRect(box.geometry().topLeft(), hint));
    }

    void withoutParentAndActiveWindowItIsShownAnyway()
    {
        // Clears what an earlier test may have left active, as the dialog would otherwise be
        // placed by that window.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!QApplication::activeWindow());
        QSize size, hint;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            size = d->size();
            hint = d->sizeHint();
            d->hide();
            return 1;
        });
        QCOMPARE(VisMessageDialog::info("Текст", "Сведения", nullptr), 1);
        QCOMPARE(size, hint);
    }

    void longTextWidensTheDialog()
    {
        // Opens a new dialog for each text, so the second width owes nothing to the first.
        auto shownWidth = [](const QString &text) {
            int width = 0;
            ModalScript modals;
            modals.answer([&](QDialog *d) {
                d->show();
                width = d->width();
                d->hide();
                return 1;
            });
            VisMessageDialog::alarm(text, "Авария", nullptr);
            return width;
        };
        const int shortWidth = shownWidth("Да");
        const int longWidth = shownWidth(QString("Превышена температура в силосе номер 12, подвеска 3").repeated(3));
        // The margin of 200 pixels keeps small differences in fonts from deciding the test.
        QVERIFY2(longWidth > shortWidth + 200, qPrintable(QString("%1 %2").arg(shortWidth).arg(longWidth)));
    }

    void stateBoxIsRedFramelessAndBold()
    {
        VisProcessCtrlMessageBox box;
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(box.windowType(), Qt::Tool);
        QCOMPARE(box.frameShape(), QFrame::Panel);
        QCOMPARE(box.frameShadow(), QFrame::Sunken);
        QCOMPARE(box.lineWidth(), 3);
        // Each colour group is checked because Qt paints from another group when the window loses
        // focus or is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(box.palette().color(group, QPalette::Window), QColor(Qt::red));
        QCOMPARE(box.size(), QSize(500, 100));
        QCOMPARE(box.layout()->contentsMargins(), QMargins(40, 40, 40, 40));
        QCOMPARE(box.layout()->spacing(), 20);

        auto *title = qobject_cast<QLabel *>(box.layout()->itemAt(0)->widget());
        auto *text = qobject_cast<QLabel *>(box.layout()->itemAt(1)->widget());
        QVERIFY(title && text);
        QVERIFY(title->text().isEmpty() && text->text().isEmpty());
        QCOMPARE(title->font().family(), QString("Courier"));
        QCOMPARE(title->font().pointSize(), 16);
        QCOMPARE(title->font().weight(), 75);
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(title->alignment(), Qt::AlignCenter);
        QCOMPARE(text->font().family(), QString("Courier"));
        QCOMPARE(text->font().pointSize(), 12);
        QCOMPARE(text->font().weight(), 75);
        QCOMPARE(text->alignment(), Qt::AlignCenter);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(text->textFormat(), Qt::PlainText);
    }

    // The box is a window of its own over the screens: the desktop shows the title it
    // reads, on one line, and never the program's name.
    void stateBoxIsNamedByTheTitleItShows_data()
    {
        // The window title is the shown title with line breaks turned into spaces and the ends
        // trimmed; when nothing remains, as for " ", it is "Сообщение".
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("windowTitle");
        QTest::newRow("a state") << "Подключение... " << "Подключение...";
        QTest::newRow("a fault of several lines") << "База сообщений.\nОшибка выполнения запроса.\n "
                                                  << "База сообщений. Ошибка выполнения запроса.";
        QTest::newRow("a blank title") << " " << "Сообщение";
    }
    void stateBoxIsNamedByTheTitleItShows()
    {
        QFETCH(QString, title);
        QFETCH(QString, windowTitle);
        VisProcessCtrlMessageBox box;
        box.setTitle(title);
        // The box itself keeps the title as given, trailing space and line breaks included.
        QCOMPARE(box.title(), title);
        QCOMPARE(box.windowTitle(), windowTitle);
    }

    void stateBoxGrowsToFitItsTexts()
    {
        VisProcessCtrlMessageBox box;
        box.setTitle("Подключение... ");
        QCOMPARE(box.title(), QString("Подключение... "));
        // Setting a text replaces the initial 500 x 100 with the size hint, so the box follows its
        // content at each change.
        QCOMPARE(box.size(), box.sizeHint());
        box.setText("Нет связи");
        const QSize oneLine = box.size();
        QCOMPARE(oneLine, box.sizeHint());
        box.setText("Нет связи\nс контроллером\nпо линии 2");
        QCOMPARE(box.text(), QString("Нет связи\nс контроллером\nпо линии 2"));
        QCOMPARE(box.size(), box.sizeHint());
        QVERIFY(box.height() > oneLine.height());
    }
};

WEM_TEST_MAIN(TestVisMessageDialog)
#include "tst_vismessagedialog.moc"
