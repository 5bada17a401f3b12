#include "propedit/propertyeditormodel.h"

#include "core/captionitem.h"
#include "core/component.h"
#include "propedit/propedt.h"
#include "messages/propedtwemmessagesdescr.h"
#include "propedit/enumpropertytext.h"
#include "propedit/propcolor.h"
#include "propedit/propedtchar.h"
#include "propedit/propedtenum.h"
#include "propedit/propedtflags.h"
#include "propedit/propedtfont.h"
#include "propedit/propedtpassword.h"
#include "propedit/propedtpoint.h"
#include "propedit/propedtsize.h"
#include "propedit/propedtstringlist.h"
#include "propedit/componentchoice.h"
#include "propedit/propedtwemlink.h"
#include "propedit/propedtwemlinklist.h"
#include "propedit/propedtwemparameter.h"
#include "propedit/propedtwemposset.h"
#include "propedit/specialpropertyitem.h"

#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// Whether the class has a property of the same name and the same type.
bool hasSameProperty(const QMetaObject *meta, const QMetaProperty &property)
{
    const int index = meta->indexOfProperty(property.name());
    return index >= 0 && meta->property(index).userType() == property.userType();
}

bool rowIsEditable(const PropEdt *item)
{
    return item->editorKind() != PropEdt::Composite && item->canWrite();
}

// The name row of a component: its writes follow the rename's rule.
bool isComponentNameRow(const PropEdt *item, QObject *current)
{
    return !item->parentItem() && qobject_cast<Component *>(current)
        && qstrcmp(item->property().name(), "objectName") == 0;
}

} // namespace

PropertyEditorModel::PropertyEditorModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

PropertyEditorModel::~PropertyEditorModel()
{
    clearItems();
}

void PropertyEditorModel::setObjects(const QList<QObject *> &objects)
{
    beginResetModel();
    if (QObject *current = currentObject())
        disconnect(current, &QObject::destroyed, this, nullptr);
    m_objects.clear();
    m_objects.reserve(objects.size());
    QSet<QObject *> taken;
    taken.reserve(objects.size());
    for (QObject *object : objects) {
        if (!object || taken.contains(object))
            continue;
        taken.insert(object);
        m_objects.append(object);
    }
    // Only the first object's end changes the rows: the others' guards empty by
    // themselves, and every reader of the list passes over an empty one. A connection per
    // object would cost a selection of hundreds more than the rows do.
    if (QObject *current = currentObject())
        connect(current, &QObject::destroyed, this, &PropertyEditorModel::objectGone);
    rebuild();
    endResetModel();
}

QList<QObject *> PropertyEditorModel::objects() const
{
    QList<QObject *> living;
    for (const QPointer<QObject> &object : m_objects)
        if (object)
            living.append(object.data());
    return living;
}

QObject *PropertyEditorModel::currentObject() const
{
    return m_objects.isEmpty() ? nullptr : m_objects.first().data();
}

void PropertyEditorModel::refresh()
{
    emit layoutChanged();
}

PropEdt *PropertyEditorModel::createItem(QMetaProperty property)
{
    // An enumeration declared to the meta-object system has a type of its own: it is known
    // by being an enumeration, not by its type.
    if (property.isEnumType()) {
        if (property.enumerator().isFlag())
            return new PropEdtFlags(property, nullptr);
        return new PropEdtEnum(property, nullptr);
    }
    switch (int(property.type())) {
    case QVariant::Char:
        return new PropEdtChar(property, nullptr);
    case QVariant::Size:
        return new PropEdtSize(property, nullptr);
    case QVariant::Point:
        return new PropEdtPoint(property, nullptr);
    case QVariant::Font:
        return new PropEdtFont(property, nullptr);
    case QVariant::Color:
        return new PropColor(property, nullptr);
    case QVariant::StringList:
        return new PropEdtStringList(property, nullptr);
    case QVariant::String:
        if (PropEdtPassword::isPasswordName(QString::fromLatin1(property.name())))
            return new PropEdtPassword(property, nullptr);
        break;
    case QVariant::UserType: {
        // Link and list rows, by the registered name of the value type; the link rows
        // choose their targets under the top of the current object's tree.
        const int type = property.userType();
        if (type == userPropertyTypeId(QStringLiteral("WemLink"))) {
            auto *item = new PropEdtWemLink(property, nullptr);
            item->setRoot(topComponent(currentObject()));
            return item;
        }
        if (type == userPropertyTypeId(QStringLiteral("WemLinkList"))) {
            auto *item = new PropEdtWemLinkList(property, nullptr);
            item->setRoot(topComponent(currentObject()));
            return item;
        }
        if (type == userPropertyTypeId(QStringLiteral("WemParameterList")))
            return new PropEdtWemParameter(property, nullptr);
        if (type == userPropertyTypeId(QStringLiteral("WemPositionSet")))
            return new PropEdtWemPosSet(property, nullptr);
        break;
    }
    default:
        break;
    }
    // The message lists of the equipment's message objects.
    if (int(property.type()) == QVariant::UserType
        && property.userType() == userPropertyTypeId(QStringLiteral("WemMessageDescriptionList")))
        return new PropEdtWemMessagesDescr(property, nullptr);
    return new PropEdt(property, nullptr);
}

PropEdt *PropertyEditorModel::createRowItem(QObject *object, const QMetaProperty &property)
{
    PropEdt *item = createSpecialPropertyItem(object, property);
    return item ? item : createItem(property);
}

PropEdt *PropertyEditorModel::itemOf(const QModelIndex &index)
{
    if (!index.isValid() || !qobject_cast<const PropertyEditorModel *>(index.model()))
        return nullptr;
    return static_cast<PropEdt *>(index.internalPointer());
}

