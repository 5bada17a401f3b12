#pragma once

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QSpinBox;

// Choice of a time interval, shown three ways at once: its begin, its end and its
// duration in whole days plus a time of day. The three stay consistent whichever one the
// operator changes; the end is never left earlier than the begin.
//
// In mode 1 the end is fixed (its edit is disabled) and a changed duration moves the
// begin; in any other mode the begin is the anchor and the duration moves the end.
class PeriodDialog : public QDialog
{
    Q_OBJECT
public:
    // Longest duration in whole days: thirty years of 365 days.
    static constexpr int maxDays = 10950;

    explicit PeriodDialog(int mode, QWidget *parent = nullptr);

    int mode() const { return m_mode; }

    // End := end; begin := end minus seconds; then the duration is shown.
    void setPeriod(const QDateTime &end, int seconds);
    // Seconds from the begin to the end.
    int periodSeconds() const;

    QDateTime beginDateTime() const;
    QDateTime endDateTime() const;
    // Callers that set both set the end first: the begin then never has to give way.
    void setBeginDateTime(const QDateTime &begin);
    void setEndDateTime(const QDateTime &end);

    // Day count and duration time from the begin and the end.
    void showDuration();
    // The moving end of the interval from the day count and the duration time.
    void applyDuration();

    QDateTimeEdit *beginEdit() const { return m_beginEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }
    QSpinBox *dayCount() const { return m_dayCount; }
    QDateTimeEdit *durationTime() const { return m_durationTime; }

public slots:
    void ok();
    void cnsl();
    void d1changed(QDateTime datetime);
    void d2changed(int i);

private:
    void beginChanged();
    void endChanged();

    int m_mode;
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    QSpinBox *m_dayCount = nullptr;
    QDateTimeEdit *m_durationTime = nullptr;
    QLabel *m_beginLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
