#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPair>
#include <QVarLengthArray>
#include <QVariant>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

// One row of a property tree: shows one Qt property of the inspected objects, writes a
// new value into an object, and says how the row is edited. The item holds no inspected
// object: every value operation is handed the object, so one item serves its row for all
// selected components. Sub-items of a composite row carry their parent's property and
// route name, value and writes through the parent's child operations.
class PropEdt : public QObject
{
    Q_OBJECT
public:
    // How a row is edited.
    enum EditorKind {
        DefaultEditor = 0,  // the delegate's own editor for the edit value's type
        Composite = 1,      // not editable itself; its sub-rows are
        ItemEditor = 2,     // createEditor, setEditorData, editorData
        SelfCommitting = 3  // as 2; the widget decides when it is done (commitData, closeEditor)
    };

    PropEdt(QMetaProperty property, PropEdt *parentItem);

    // Kept in this order: the report designer's rows derive from them too.
    // Empty when the property is not readable.
    virtual QString name() const;
    // display: the cell's text; otherwise the value handed to an editor.
    virtual QVariant value(QObject *object, bool display) const;
    virtual void setValue(QObject *object, const QVariant &value);
    virtual PropEdt *child(int row) const;
    virtual int childCount() const;
    virtual QString childName(const PropEdt *child) const;
    virtual QVariant childValue(const PropEdt *child, QObject *object, bool display) const;
    virtual void setChildValue(const PropEdt *child, QObject *object, const QVariant &value);
    virtual int editorKind() const;
    virtual QWidget *createEditor(QWidget *parent);
    virtual void setEditorData(QWidget *editor, const QVariant &value);
    // An invalid value means the editor holds nothing to write.
    virtual QVariant editorData(QWidget *editor) const;
    // True when the item painted the value cell itself.
    virtual bool paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;

    PropEdt *parentItem() const { return m_parentItem; }
    const QMetaProperty &property() const { return m_property; }
    // Whether a value can be written through this row: the property is readable (a
    // write-only one has no name to write by) and writable.
    bool canWrite() const;

signals:
    void commitData(QWidget *editor);
    void closeEditor(QWidget *editor);

protected:
    // The property read from the object by the meta-property's own name; invalid for no object.
    QVariant read(QObject *object) const;
    // Sets the property by the meta-property's own name; nothing for no object or a
    // property that cannot be written.
    void write(QObject *object, const QVariant &value) const;

private:
    // The property of the same name in the object's class; invalid when it has none.
    QMetaProperty propertyOf(const QObject *object) const;

    QMetaProperty m_property;
    PropEdt *m_parentItem;
    // Where the property stands in each class met so far: a row is written into many
    // objects of a few classes.
    mutable QVarLengthArray<QPair<const QMetaObject *, int>, 4> m_indexes;
};
