/*
 * Presents a component hierarchy to Qt views and carries out the edits on it. Each index holds its
 * Component pointer, so a view's index leads straight to the component, while componentIndex goes
 * the other way by climbing to the root. The edit methods first look up the indexes and test the
 * placement rules, then change the components between Qt's begin and end calls, and last emit
 * changed(). This order matters, because a begin call cannot be taken back once the views have
 * heard it.
 */
#include "editor/comptreemodel.h"

#include "core/component.h"
#include "core/filetext.h"

#include <QVector>

namespace {

// Whether the object is the component or lies below it in the Qt tree.
bool isSelfOrBelow(const Component *component, const QObject *object)
{
    // Climbs from the object to the top, so the cost is the object's depth. A null object gives
    // false.
    for (const QObject *o = object; o; o = o->parent())
        if (o == component)
            return true;
    return false;
}

// What Component::addChild refuses besides the placement rules, asked before a row is
// announced: a view must never be told of a row that does not come.
bool canTake(Component *parent, Component *child)
{
    if (!parent || !child || isSelfOrBelow(child, parent))
        return false;
    // A child already listed by its parent is refused and has to be detached first. One that
    // merely has a component as its Qt parent, without standing in its list, may still be added.
    if (auto *listing = qobject_cast<Component *>(child->parent()))
        if (listing->indexOf(child) >= 0)
            return false;
    return parent->canAddChild(child) && child->canBeChildOf(parent, 0);
}

} // namespace

CompTreeModel::CompTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void CompTreeModel::setRoot(Component *root)
{
    // The reset makes views drop the indexes they hold, whose pointers lead into the former tree.
    // The former root is not deleted here.
    beginResetModel();
    m_root = root;
    endResetModel();
}

void CompTreeModel::setShowClassNames(bool on)
{
    beginResetModel();
    m_showClassNames = on;
    endResetModel();
}

void CompTreeModel::refreshInfo()
{
    beginResetModel();
    endResetModel();
}

void CompTreeModel::refreshNames(Component *top)
{
    // A component outside the tree ends the call here, before its children are visited.
    const QModelIndex index = componentIndex(this, top);
    if (!index.isValid())
        return;
    emit dataChanged(index, index, {Qt::DisplayRole});
    const int n = top->childCount();
    for (int i = 0; i < n; ++i)
        refreshNames(top->child(i));
}

Component *CompTreeModel::componentOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<Component *>(index.internalPointer()) : nullptr;
}

bool CompTreeModel::addComponent(Component *child, Component *parent, Component *source)
{
    if (!child || !parent)
        return false;
    const QModelIndex parentIndex = componentIndex(this, parent);
    if (!parentIndex.isValid() || !canTake(parent, child))
        return false;
    // The new row is the count before the insertion: a parent with 3 children announces row 3.
    const int n = parent->childCount();
    beginInsertRows(parentIndex, n, n);
    parent->addChild(child);
    // The content is copied before endInsertRows, so views that read the new row on that signal
    // already find what lies below it.
    if (source)
        source->copyContentTo(child);
    endInsertRows();
    emit changed();
    return true;
}

bool CompTreeModel::removeComponent(Component *component)
{
    if (!component || component == m_root)
        return false;
    const QModelIndex index = componentIndex(this, component);
    if (!index.isValid())
        return false;
    // The parent index and row are worked out while the component still exists; after the delete
    // its pointer must not be followed again.
    beginRemoveRows(index.parent(), index.row(), index.row());
    delete component;
    endRemoveRows();
    emit changed();
    return true;
}

Component *CompTreeModel::takeComponent(Component *component)
{
    if (!component || component == m_root)
        return nullptr;
    const QModelIndex index = componentIndex(this, component);
    if (!index.isValid())
        return nullptr;
    // The same bracket as for a removal, but the component survives and is from then on the
    // caller's concern.
    beginRemoveRows(index.parent(), index.row(), index.row());
    Component *former = component->detachFromParent();
    endRemoveRows();
    emit changed();
    return former;
}

