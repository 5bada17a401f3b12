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

QVariant PropEdt::read(QObject *object) const
{
    if (!object || !m_property.isReadable())
        return QVariant();
    return object->property(m_property.name());
}

void PropEdt::write(QObject *object, const QVariant &value) const
{
    // An empty name would make a dynamic property named "" instead of writing anything.
    if (!object || !canWrite())
        return;
    object->setProperty(m_property.name(), value);
}
