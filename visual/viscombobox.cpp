#include "visual/viscombobox.h"

#include "core/filetext.h"
#include "visual/devicecommandcheck.h"

VisComboboxWdg::VisComboboxWdg(QWidget *parent)
    : QComboBox(parent)
{
    // Its choice is written to the plant.
    DeviceCommandCheck::refuseBrowsing(this);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &VisComboboxWdg::valueChanged);
}

void VisComboboxWdg::showValue(int index)
{
    if (currentIndex() == index)
        return;
    m_ownChange = true;
    setCurrentIndex(index);
    // An index outside the list changes nothing and so reports nothing.
    m_ownChange = false;
}

void VisComboboxWdg::replaceItems(const QStringList &items)
{
    m_filling = true;
    clear();
    insertItems(count(), items);
    m_filling = false;
}

void VisComboboxWdg::valueChanged(int arg)
{
    if (m_filling)
        return;
    if (m_ownChange) {
        m_ownChange = false;
        return;
    }
    emit sendNewValue(arg);
}

VisComboBox::VisComboBox(QObject *parent)
    : VisVarInputBase(new VisComboboxWdg, QStringLiteral("cbx"), parent)
{
    m_combo = static_cast<VisComboboxWdg *>(widget());
    connect(m_combo, &VisComboboxWdg::sendNewValue, this, &VisComboBox::setNewValue);
}

QStringList VisComboBox::items() const
{
    return m_items;
}

void VisComboBox::setItems(QStringList items)
{
    m_items = items;
    if (!m_combo)
        return;
    // An item of a megabyte took the list seconds to paint, each time.
    for (QString &item : items)
        item = filetext::caption(item);
    m_combo->replaceItems(items);
}

void VisComboBox::showValue(int value)
{
    if (m_combo)
        m_combo->showValue(value);
}

void VisComboBox::setNewValue(int arg)
{
    if (isRefreshing())
        return;
    UserActionParams params;
    const QStringList fields = ctrlFields(params);
    // An index outside the list (none chosen) has no item text: the journal gets the
    // number.
    const bool inList = m_combo && arg >= 0 && arg < m_combo->count();
    // The journal gets the whole choice: the list shows it cut to the display bound.
    params.insert(2, inList ? m_items.value(arg) : QString::number(arg));
    if (!field(fields, 2).isEmpty())
        params.insert(3, field(fields, 2));
    if (!controllerAgrees(ConfirmThenDone, params))
        return;
    setVar(varIndex(), arg);
}

void VisComboBox::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisComboBox *>(target);
    if (!copy)
        return;
    copy->setItems(items());
    copyInputTo(copy);
}
