// The period dialog keeps begin, end and duration consistent in both of its modes; the
// time-point dialog takes a time and the clock's current time.

#include "tests/support/dialogprobe.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "messages/perioddialog.h"
#include "messages/settimedialog.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QSpinBox>

namespace {

const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0, 0));

// Gives only the part of the duration below a whole day; the days are in dayCount(), so 26 hours
// read as 02:00:00 here and 1 there.
QString durationText(const PeriodDialog &dialog)
{
    return dialog.durationTime()->time().toString(QStringLiteral("hh:mm:ss"));
}

// Collects the labels at any depth in the order findChildren returns them. Callers compare the
// whole list, so an added or reordered label fails the test as well as a changed text.
QStringList labelTexts(const QDialog &dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

// The dialogs are never shown or executed. The tests change the child widgets from code and read
// the outcome on the next line, so a dialog has to bring its other fields up to date within the
// change signal itself, not later from the event loop.
class TstPeriodDialogs : public QObject
{
    Q_OBJECT

private slots:
    void periodDialogShowsItsParts()
    {
        PeriodDialog dialog(0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Задание временного периода"));
        QCOMPARE(labelTexts(dialog), (QStringList{QStringLiteral("Начало интервала:"), QStringLiteral("Конец интервала:"),
                                                  QStringLiteral("Продолжительность интервала:")}));
        QVERIFY(dialogprobe::button(&dialog, QStringLiteral("ОК")));
        QVERIFY(dialogprobe::button(&dialog, QStringLiteral("ОТМЕНА")));
        QVERIFY(dialog.beginEdit()->calendarPopup());
        QVERIFY(dialog.endEdit()->calendarPopup());
        QCOMPARE(dialog.durationTime()->displayFormat(), QStringLiteral("hh:mm:ss"));
        QCOMPARE(dialog.dayCount()->minimum(), 0);
        // 10950 is 30 years of 365 days.
        QCOMPARE(dialog.dayCount()->maximum(), 10950);
    }

    void setPeriodShowsTheDuration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("time");
        // 93600 s is 86400 + 7200: one day goes to the day count and the remaining two hours to
        // the time.
        QTest::newRow("26 hours") << 0 << 93600 << 1 << "02:00:00";
        QTest::newRow("20 minutes") << 0 << 1200 << 0 << "00:20:00";
        QTest::newRow("a whole day") << 0 << 86400 << 1 << "00:00:00";
        QTest::newRow("nothing") << 0 << 0 << 0 << "00:00:00";
        QTest::newRow("odd seconds") << 0 << 3 * 86400 + 3723 << 3 << "01:02:03";
        QTest::newRow("26 hours, end fixed") << 1 << 93600 << 1 << "02:00:00";
        QTest::newRow("7.5 hours, end fixed") << 1 << 27000 << 0 << "07:30:00";
    }
    void setPeriodShowsTheDuration()
    {
        QFETCH(int, mode);
        QFETCH(int, seconds);
        QFETCH(int, days);
        QFETCH(QString, time);
        PeriodDialog dialog(mode);
        // Seconds that the edits' display may not show are kept all the same.
        const QDateTime end = noon.addSecs(37);
        // The period is given by its end and its length in both modes, and the begin is derived:
        // with 1200 s the end 12:00:37 gives the begin 11:40:37.
        dialog.setPeriod(end, seconds);
        QCOMPARE(dialog.endDateTime(), end);
        QCOMPARE(dialog.beginDateTime(), end.addSecs(-seconds));
        QCOMPARE(dialog.periodSeconds(), seconds);
        QCOMPARE(dialog.dayCount()->value(), days);
        QCOMPARE(durationText(dialog), time);
    }

    void durationMovesTheFreeEnd_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("endEditable");
        QTest::newRow("begin anchored") << 0 << true;
        QTest::newRow("end fixed") << 1 << false;
        // Only mode 1 fixes the end; 7 stands for an unknown value, which has to behave like 0.
        QTest::newRow("any other mode anchors the begin") << 7 << true;
    }
    void durationMovesTheFreeEnd()
    {
        QFETCH(int, mode);
        QFETCH(bool, endEditable);
        PeriodDialog dialog(mode);
        QCOMPARE(dialog.endEdit()->isEnabled(), endEditable);
        dialog.setPeriod(noon, 1200);
        // 11:40:00, the anchor that must stay put in the modes other than 1.
        const QDateTime begin = dialog.beginDateTime();

        dialog.dayCount()->setValue(2);
        // Changing the days keeps the 20 minutes already in the time field: 172800 + 1200 = 174000
        // s.
        const int twoDays = 2 * 86400 + 1200;
        QCOMPARE(dialog.periodSeconds(), twoDays);
        // The same length grows in opposite directions: mode 1 keeps 10 March 12:00 and moves the
        // begin back to 8 March 11:40, the others keep 10 March 11:40 and move the end on to 12
        // March 12:00.
        if (mode == 1) {
            QCOMPARE(dialog.endDateTime(), noon);
            QCOMPARE(dialog.beginDateTime(), noon.addSecs(-twoDays));
        } else {
            QCOMPARE(dialog.beginDateTime(), begin);
            QCOMPARE(dialog.endDateTime(), begin.addSecs(twoDays));
        }

        dialog.durationTime()->setTime(QTime(5, 0, 0));
        // The new time replaces the 20 minutes instead of adding to them, and the two days stay:
        // 172800 + 18000 = 190800 s.
        const int fiveHoursMore = 2 * 86400 + 5 * 3600;
        QCOMPARE(dialog.periodSeconds(), fiveHoursMore);
        QCOMPARE(dialog.dayCount()->value(), 2);
        if (mode == 1)
            QCOMPARE(dialog.endDateTime(), noon);
        else
            QCOMPARE(dialog.beginDateTime(), begin);
    }

    void beginLaterThanEndPullsTheOther_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("endFollows");
        QTest::newRow("begin anchored: the end follows") << 0 << true;
        QTest::newRow("end fixed: the begin stops at the end") << 1 << false;
    }
    void beginLaterThanEndPullsTheOther()
    {
        QFETCH(int, mode);
        QFETCH(bool, endFollows);
        PeriodDialog dialog(mode);
        dialog.setPeriod(noon, 3600);
        const QDateTime later = noon.addSecs(7200);
        // The period is 11:00 to 12:00 and the begin goes to 14:00. Mode 0 takes the end along to
        // 14:00, mode 1 puts the begin back to 12:00; both leave an empty period, not a negative
        // one.
        dialog.beginEdit()->setDateTime(later);
        if (endFollows) {
            QCOMPARE(dialog.beginDateTime(), later);
            QCOMPARE(dialog.endDateTime(), later);
        } else {
            QCOMPARE(dialog.beginDateTime(), noon);
            QCOMPARE(dialog.endDateTime(), noon);
        }
        QCOMPARE(dialog.dayCount()->value(), 0);
        QCOMPARE(durationText(dialog), QStringLiteral("00:00:00"));
    }

    void endEarlierThanBeginPullsTheBegin_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("begin anchored") << 0;
        QTest::newRow("end fixed") << 1;
    }
    void endEarlierThanBeginPullsTheBegin()
    {
        QFETCH(int, mode);
        PeriodDialog dialog(mode);
        dialog.setPeriod(noon, 3600);
        const QDateTime earlier = noon.addSecs(-2 * 3600);
        // The period starts at 11:00 and its end goes to 10:00, so the begin follows to 10:00.
        // This holds in mode 1 too: its end edit is disabled, which stops user input but not a
        // value set from code.
        dialog.endEdit()->setDateTime(earlier);
        QCOMPARE(dialog.endDateTime(), earlier);
        QCOMPARE(dialog.beginDateTime(), earlier);
        QCOMPARE(dialog.periodSeconds(), 0);
        QCOMPARE(durationText(dialog), QStringLiteral("00:00:00"));
    }

    void movingAnEditShowsTheNewDuration()
    {
        PeriodDialog dialog(0);
        dialog.setPeriod(noon, 3600);
        // While begin stays before end, moving one edit leaves the other alone and only the
        // duration changes: 9 March 12:00 to 10 March 12:00 is one day and 00:00:00.
        dialog.beginEdit()->setDateTime(noon.addDays(-1));
        QCOMPARE(dialog.endDateTime(), noon);
        QCOMPARE(dialog.dayCount()->value(), 1);
        QCOMPARE(durationText(dialog), QStringLiteral("00:00:00"));
        dialog.endEdit()->setDateTime(noon.addSecs(90));
        QCOMPARE(dialog.beginDateTime(), noon.addDays(-1));
        QCOMPARE(dialog.dayCount()->value(), 1);
        QCOMPARE(durationText(dialog), QStringLiteral("00:01:30"));
    }

    void dayCountStopsAtThirtyYears()
    {
        PeriodDialog dialog(0);
        dialog.setPeriod(noon, 60);
        // The spin box cuts the value to its maximum before it reports the change, so the dialog
        // sees 10950. The minute in the time field survives, and the total of 946080060 s still
        // fits a 32-bit int.
        dialog.dayCount()->setValue(20000);
        QCOMPARE(dialog.dayCount()->value(), 10950);
        QCOMPARE(dialog.periodSeconds(), 10950 * 86400 + 60);
    }

    void negativeDayCountCountsAsNone()
    {
        PeriodDialog dialog(0);
        dialog.setPeriod(noon, 2 * 86400 + 60);
        // The slot is called directly because the spin box, with its minimum of 0, would not let
        // -3 through. The two days are dropped and the 60 s kept.
        dialog.d2changed(-3);
        QCOMPARE(dialog.dayCount()->value(), 0);
        QCOMPARE(dialog.periodSeconds(), 60);
    }

    void buttonsEndTheDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ОК") << "ОК" << int(QDialog::Accepted);
        QTest::newRow("ОТМЕНА") << "ОТМЕНА" << int(QDialog::Rejected);
    }
    void buttonsEndTheDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        PeriodDialog period(0);
        // A new dialog's result is already 0, the same as Rejected. Starting from -1 proves that
        // the cancel button really ended the dialog.
        period.setResult(-1);
        dialogprobe::button(&period, button)->click();
        QCOMPARE(period.result(), result);
        SetTimeDialog time;
        time.setResult(-1);
        dialogprobe::button(&time, button)->click();
        QCOMPARE(time.result(), result);
    }

    void timeDialogShowsItsParts()
    {
        SetTimeDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор точки на графике"));
        QCOMPARE(labelTexts(dialog), QStringList{QStringLiteral("Позиция:")});
        QVERIFY(!dialog.edit()->calendarPopup());
        QVERIFY(dialogprobe::button(&dialog, QStringLiteral("Тек. время")));
    }

    void timeDialogKeepsTheTimeGiven()
    {
        SetTimeDialog dialog;
        // 11:00:01, an odd second that would be lost if the dialog rounded to minutes.
        const QDateTime when = noon.addSecs(-3599);
        dialog.setDateTime(when);
        QCOMPARE(dialog.dateTime(), when);
    }

    void nowButtonTakesTheClock()
    {
        // Just before midnight, so that a date read apart from the time would show.
        const QDateTime now(QDate(2026, 3, 10), QTime(23, 59, 58));
        WemClock::useTestClock(now);
        SetTimeDialog dialog;
        // Forty days back, so the button has to replace the date as well as the time.
        dialog.setDateTime(noon.addDays(-40));
        dialogprobe::button(&dialog, QStringLiteral("Тек. время"))->click();
        QCOMPARE(dialog.dateTime(), now);
        WemClock::advance(1000);
        // Called without the button, the slot must read the clock afresh: 23:59:59, not the
        // 23:59:58 taken before.
        dialog.SetNow();
        QCOMPARE(dialog.dateTime(), now.addSecs(1));
    }
};

WEM_TEST_MAIN(TstPeriodDialogs)
#include "tst_perioddialogs.moc"
