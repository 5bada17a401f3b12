/*
 * Ties a tick box to a parameter's text; without a parameter, both loading and storing do nothing.
 */
#include "editor/templates/tpecheckbox.h"

#include "editor/templates/templateparametr.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

TPECheckBox::TPECheckBox(QWidget *parent)
    : TemplateParameterEditor(parent)
    , m_check(new QCheckBox(this))
{
    rowLayout()->addWidget(m_check);
    rowLayout()->addStretch();
}

void TPECheckBox::open()
{
    if (!m_parameter)
        return;
    titleLabel()->setText(m_parameter->displayTitle());
    // Only the exact text "1" ticks the box; "true" or an empty value shows unticked.
    m_check->setChecked(m_parameter->value() == QLatin1String("1"));
    // Connected after the first setChecked, so showing the stored value is no change;
    // UniqueConnection keeps a repeated open() from doubling dataChange.
    connect(m_check, &QCheckBox::toggled, this, &TPECheckBox::changeValue, Qt::UniqueConnection);
}

void TPECheckBox::changeValue()
{
    if (!m_parameter)
        return;
    m_parameter->setValue(m_check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    emit dataChange(this);
}
