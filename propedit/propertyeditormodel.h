#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QMetaProperty>
#include <QPointer>
#include <QVector>

class PropEdt;

// The property tree of the selected objects: a top-level row per Qt property of the first
// object's class (in meta-object order, objectName first; with several objects only the
// properties that every one has with the same name and type), sub-rows for the parts of
// composite values. It shows the first object's values and writes an edit into every
// object; the name row of components writes only while one is inspected, and only a name
// that the rename's rule lets it take. The objects are any QObjects, held behind guards:
// one deleted while shown drops out, and when the first goes the model empties.
class PropertyEditorModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit PropertyEditorModel(QObject *parent = nullptr);
    ~PropertyEditorModel() override;

    // Resets the model to these objects (a repeated object counts once).
    void setObjects(const QList<QObject *> &objects);
    QList<QObject *> objects() const;
    // The first object: its class gives the rows and its values are shown. Null when none.
    QObject *currentObject() const;
    // Makes the views read every cell again.
    void refresh();

    // The row item for a property, chosen by the property's type. The item is top-level
    // and belongs to the caller.
    virtual PropEdt *createItem(QMetaProperty property);
    // The row of a property of the object: the row its name claims
    // (createSpecialPropertyItem), else the one of its type. A model of other objects
    // may choose differently.
    virtual PropEdt *createRowItem(QObject *object, const QMetaProperty &property);
    // The item behind an index of a property model; null for any other index.
    static PropEdt *itemOf(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The name row of one component writes through the rename's rule; with several
    // components it writes nothing.
    bool writeComponentName(const QModelIndex &index, const QVariant &value);
    void rebuild();
    void clearItems();
    void objectGone(QObject *object);
    static bool isGone(const QPointer<QObject> &guard, const QObject *object);
    void dropGoneObjects(const QObject *object);

    // A vector: a list would allocate every guard on its own.
    QVector<QPointer<QObject>> m_objects;
    QList<PropEdt *> m_items;
    // A write runs over the objects: one deleted meanwhile is dropped after it.
    bool m_writing = false;
    bool m_objectsGone = false;
};