void PropertyEditorModel::rebuild()
{
    clearItems();
    QObject *current = currentObject();
    if (!current)
        return;
    const QMetaObject *meta = current->metaObject();
    // A selection is many objects of few classes: each other class is asked once.
    QVector<const QMetaObject *> otherClasses;
    for (const QPointer<QObject> &object : qAsConst(m_objects)) {
        const QMetaObject *other = object->metaObject();
        if (other != meta && !otherClasses.contains(other))
            otherClasses.append(other);
    }
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const bool common = std::all_of(otherClasses.cbegin(), otherClasses.cend(),
                                        [&property](const QMetaObject *other) { return hasSameProperty(other, property); });
        if (!common)
            continue;
        m_items.append(createRowItem(current, property));
    }
}

void PropertyEditorModel::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
}

void PropertyEditorModel::objectGone(QObject *object)
{
    // The rows and their items stay while a write runs over the list.
    if (m_writing) {
        m_objectsGone = true;
        return;
    }
    if (!m_objects.isEmpty() && isGone(m_objects.first(), object)) {
        setObjects({});
        return;
    }
    dropGoneObjects(object);
}

bool PropertyEditorModel::isGone(const QPointer<QObject> &guard, const QObject *object)
{
    // A widget announces its end before its guards are cleared, any other object after.
    return guard.isNull() || guard.data() == object;
}

void PropertyEditorModel::dropGoneObjects(const QObject *object)
{
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                   [object](const QPointer<QObject> &p) { return isGone(p, object); }),
                    m_objects.end());
}

QModelIndex PropertyEditorModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    PropEdt *item = nullptr;
    if (parent.isValid()) {
        PropEdt *parentItem = itemOf(parent);
        item = parentItem ? parentItem->child(row) : nullptr;
    } else {
        item = m_items.at(row);
    }
    return item ? createIndex(row, column, item) : QModelIndex();
}

QModelIndex PropertyEditorModel::parent(const QModelIndex &index) const
{
    const PropEdt *item = itemOf(index);
    if (!item || !item->parentItem())
        return QModelIndex();
    const int row = m_items.indexOf(item->parentItem());
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, item->parentItem());
}

int PropertyEditorModel::rowCount(const QModelIndex &parent) const
{
    if (!currentObject())
        return 0;
    if (!parent.isValid())
        return m_items.size();
    // Sub-rows hang under the name cell only.
    if (parent.column() != 0)
        return 0;
    const PropEdt *item = itemOf(parent);
    return item ? item->childCount() : 0;
}

int PropertyEditorModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 2;
}

QVariant PropertyEditorModel::data(const QModelIndex &index, int role) const
{
    const PropEdt *item = itemOf(index);
    QObject *current = currentObject();
    if (!item || !current)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    QVariant value;
    if (index.column() == 0)
        value = item->name();
    else if (index.column() == 1)
        value = item->value(current, role == Qt::DisplayRole);
    if (role == Qt::EditRole)
        return value;
    // The values and names come from the project file: the inspector lays them out within
    // the display bound (a list as the delegate joins it), an editor takes them whole.
    if (value.userType() == QMetaType::QStringList)
        return filetext::caption(value.toStringList().join(QStringLiteral(", ")));
    return captionData(value);
}

bool PropertyEditorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    PropEdt *item = itemOf(index);
    if (!item || !currentObject() || role != Qt::EditRole || index.column() != 1 || !rowIsEditable(item))
        return false;
    if (isComponentNameRow(item, currentObject()))
        return writeComponentName(index, value);

    // Whether the write changed anything the host must mark: each object's value is
    // compared before and after its own write until one has changed; the rest are
    // written without the reads.
    const QByteArray name = item->property().name();
    bool changed = false;
    // An object deleted by a write leaves its guard empty; the list is tidied afterwards.
    m_writing = true;
    for (int i = 0; i < m_objects.size(); ++i) {
        QObject *object = m_objects.at(i);
        if (!object)
            continue;
        if (changed) {
            item->setValue(object, value);
            continue;
        }
        const QVariant before = object->property(name);
        item->setValue(object, value);
        // A write that took its object away changed the project too.
        changed = !m_objects.at(i) || object->property(name) != before;
    }
    m_writing = false;
    if (m_objectsGone) {
        m_objectsGone = false;
        if (!currentObject()) {
            // The hosts mark the project by the announcement: it goes out while the rows
            // still stand, then the model empties.
            if (changed)
                emit dataChanged(index, index);
            setObjects({});
            return true;
        }
        dropGoneObjects(nullptr);
    }
    if (!changed)
        return true;

    emit dataChanged(index, index);
    // The parent's summary shows the part just written.
    const QModelIndex summary = index.parent().isValid() ? index.parent().siblingAtColumn(1) : QModelIndex();
    if (summary.isValid())
        emit dataChanged(summary, summary);
    return true;
}

bool PropertyEditorModel::writeComponentName(const QModelIndex &index, const QVariant &value)
{
    // One name for several components would give each the others' name.
    auto *component = qobject_cast<Component *>(currentObject());
    if (m_objects.size() != 1 || !component)
        return false;
    const QString before = component->objectName();
    if (!component->rename(value.toString(), Component::NameClash::Refuse))
        return false;
    if (component->objectName() != before)
        emit dataChanged(index, index);
    return true;
}

QVariant PropertyEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section == 0 ? QStringLiteral("Свойство") : QStringLiteral("Значение");
    return QString::number(section + 1);
}

Qt::ItemFlags PropertyEditorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const PropEdt *item = itemOf(index);
    if (!item || index.column() != 1 || !rowIsEditable(item))
        return base;
    if (m_objects.size() > 1 && isComponentNameRow(item, currentObject()))
        return base;
    return base | Qt::ItemIsEditable;
}
