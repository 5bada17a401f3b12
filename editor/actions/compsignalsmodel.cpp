/*
 * Mirrors a sender's actions in a two-level tree of QObject nodes under a root that is never
 * shown: signal nodes on top, action nodes beneath. Each model index carries a pointer to its
 * node, so the tree is only ever replaced as a whole, inside a model reset. Edits go to the sender
 * first and the tree is then rebuilt from it, which keeps the sender's action list the single
 * source of what is shown.
 */
#include "editor/actions/compsignalsmodel.h"

#include "core/component.h"
#include "core/filetext.h"
#include "core/wemaction.h"

#include <QMetaMethod>

SignalLinks::SignalLinks(QObject *parent)
    : QObject(parent)
{
}

ActionOfSignal::ActionOfSignal(QObject *parent)
    : QObject(parent)
{
}

CompSignalsModel::CompSignalsModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

CompSignalsModel::~CompSignalsModel()
{
    // The root has no QObject parent, so nothing else deletes it; the nodes go with it as its
    // children.
    delete m_root;
}

QStringList CompSignalsModel::methodSignatures(const QMetaObject *meta, QMetaMethod::MethodType type, bool publicOnly)
{
    QStringList signatures;
    if (!meta)
        return signatures;
    // Method indexes run from the base class to the derived one, so starting at QObject's own
    // count skips exactly the methods QObject declares. With a count of 5, for example, the first
    // method read would be index 5.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != type || (publicOnly && method.access() != QMetaMethod::Public))
            continue;
        const QString signature = QString::fromLatin1(method.methodSignature());
        if (!signatures.contains(signature))
            signatures.append(signature);
    }
    return signatures;
}

void CompSignalsModel::setObject(Component *sender)
{
    beginResetModel();
    // Otherwise the deletion of an earlier sender would empty the model while it shows another
    // one, and setting the same sender twice would connect it twice.
    if (m_sender)
        disconnect(m_sender, &QObject::destroyed, this, nullptr);
    m_sender = sender;
    if (sender)
        connect(sender, &QObject::destroyed, this, &CompSignalsModel::senderGone);
    rebuild();
    endResetModel();
}

// Runs while the sender is inside QObject's destructor, its Component part already destroyed. With
// the pointer cleared first, rebuild drops the nodes and returns without calling into it.
void CompSignalsModel::senderGone()
{
    beginResetModel();
    m_sender = nullptr;
    rebuild();
    endResetModel();
}

void CompSignalsModel::RefreshInfo()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Call it only between beginResetModel and endResetModel: it deletes the nodes that existing
// indexes point to.
void CompSignalsModel::rebuild()
{
    delete m_root;
    m_root = nullptr;
    if (!m_sender)
        return;
    m_root = new QObject;
    const QStringList signatures = methodSignatures(m_sender->metaObject(), QMetaMethod::Signal, false);
    const int count = m_sender->actionCount();
    for (const QString &signature : signatures) {
        auto *node = new SignalLinks(m_root);
        node->setObjectName(signature);
        for (int i = 0; i < count; ++i) {
            WemAction *action = m_sender->action(i);
            // The match is on the exact text, so an action whose signal is not among the class's
            // signatures gets no row. Two actions on one signal give two rows under it, in the
            // sender's order.
            if (!action || action->signal() != signature)
                continue;
            auto *row = new ActionOfSignal(node);
            row->setObjectName(action->slot());
            row->action = action;
        }
    }
}

QString CompSignalsModel::signalOf(const QModelIndex &index) const
{
    if (!m_root || !index.isValid() || index.model() != this)
        return QString();
    auto *node = static_cast<QObject *>(index.internalPointer());
    // An action node's parent is its signal node, so one step up is enough.
    if (qobject_cast<ActionOfSignal *>(node))
        node = node->parent();
    return node->objectName();
}

WemAction *CompSignalsModel::actionOf(const QModelIndex &index) const
{
    if (!m_root || !index.isValid() || index.model() != this)
        return nullptr;
    auto *row = qobject_cast<ActionOfSignal *>(static_cast<QObject *>(index.internalPointer()));
    return row ? row->action.data() : nullptr;
}

