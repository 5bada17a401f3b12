/*
 * Gives a property-tree row its default behaviour: a leaf that shows the raw property value,
 * writes a value back as it comes and leaves editing to the delegate. Values pass through read and
 * write, which look the property up by name in the class of the object they are given, because the
 * same name may have another index there. The child operations are placeholders that composite
 * rows override.
 */
#include "propedit/propedt.h"

PropEdt::PropEdt(QMetaProperty property, PropEdt *parentItem)
    : m_property(property)
    , m_parentItem(parentItem)
{
}

QString PropEdt::name() const
{
    if (!m_property.isReadable())
        return QString();
    return QString::fromLatin1(m_property.name());
}

QVariant PropEdt::value(QObject *object, bool display) const
{
    Q_UNUSED(display)
    return read(object);
}

void PropEdt::setValue(QObject *object, const QVariant &value)
{
    write(object, value);
}

PropEdt *PropEdt::child(int row) const
{
    Q_UNUSED(row)
    return nullptr;
}

int PropEdt::childCount() const
{
    return 0;
}

QString PropEdt::childName(const PropEdt *child) const
{
    Q_UNUSED(child)
    return QStringLiteral("?");
}

QVariant PropEdt::childValue(const PropEdt *child, QObject *object, bool display) const
{
    Q_UNUSED(child)
    Q_UNUSED(object)
    Q_UNUSED(display)
    return 0;
}

void PropEdt::setChildValue(const PropEdt *child, QObject *object, const QVariant &value)
{
    Q_UNUSED(child)
    Q_UNUSED(object)
    Q_UNUSED(value)
}

int PropEdt::editorKind() const
{
    return DefaultEditor;
}

QWidget *PropEdt::createEditor(QWidget *parent)
{
    Q_UNUSED(parent)
    return nullptr;
}

void PropEdt::setEditorData(QWidget *editor, const QVariant &value)
{
    Q_UNUSED(editor)
    Q_UNUSED(value)
}

QVariant PropEdt::editorData(QWidget *editor) const
{
    Q_UNUSED(editor)
    return QVariant();
}

bool PropEdt::paint(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const
{
    Q_UNUSED(painter)
    Q_UNUSED(option)
    Q_UNUSED(index)
    return false;
}

bool PropEdt::canWrite() const
{
    return m_property.isReadable() && m_property.isWritable();
}

QMetaProperty PropEdt::propertyOf(const QObject *object) const
{
    // The object must not be null here; read and write check that first. Classes are told apart by
    // the address of their meta-object.
    const QMetaObject *meta = object->metaObject();
    for (const auto &known : m_indexes)
        if (known.first == meta)
            return meta->property(known.second);
    const int index = meta->indexOfProperty(m_property.name());
    // A class without the property is remembered too, with index -1, so its failed search by name
    // is not repeated. property(-1) is an invalid meta-property: reading it gives an invalid value
    // and writing it changes nothing.
    m_indexes.append(qMakePair(meta, index));
    return meta->property(index);
}

QVariant PropEdt::read(QObject *object) const
{
    if (!object || !m_property.isReadable())
        return QVariant();
    return propertyOf(object).read(object);
}

void PropEdt::write(QObject *object, const QVariant &value) const
{
    // Only a readable property has a name to be written by.
    if (!object || !canWrite())
        return;
    propertyOf(object).write(object, value);
}
