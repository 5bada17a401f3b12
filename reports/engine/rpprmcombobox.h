#pragma once

#include "reports/engine/rpparameter.h"

#include <QStringList>

// A choice from a fixed list: the value is the index of the chosen item (0 at first),
// and query texts receive that index as digits, not the item's text.
class RpPrmComboBox : public RpParameter
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems NOTIFY itemsChanged)
public:
    Q_INVOKABLE explicit RpPrmComboBox(QObject *parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    int index() const { return m_index; }

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QString valueText() const override;

public slots:
    // The first item equal to the text, or index 0 when none is.
    void setValueByText(const QString &itemText);

signals:
    void itemsChanged(QStringList items);

private:
    QStringList m_items;
    int m_index = 0;
};
