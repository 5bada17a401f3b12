/*
 * Builds the route picker: a button row, then a status line that starts hidden, in a vertical
 * layout the caller can extend. Each button ends the dialog through its own slot, which sets the
 * matching result code.
 */
#include "routes/routesdialog.h"

#include "routes/routestrace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RoutesDialog::RoutesDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setWindowTitle(QStringLiteral("Выбор маршрута"));
    m_layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    buttons->addWidget(m_ok);
    buttons->addStretch(10);
    buttons->addWidget(m_cancel);
    m_layout->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("routesStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->hide();
    // Added right after the buttons, so a table that the caller appends later lands below the
    // status line.
    m_layout->addWidget(m_status);
    resize(640, 480);
    connect(m_ok, &QPushButton::clicked, this, &RoutesDialog::sl_accept);
    connect(m_cancel, &QPushButton::clicked, this, &RoutesDialog::sl_cancel);
}

RoutesDialog::~RoutesDialog()
{
    RoutesTrace::out(QStringLiteral("virtual RoutesDialog::~RoutesDialog()"));
}

QString RoutesDialog::statusText() const
{
    return m_status->text();
}

void RoutesDialog::showStatus(const QString &text)
{
    m_status->setText(text);
    // Empty text hides the label, so a cleared message leaves no blank line above the table.
    m_status->setVisible(!text.isEmpty());
}

void RoutesDialog::sl_accept()
{
    setResult(QDialog::Accepted);
    accept();
}

void RoutesDialog::sl_cancel()
{
    setResult(QDialog::Rejected);
    reject();
}
