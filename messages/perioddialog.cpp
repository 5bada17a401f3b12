/*
 * Keeps the three views of one interval in step by answering the change signals of its widgets.
 * The begin, the end and the duration time report to d1changed, the day count to d2changed. A
 * moved begin or end first pulls an edit along if the two have crossed and then recomputes the
 * duration; a changed duration moves one edit, chosen by the mode. Signal blockers stop the
 * duration widgets and the edit moved by a duration from answering each other.
 */
#include "messages/perioddialog.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int secondsPerDay = 86400;

} // namespace

PeriodDialog::PeriodDialog(int mode, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
{
    setWindowTitle(QStringLiteral("Задание временного периода"));

    m_beginLabel = new QLabel(QStringLiteral("Начало интервала:"), this);
    m_beginEdit = new QDateTimeEdit(this);
    m_beginEdit->setCalendarPopup(true);

    m_endLabel = new QLabel(QStringLiteral("Конец интервала:"), this);
    m_endEdit = new QDateTimeEdit(this);
    m_endEdit->setCalendarPopup(true);
    // Disabling stops only the operator: setPeriod and setEndDateTime still move the end in mode
    // 1, and endChanged still runs.
    m_endEdit->setEnabled(m_mode != 1);

    m_durationLabel = new QLabel(QStringLiteral("Продолжительность интервала:"), this);
    m_dayCount = new QSpinBox(this);
    m_dayCount->setRange(0, maxDays);
    m_durationTime = new QDateTimeEdit(this);
    m_durationTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_durationTime->setTime(QTime(0, 0));

    m_okButton = new QPushButton(QStringLiteral("ОК"), this);
    m_cancelButton = new QPushButton(QStringLiteral("ОТМЕНА"), this);

    auto *layout = new QVBoxLayout(this);
    auto *beginRow = new QHBoxLayout;
    beginRow->addWidget(m_beginLabel);
    beginRow->addWidget(m_beginEdit);
    layout->addLayout(beginRow);
    auto *endRow = new QHBoxLayout;
    endRow->addWidget(m_endLabel);
    endRow->addWidget(m_endEdit);
    layout->addLayout(endRow);
    auto *durationRow = new QHBoxLayout;
    durationRow->addWidget(m_durationLabel);
    durationRow->addWidget(m_dayCount);
    durationRow->addWidget(m_durationTime);
    layout->addLayout(durationRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);
    layout->addLayout(buttonRow);

    connect(m_okButton, &QPushButton::clicked, this, &PeriodDialog::ok);
    connect(m_cancelButton, &QPushButton::clicked, this, &PeriodDialog::cnsl);
    connect(m_beginEdit, &QDateTimeEdit::dateTimeChanged, this, &PeriodDialog::d1changed);
    connect(m_endEdit, &QDateTimeEdit::dateTimeChanged, this, &PeriodDialog::d1changed);
    connect(m_durationTime, &QDateTimeEdit::dateTimeChanged, this, &PeriodDialog::d1changed);
    connect(m_dayCount, QOverload<int>::of(&QSpinBox::valueChanged), this, &PeriodDialog::d2changed);
}

// If the new end lands before the old begin, endChanged draws the begin back with it. The seconds
// are widened before the minus, so no int value overflows there. The last call is needed because
// an edit set to the value it already holds emits nothing.
void PeriodDialog::setPeriod(const QDateTime &end, int seconds)
{
    setEndDateTime(end);
    setBeginDateTime(end.addSecs(-qint64(seconds)));
    showDuration();
}

// The longest duration the day count holds, 10950 days, is 946080000 seconds and fits an int.
int PeriodDialog::periodSeconds() const
{
    return int(beginDateTime().secsTo(endDateTime()));
}

QDateTime PeriodDialog::beginDateTime() const
{
    return m_beginEdit->dateTime();
}

QDateTime PeriodDialog::endDateTime() const
{
    return m_endEdit->dateTime();
}

void PeriodDialog::setBeginDateTime(const QDateTime &begin)
{
    m_beginEdit->setDateTime(begin);
}

void PeriodDialog::setEndDateTime(const QDateTime &end)
{
    m_endEdit->setDateTime(end);
}

void PeriodDialog::showDuration()
{
    const qint64 seconds = beginDateTime().secsTo(endDateTime());
    const qint64 days = seconds / secondsPerDay;
    // 93784 seconds give 1 day and a rest of 7384, shown as 02:03:04.
    const qint64 rest = seconds - days * secondsPerDay;
    // Both widgets describe one duration: while the first is set, the second still
    // holds the old part, so neither may act on the interval until both are set.
    const QSignalBlocker timeBlocker(m_durationTime);
    const QSignalBlocker dayBlocker(m_dayCount);
    m_durationTime->setTime(QTime(0, 0).addSecs(int(rest)));
    m_dayCount->setValue(int(days));
}

void PeriodDialog::applyDuration()
{
    // A day count of 2 with 01:00:00 gives 2 * 86400 + 3600 = 176400 seconds, which mode 1 takes
    // off the end and any other mode adds to the begin.
    const qint64 seconds =
        qint64(m_dayCount->value()) * secondsPerDay + QTime(0, 0).secsTo(m_durationTime->time());
    // The moved edit lands exactly on the duration shown, so the change handler would
    // only show the same duration again.
    if (m_mode == 1) {
        const QSignalBlocker blocker(m_beginEdit);
        m_beginEdit->setDateTime(endDateTime().addSecs(-seconds));
    } else {
        const QSignalBlocker blocker(m_endEdit);
        m_endEdit->setDateTime(beginDateTime().addSecs(seconds));
    }
    // An edit at the end of its range cannot take the whole duration: what it took is
    // what the dialog shows.
    if (beginDateTime().secsTo(endDateTime()) != seconds)
        showDuration();
}

void PeriodDialog::ok()
{
    accept();
}

void PeriodDialog::cnsl()
{
    reject();
}

void PeriodDialog::d1changed(QDateTime datetime)
{
    Q_UNUSED(datetime)
    const QObject *source = sender();
    // Three edits share this slot and are told apart by the sender; called directly, with no
    // sender, it changes nothing.
    if (source == m_beginEdit)
        beginChanged();
    else if (source == m_endEdit)
        endChanged();
    else if (source == m_durationTime)
        applyDuration();
}

void PeriodDialog::d2changed(int i)
{
    // The spin box starts at 0, so a negative number can come only from a direct call. The
    // duration is read from the widget, not from the argument.
    if (i < 0) {
        const QSignalBlocker blocker(m_dayCount);
        m_dayCount->setValue(0);
    }
    applyDuration();
}

void PeriodDialog::beginChanged()
{
    // With the end at 10:00 and the begin set to 12:00, mode 1 puts the begin back to 10:00 and
    // any other mode moves the end to 12:00; either way the duration becomes 0.
    if (endDateTime() < beginDateTime()) {
        if (m_mode == 1)
            m_beginEdit->setDateTime(endDateTime());
        else
            m_endEdit->setDateTime(beginDateTime());
    }
    if (beginDateTime() <= endDateTime())
        showDuration();
}

void PeriodDialog::endChanged()
{
    if (endDateTime() < beginDateTime())
        m_beginEdit->setDateTime(endDateTime());
    // Checked again because an edit may stop at the limit of its range; a negative duration is not
    // shown.
    if (beginDateTime() <= endDateTime())
        showDuration();
}