bool CompTreeModel::moveComponent(Component *srcParent, int first, int last, Component *dstParent, int dstRow)
{
    Q_UNUSED(last)
    const QModelIndex srcIndex = componentIndex(this, srcParent);
    const QModelIndex dstIndex = componentIndex(this, dstParent);
    if (!srcIndex.isValid() || !dstIndex.isValid())
        return false;
    Component *child = srcParent->child(first);
    if (!child)
        return false;

    if (srcParent == dstParent) {
        const int n = srcParent->childCount();
        if (dstRow < 0 || dstRow >= n || dstRow == first)
            return false;
        // Qt wants the row before which the child is to stand, counted before the move, while
        // dstRow is its final row. Moving row 1 to row 2 therefore passes 3; moving row 2 to row 1
        // passes 1.
        if (!beginMoveRows(srcIndex, first, first, dstIndex, first < dstRow ? dstRow + 1 : dstRow))
            return false;
        srcParent->moveChild(first, dstRow);
        endMoveRows();
        emit changed();
        return true;
    }

    // The rules are asked before anything moves: once taken out, a refused child could
    // only go back to the end of its old list.
    if (isSelfOrBelow(child, dstParent) || !dstParent->canAddChild(child) || !child->canBeChildOf(dstParent, 0))
        return false;
    const int end = dstParent->childCount();
    if (!beginMoveRows(srcIndex, first, first, dstIndex, end))
        return false;
    // Detaching comes first because a child still listed by its old parent would be refused by
    // addChild. The end row was read earlier and still holds, as the two parents differ.
    child->detachFromParent();
    dstParent->addChild(child);
    endMoveRows();
    emit changed();
    return true;
}

QModelIndex CompTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_root || column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root) : QModelIndex();
    // A row past the end yields a null child and so an invalid index.
    Component *child = componentOf(parent)->child(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex CompTreeModel::parent(const QModelIndex &child) const
{
    Component *component = componentOf(child);
    if (!component || component == m_root)
        return QModelIndex();
    auto *parent = qobject_cast<Component *>(component->parent());
    if (!parent)
        return QModelIndex();
    // The root is row 0 of the top level, so its place is not asked of any list.
    if (parent == m_root)
        return createIndex(0, 0, m_root);
    return createIndex(parent->indexInParent(), 0, parent);
}

int CompTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!m_root)
        return 0;
    // The invalid index stands for the invisible top, whose one row is the root.
    if (!parent.isValid())
        return 1;
    if (parent.column() > 0)
        return 0;
    return componentOf(parent)->childCount();
}

int CompTreeModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant CompTreeModel::data(const QModelIndex &index, int role) const
{
    Component *component = componentOf(index);
    if (!component)
        return QVariant();
    if (role == Qt::DisplayRole) {
        // The name comes from the project file: the tree lays it out within the display
        // bound, the class name beside it whole.
        const QString name = filetext::caption(component->objectName());
        if (m_showClassNames)
            return name + QStringLiteral(" (") + QString::fromLatin1(component->metaObject()->className()) + QLatin1Char(')');
        return name;
    }
    // The pointer as a number is the key by which componentIndex searches models of another kind.
    if (role == Qt::UserRole)
        return qlonglong(reinterpret_cast<quintptr>(component));
    return QVariant();
}

QVariant CompTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("www");
    return QVariant();
}

Qt::ItemFlags CompTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable, drag and drop flags, views offer neither renaming in place nor
    // dragging.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QModelIndex componentIndex(const QAbstractItemModel *model, Component *component)
{
    if (!model || !component)
        return QModelIndex();
    if (auto *tree = qobject_cast<const CompTreeModel *>(model)) {
        Component *root = tree->root();
        if (!root)
            return QModelIndex();
        // The rows are gathered from the component upwards and walked back from the root. For the
        // second child of the root's third child the list is 1, 2, and the walk goes from the root
        // to row 2, then to row 1.
        QVector<int> rows;
        for (Component *c = component; c != root;) {
            auto *parent = qobject_cast<Component *>(c->parent());
            // An ancestor that does not list the component, or a missing one, means it is not in
            // this tree.
            const int row = parent ? parent->indexOf(c) : -1;
            if (row < 0)
                return QModelIndex();
            rows.append(row);
            c = parent;
        }
        QModelIndex index = tree->index(0, 0);
        for (int i = rows.size() - 1; i >= 0; --i)
            index = tree->index(rows.at(i), 0, index);
        return index;
    }
    const QModelIndexList hits =
        model->match(model->index(0, 0), Qt::UserRole, qlonglong(reinterpret_cast<quintptr>(component)), 1,
                     Qt::MatchExactly | Qt::MatchWrap | Qt::MatchRecursive);
    // With no hit, value(0) gives an invalid index.
    return hits.value(0);
}