bool CompSignalsModel::addAction(const QModelIndex &signalRow, const QString &slot, Component *receiver)
{
    // An action row has to be refused here, because its text is a path with a slot and would
    // otherwise be stored as the signal. An invalid index passes this test but yields an empty
    // signal, refused below.
    if (signalRow.parent().isValid())
        return false;
    const QString signal = data(signalRow).toString();
    if (signal.isEmpty() || slot.isEmpty() || !receiver || !m_sender)
        return false;
    auto *action = new WemAction;
    action->setSignal(signal);
    action->setSlot(slot);
    action->setReceiver(receiver);
    // The sender signals success by returning the very action it was given; any other result means
    // it did not take this one.
    const bool added = m_sender->addAction(action) == action;
    // Nobody holds a refused action: it would be lost memory.
    if (!added)
        delete action;
    // The reset makes signalRow stale, so nothing below may use it. The signal comes after it, so
    // that listeners find the new rows in place.
    RefreshInfo();
    if (added)
        emit actionsChanged();
    return added;
}

bool CompSignalsModel::removeAction(const QModelIndex &actionRow)
{
    // The action is fetched before anything changes, as the index no longer leads to a live node
    // after RefreshInfo.
    WemAction *action = actionOf(actionRow);
    if (!action || !m_sender)
        return false;
    m_sender->removeAction(action);
    // Given back by the sender, the action belongs to nobody else.
    if (!action->holder())
        delete action;
    RefreshInfo();
    emit actionsChanged();
    return true;
}

QModelIndex CompSignalsModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, which also turns away
    // negative values.
    if (!m_root || !hasIndex(row, column, parent))
        return QModelIndex();
    QObject *owner = m_root;
    if (parent.isValid()) {
        owner = static_cast<QObject *>(parent.internalPointer());
        // Only signal nodes have rows beneath them; an action row as parent gets an invalid index.
        if (!qobject_cast<SignalLinks *>(owner))
            return QModelIndex();
    }
    const QObjectList &children = owner->children();
    if (row >= children.size())
        return QModelIndex();
    return createIndex(row, column, children.at(row));
}

QModelIndex CompSignalsModel::parent(const QModelIndex &index) const
{
    if (!m_root || !index.isValid())
        return QModelIndex();
    auto *row = qobject_cast<ActionOfSignal *>(static_cast<QObject *>(index.internalPointer()));
    if (!row)
        return QModelIndex();
    // The parent's row is its place among the root's children: for an action under the third
    // signal this gives row 2. Column 0 is used because only that column has children.
    QObject *signal = row->parent();
    return createIndex(m_root->children().indexOf(signal), 0, signal);
}

int CompSignalsModel::rowCount(const QModelIndex &parent) const
{
    if (!m_root)
        return 0;
    if (!parent.isValid())
        return m_root->children().size();
    auto *node = qobject_cast<SignalLinks *>(static_cast<QObject *>(parent.internalPointer()));
    return node && parent.column() == 0 ? node->children().size() : 0;
}

int CompSignalsModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant CompSignalsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_root)
        return QVariant();
    auto *node = static_cast<QObject *>(index.internalPointer());
    auto *row = qobject_cast<ActionOfSignal *>(node);
    // A signal row shows its bare signature, and addAction reads the signal back from this text,
    // so any decoration added here would end up in stored actions.
    if (!row)
        return node->objectName();
    // A receiver gone (or the sender itself) has no path: the row shows "/slot". The path
    // names the project's components: shown within the display bound.
    QObject *receiver = row->action ? row->action->receiver() : nullptr;
    // The path runs from the sender to the receiver, and the slot follows after a slash. With no
    // receiver and the slot "show()", the row reads "/show()".
    const QString path = receiver && m_sender ? relativePath(m_sender, receiver) : QString();
    return filetext::caption(path + QLatin1Char('/') + row->objectName());
}

QVariant CompSignalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Сигнал");
    return QVariant();
}

Qt::ItemFlags CompSignalsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

Component *CompSignalsModel::sender() const
{
    return m_sender;
}
