/*
 * Links a check box to one variable in both directions. The widget separates the operator's ticks
 * from those made by showValue(), and passes only the former to setNewValue(), which asks the
 * controller and then writes.
 */
#include "visual/vischeckbox.h"

VisCheckBoxWdg::VisCheckBoxWdg(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, &VisCheckBoxWdg::valueChanged);
}

void VisCheckBoxWdg::setText(const QString &text)
{
    QCheckBox::setText(m_caption.set(text));
}

void VisCheckBoxWdg::showValue(bool checked)
{
    if (isChecked() == checked)
        return;
    // setChecked() emits toggled before it returns, so valueChanged() runs while the flag is up
    // and swallows the change.
    m_ownChange = true;
    setChecked(checked);
    m_ownChange = false;
}

void VisCheckBoxWdg::valueChanged(bool arg)
{
    if (m_ownChange) {
        m_ownChange = false;
        return;
    }
    emit sendNewValue(arg);
}

VisCheckBox::VisCheckBox(QObject *parent)
    : VisVarInputBase(new VisCheckBoxWdg, QStringLiteral("cbx"), parent)
{
    m_check = static_cast<VisCheckBoxWdg *>(widget());
    connect(m_check, &VisCheckBoxWdg::sendNewValue, this, &VisCheckBox::setNewValue);
}

QString VisCheckBox::text() const
{
    return m_check ? m_check->text() : QString();
}

bool VisCheckBox::isChecked() const
{
    return m_check && m_check->isChecked();
}

void VisCheckBox::setText(QString text)
{
    if (m_check)
        m_check->setText(text);
}

void VisCheckBox::showValue(int value)
{
    if (m_check)
        m_check->showValue(value > 0);
}

void VisCheckBox::setNewValue(bool arg)
{
    if (isRefreshing())
        return;
    UserActionParams params;
    const QStringList fields = ctrlFields(params);
    // A tick takes fields 2 and 4, a clear fields 3 and 5. These go to the controller only: with
    // "7" in field 2 a tick passes "7" under key 2, yet the variable gets 1.
    params.insert(2, arg ? field(fields, 2, QStringLiteral("1")) : field(fields, 3, QStringLiteral("0")));
    const QString detail = field(fields, arg ? 4 : 5);
    if (!detail.isEmpty())
        params.insert(3, detail);
    if (!controllerAgrees(DoOnly, params))
        return;
    setVar(varIndex(), arg ? 1 : 0);
}

void VisCheckBox::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisCheckBox *>(target);
    if (!copy)
        return;
    copy->setText(text());
    copyInputTo(copy);
}
