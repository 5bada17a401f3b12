#include "routes/routesdialog.h"

#include "routes/routestrace.h"

#include <QHBoxLayout>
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
    resize(640, 480);
    connect(m_ok, &QPushButton::clicked, this, &RoutesDialog::sl_accept);
    connect(m_cancel, &QPushButton::clicked, this, &RoutesDialog::sl_cancel);
}

RoutesDialog::~RoutesDialog()
{
    RoutesTrace::out(QStringLiteral("virtual RoutesDialog::~RoutesDialog()"));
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
