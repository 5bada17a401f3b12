/*
 * Keeps the index chosen from a fixed list of items. Replacing the items leaves the index as it
 * was.
 */
#include "reports/engine/rpprmcombobox.h"

RpPrmComboBox::RpPrmComboBox(QObject *parent) : RpParameter(parent) {}

void RpPrmComboBox::setItems(const QStringList &items)
{
    if (m_items == items)
        return;
    m_items = items;
    emit itemsChanged(items);
}

QVariant RpPrmComboBox::value() const
{
    return m_index;
}

void RpPrmComboBox::setValue(const QVariant &value)
{
    m_index = value.toInt();
}

QString RpPrmComboBox::valueText() const
{
    return QString::number(m_index);
}

void RpPrmComboBox::setValueByText(const QString &itemText)
{
    // indexOf gives -1 for a text not in the list, which qMax turns into 0.
    m_index = qMax(0, m_items.indexOf(itemText));
}
