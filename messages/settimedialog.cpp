/*
 * Shows one date and time edit with a button that fills in the program clock's time. A caller puts
 * the starting point in with setDateTime, runs the dialog and reads dateTime back; the two closing
 * buttons differ only in the dialog's result.
 */
#include "messages/settimedialog.h"

#include "core/wemclock.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SetTimeDialog::SetTimeDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор точки на графике"));

    m_label = new QLabel(QStringLiteral("Позиция:"), this);
    m_edit = new QDateTimeEdit(this);
    m_edit->setCalendarPopup(false);
    m_nowButton = new QPushButton(QStringLiteral("Тек. время"), this);
    m_okButton = new QPushButton(QStringLiteral("ОК"), this);
    m_cancelButton = new QPushButton(QStringLiteral("ОТМЕНА"), this);

    auto *layout = new QVBoxLayout(this);
    auto *editRow = new QHBoxLayout;
    editRow->addWidget(m_label);
    editRow->addWidget(m_edit);
    editRow->addWidget(m_nowButton);
    layout->addLayout(editRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);
    layout->addLayout(buttonRow);

    connect(m_okButton, &QPushButton::clicked, this, &SetTimeDialog::ok);
    connect(m_cancelButton, &QPushButton::clicked, this, &SetTimeDialog::cnsl);
    connect(m_nowButton, &QPushButton::clicked, this, &SetTimeDialog::SetNow);
}

void SetTimeDialog::setDateTime(const QDateTime &dateTime)
{
    m_edit->setDateTime(dateTime);
}

QDateTime SetTimeDialog::dateTime() const
{
    return m_edit->dateTime();
}

void SetTimeDialog::ok()
{
    accept();
}

// The edit is not put back on cancelling: dateTime still returns what was entered, so a caller has
// to look at the dialog's result before using it.
void SetTimeDialog::cnsl()
{
    reject();
}

void SetTimeDialog::SetNow()
{
    // One reading of the clock for both parts: read twice around midnight, the date
    // of one day would join the time of the other.
    const QDateTime now = WemClock::now();
    // The time and the date are set in two steps, so for a moment the edit holds the new time on
    // the old date.
    m_edit->setTime(now.time());
    m_edit->setDate(now.date());
}
