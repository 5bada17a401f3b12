#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

// The public slots of an object's class and of its bases below QObject, one signature a
// row, base class first. An object deleted meanwhile empties the model.
class CompSlotsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CompSlotsModel(QObject *parent = nullptr);

    QObject *object() const { return m_object; }
    void setObject(QObject *receiver);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void objectGone();

    QPointer<QObject> m_object;
    QStringList m_rows;
};
