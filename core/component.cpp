/*
 * Builds a tree of named components on QObject parenting: each component keeps its own ordered
 * child list beside Qt's, and owns a list of actions. addChild() and detachFromParent() keep list,
 * Qt parent and name index in step, and names are made unique among the listed siblings on the way
 * in and on a rename. start() turns the stored actions into signal-slot connections through the
 * subtree, workStop() cuts them again. The free functions build and follow relative paths, and
 * match or replace text in names.
 */
#include "core/component.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemaction.h"

#include <QHash>
#include <QMetaMethod>
#include <QSet>

namespace {

// The list copyContentTo fills on this thread; null when none is open.
thread_local Component::CopyRenames *openCopyRenames = nullptr;

// Below this many children a walk over them costs less than keeping the name index.
const int nameIndexThreshold = 128;
// Below this many Qt children a walk costs less than indexing them for a resolution.
const int cachedChildrenThreshold = 32;

// Byte 0 is the lowest: flags 0x00010000 gives 1 for byte 2 and 0 for bytes 0 and 1. Callers take
// any non-zero byte as set.
int flagByte(int flags, int byte)
{
    return (flags >> (8 * byte)) & 0xFF;
}

// Qt finds a method by its normalized text alone: "changed( const QString & )" has to become
// "changed(QString)" before the look-up.
QByteArray signatureOf(const QString &text)
{
    return QMetaObject::normalizedSignature(text.toUtf8().constData());
}

} // namespace

// Takes the words bit for bit; a byte other than 0 or 1 is kept and reads as set in flag().
ComponentSearchFlags ComponentSearchFlags::fromWords(quint32 first, quint32 second)
{
    ComponentSearchFlags flags;
    flags.words[0] = first;
    flags.words[1] = second;
    return flags;
}

// Each flag takes one byte, four to a word: flag 5 is byte 1 of words[1], reached by a shift of 8.
// Numbers outside 0 to 7 read as false.
bool ComponentSearchFlags::flag(int i) const
{
    if (i < 0 || i > 7)
        return false;
    return (words[i / 4] >> (8 * (i % 4))) & 0xFF;
}

void ComponentSearchFlags::setFlag(int i, bool on)
{
    if (i < 0 || i > 7)
        return;
    const int shift = 8 * (i % 4);
    // Clears the whole byte first, so a byte that held 0xFF ends as exactly 1 or 0.
    words[i / 4] &= ~(quint32(0xFF) << shift);
    if (on)
        words[i / 4] |= quint32(1) << shift;
}

// Speeds up uniqueChildName() for long child lists. It exists from the first such call until the
// child list becomes empty, and must follow each added, removed or renamed child while it does.
struct Component::ChildNameIndex
{
    QHash<QString, int> counts;           // how many listed children bear each name
    QHash<const QObject *, QString> names; // the name each listed child is counted under
    QHash<const QObject *, QMetaObject::Connection> watches;
    // For a base name, a number below which every base1, base2, ... is borne: children
    // of one name (or of none, named after the class) would otherwise try every number
    // from 1 each, and a paste of thousands took as the square of them.
    QHash<QString, int> firstFreeNumber;

    // The watches are received by the component, not by this index, and would outlive it; cutting
    // them here lets a rebuilt index start with one watch per child.
    ~ChildNameIndex()
    {
        for (const QMetaObject::Connection &watch : qAsConst(watches))
            QObject::disconnect(watch);
    }

    void count(const QString &name, int step)
    {
        auto it = counts.find(name);
        if (it == counts.end())
            it = counts.insert(name, 0);
        *it += step;
        // No entry stays at zero, so a name is in the table exactly while some child bears it; the
        // last bearer leaving makes its number free again.
        if (*it <= 0) {
            counts.erase(it);
            freed(name);
        }
    }

    // A numbered name no child bears any more lowers the number of every base it may be
    // made of ("M12" of "M1" and of "M"), so that the lowest free number is still taken.
    void freed(const QString &name)
    {
        // Tries each run of digits at the end, shortest first. "M12" gives number 2 for base "M1",
        // then 12 for base "M", and stops at the letter.
        for (int split = name.size() - 1; split >= 0 && name.at(split).isDigit(); --split) {
            if (name.at(split) == QLatin1Char('0'))
                continue; // numbers are written without leading zeros
            bool isNumber = false;
            const int number = name.midRef(split).toInt(&isNumber);
            // The digits no longer fit an int; taking in more of them to the left cannot help.
            if (!isNumber)
                break;
            const auto it = firstFreeNumber.find(name.left(split));
            // The kept number is only ever lowered here; uniqueChildName() raises it.
            if (it != firstFreeNumber.end() && *it > number)
                *it = number;
        }
    }
};

// A parent given here is the Qt parent alone. The component enters that parent's child list
// through addChild().
Component::Component(QObject *parent)
    : QObject(parent)
{
}

Component::~Component()
{
    // Done first, while this is still a Component, so that the parent's list and name index drop
    // it before the pointer dies.
    detachFromParent();
    const QList<WemAction *> held = m_actions;
    // The list is emptied and each holder cleared before the delete, so no action refers back to a
    // component that is half destroyed.
    m_actions.clear();
    for (WemAction *action : held) {
        action->m_holder = nullptr;
        delete action;
    }
}

int Component::refreshGroup()
{
    return 2;
}

QList<ComponentProblem> Component::problems(int kind)
{
    Q_UNUSED(kind)
    return {};
}

// The dots are turned last, so those brought in by `to` are turned as well: "Pump.1" with "Pump"
// replaced by "Fan.A" and flag byte 0 set becomes "Fan_A_1".
void Component::replaceInName(const QString &from, const QString &to, int flags)
{
    QString name = objectName();
    replaceNamePart(name, from, to, flags);
    dotsToUnderscores(name, flags);
    // A replacement that leaves a name the rule refuses renames nothing.
    rename(name, NameClash::MakeUnique);
}

// The base class matches nothing and leaves `result` as the caller set it.
void Component::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    Q_UNUSED(pattern)
    Q_UNUSED(flags)
    Q_UNUSED(result)
}

// Starts the children first, then connects this component's own actions. An action without a
// receiver is passed over silently; one that does not fit is logged and the rest still go on. Each
// start() needs a workStop() before the next one, since connecting the same pair again would run
// the slot twice per signal.
void Component::start(ProcessController *controller)
{
    for (int i = 0; i < childCount(); ++i) {
        if (Component *c = child(i))
            c->start(controller);
    }
    for (int i = 0; i < actionCount(); ++i) {
        WemAction *a = action(i);
        QObject *receiver = a ? a->receiver() : nullptr;
        if (!receiver)
            continue;
        const QMetaObject *senderMeta = metaObject();
        const QMetaObject *receiverMeta = receiver->metaObject();
        // Both look-ups include inherited methods and give -1 when nothing matches.
        const int signalIndex = senderMeta->indexOfSignal(signatureOf(a->signal()).constData());
        const int slotIndex = receiverMeta->indexOfSlot(signatureOf(a->slot()).constData());
        if (signalIndex < 0 || slotIndex < 0) {
            logWarning(QStringLiteral("action not connected: %1 of %2 is no signal or %3 of %4 is no slot")
                           .arg(filetext::cut(a->signal()), filetext::cut(fullName()), filetext::cut(a->slot()),
                                filetext::cut(fullName(receiver))),
                       WEM_SENDER);
            continue;
        }
        const QMetaMethod signal = senderMeta->method(signalIndex);
        const QMetaMethod slot = receiverMeta->method(slotIndex);
        // Connecting by index alone would let a slot read arguments the signal never passes.
        if (!QMetaObject::checkConnectArgs(signal, slot)) {
            logWarning(QStringLiteral("action not connected: arguments of %1 of %2 do not fit %3 of %4")
                           .arg(filetext::cut(a->signal()), filetext::cut(fullName()), filetext::cut(a->slot()),
                                filetext::cut(fullName(receiver))),
                       WEM_SENDER);
            continue;
        }
        // The automatic type decides at each emission: a direct call if the receiver lives in the
        // emitting thread, otherwise an event queued to the receiver's thread.
        connect(this, signal, receiver, slot, Qt::AutoConnection);
    }
}

void Component::workStop()
{
    for (int i = 0; i < childCount(); ++i) {
        if (Component *c = child(i))
            c->workStop();
    }
    // Cuts whatever listens to this component's signals, not just what start() connected; other
    // listeners have to connect again.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    // That also cut the parent's watch on this component's name.
    if (auto *parentComponent = qobject_cast<Component *>(parent()))
        parentComponent->watchChildName(this);
}

void Component::applyPlaceMode(int mode)
{
    Q_UNUSED(mode)
}

// Copies class, name, children and actions, depth first; other properties are not carried over
// here. What the target refuses is left out and the copying continues.
void Component::copyContentTo(Component *target)
{
    // Copying into itself or into its own subtree would copy the copies again.
    if (!target || isSelfOrAncestorOf(target))
        return;

    // Taken before the first copy is made, so the loop does not depend on the list staying
    // unchanged meanwhile.
    QList<Component *> children;
    for (int i = 0; i < childCount(); ++i)
        children.append(child(i));
    for (Component *original : qAsConst(children)) {
        if (!original)
            continue;
        // A class without an invokable constructor that takes no arguments gives null; that child
        // is skipped together with its subtree.
        QObject *made = original->metaObject()->newInstance();
        Component *copy = qobject_cast<Component *>(made);
        if (!copy) {
            delete made;
            continue;
        }
        // addChild makes the name unique and usable.
        copy->setObjectName(original->objectName());
        if (!target->addChild(copy)) {
            delete copy;
            continue;
        }
        // Noted before descending, so a renamed parent stands in the list ahead of its renamed
        // children.
        if (openCopyRenames && copy->objectName() != original->objectName())
            openCopyRenames->m_renamed.append({copy, original->objectName()});
        original->copyContentTo(copy);
    }

    QList<WemAction *> actions;
    for (int i = 0; i < actionCount(); ++i)
        actions.append(action(i));
    for (WemAction *original : qAsConst(actions)) {
        if (!original)
            continue;
        auto *copy = new WemAction(nullptr);
        copy->setSignal(original->signal());
        copy->setSlot(original->slot());
        // The copy points at the same receiver object as the original, even if that receiver has
        // been copied too.
        copy->setReceiver(original->receiver());
        // Refused when the target takes no such action or already holds an equal one; the copy
        // then still belongs to this function.
        if (!target->addAction(copy))
            delete copy;
    }
}

// Opens a list for this thread and remembers the one open before. Renames go to the innermost list
// alone, so nested lists must close in reverse order, on the thread that opened them.
Component::CopyRenames::CopyRenames()
    : m_outer(openCopyRenames)
{
    openCopyRenames = this;
}

Component::CopyRenames::~CopyRenames()
{
    openCopyRenames = m_outer;
}

// The base refuses, as does canAddChild(). addChild() needs a yes from both sides, so a class must
// override these before it can take part in a tree.
bool Component::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(parent)
    Q_UNUSED(mode)
    return false;
}

bool Component::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return false;
}

QString Component::placementRefusal(Component *parent)
{
    Q_UNUSED(parent)
    return QString();
}

// On success the child is owned through its Qt parent and returned. On null nothing has changed
// and the caller still owns it.
Component *Component::addChild(Component *child)
{
    // A component cannot hold itself or an ancestor: the Qt tree would become a cycle.
    if (!child || child->isSelfOrAncestorOf(this))
        return nullptr;
    // A child still listed by a parent component must be detached first, or that list
    // would keep a pointer the child no longer clears when it goes.
    auto *listedBy = qobject_cast<Component *>(child->parent());
    if (listedBy && listedBy->indexOf(child) >= 0)
        return nullptr;
    if (!canAddChild(child) || !child->canBeChildOf(this, 0))
        return nullptr;
    const QString name = child->objectName();
    // Named before it is listed, so it is compared with its future siblings alone. An empty or
    // unusable name falls back to the class name of this parent: "EquipmentGroup", then
    // "EquipmentGroup1".
    child->setObjectName(uniqueChildName(this, isUsableName(name) ? name : QString(), nullptr));
    m_children.append(child);
    child->setParent(this);
    // Comes after the naming, because the index stores the name the child has at this moment and
    // from then on learns of changes through its watch.
    if (m_nameIndex)
        indexChildName(child);
    return child;
}

// Returns the component it was taken from, null if there was none. Afterwards no parent deletes
// this component, so the caller has to.
Component *Component::detachFromParent()
{
    // While the parent is being destroyed it is no Component any more, so it is not
    // called back.
    auto *former = qobject_cast<Component *>(parent());
    if (former)
        former->removeChild(this);
    setParent(nullptr);
    return former;
}

// Touches the list and the index alone; the Qt parent is left to detachFromParent().
void Component::removeChild(Component *child)
{
    // The removal runs first in this condition; without an index there is nothing more to do.
    if (!m_children.removeOne(child) || !m_nameIndex)
        return;
    if (m_children.isEmpty())
        m_nameIndex.reset();
    else
        unindexChildName(child);
}

int Component::indexOf(Component *child)
{
    return child ? m_children.indexOf(child) : -1;
}

// Any index outside the list gives null.
Component *Component::child(int index)
{
    return m_children.value(index, nullptr);
}

int Component::childCount()
{
    return m_children.size();
}

// `to` is the position after the move: in A, B, C, D a move from 0 to 2 gives B, C, A, D. Qt's own
// child order, which path look-ups follow, stays as it was.
void Component::moveChild(int from, int to)
{
    const int count = m_children.size();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    m_children.move(from, to);
}

bool Component::canAddAction(WemAction *action)
{
    Q_UNUSED(action)
    return false;
}

// Takes ownership when it returns the action; on null the caller keeps it. An action equal to a
// held one counts as a duplicate, even if it is another object.
WemAction *Component::addAction(WemAction *action)
{
    // An action held elsewhere stays there: two holders would both delete it.
    if (!action || action->m_holder)
        return nullptr;
    if (!canAddAction(action) || hasAction(action))
        return nullptr;
    m_actions.append(action);
    action->m_holder = this;
    return action;
}

// Hands the action back without deleting it; from here on the caller owns it.
void Component::removeAction(WemAction *action)
{
    releaseAction(action);
}

WemAction *Component::action(int index)
{
    return m_actions.value(index, nullptr);
}

int Component::actionCount()
{
    return m_actions.size();
}

// Joins the names from the topmost object down, such as "Plant/Line/Pump", without a leading
// slash. Null gives an empty text.
QString Component::fullName(const QObject *object)
{
    QStringList names;
    for (const QObject *o = object; o; o = o->parent())
        names.prepend(o->objectName());
    return names.join(QLatin1Char('/'));
}

// Returns the name itself if free, else the name with the lowest free number from 1: beside "M",
// "M1" and "M3", a new "M" becomes "M2". The names of `excluded` do not count, so a component may
// keep its own. Without a parent the name comes back unchanged, even when empty.
QString Component::uniqueChildName(Component *parent, const QString &name, QObject *excluded)
{
    QString base = name;
    if (base.isEmpty() && parent)
        base = QString::fromLatin1(parent->metaObject()->className());
    if (!parent)
        return base;

    // The index covers the base class's list; a class that shows another list is walked.
    const int count = parent->childCount();
    if (count >= nameIndexThreshold && count == parent->m_children.size()) {
        if (!parent->m_nameIndex)
            parent->buildChildNameIndex();
        const ChildNameIndex &index = *parent->m_nameIndex;
        const auto excludedName = index.names.constFind(excluded);
        auto taken = [&](const QString &candidate) {
            // The excluded child is itself among the bearers and has to be taken off once.
            int bearers = index.counts.value(candidate);
            if (excludedName != index.names.constEnd() && *excludedName == candidate)
                --bearers;
            return bearers > 0;
        };
        if (!taken(base))
            return base;
        // Below the kept number every numbered name is borne, by the excluded one at most
        // once: that one is free.
        int &counter = parent->m_nameIndex->firstFreeNumber[base];
        // A base seen for the first time starts at 0 in the table, while numbering starts at 1. As
        // this is a reference, the number reached below is kept for the next call.
        counter = qMax(counter, 1);
        // With "M" and "M1" to "M200" borne and 201 kept, asking "M" for the bearer of "M5" gives
        // "M5" back. The final comparison rejects forms such as "M05", which this numbering never
        // makes.
        if (excludedName != index.names.constEnd() && excludedName->startsWith(base)
            && index.counts.value(*excludedName) == 1) {
            bool isNumber = false;
            const int number = excludedName->midRef(base.size()).toInt(&isNumber);
            if (isNumber && number < counter && number >= 1 && *excludedName == base + QString::number(number))
                return *excludedName;
        }
        QString candidate = base + QString::number(counter);
        while (taken(candidate))
            candidate = base + QString::number(++counter);
        return candidate;
    }

    // A new candidate may be borne by a child already passed, hence the restart after each clash.
    // The result is the same as by the index.
    QString candidate = base;
    int counter = 1;
    for (int i = 0; i < parent->childCount(); ++i) {
        Component *c = parent->child(i);
        if (!c || c == excluded || c->objectName() != candidate)
            continue;
        candidate = base + QString::number(counter++);
        i = -1; // compare the whole list again
    }
    return candidate;
}

// These names would break relative paths: an empty section ends the walk there, and ".." means one
// step up.
bool Component::isUsableName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String("..") && canStandInName(name);
}

// Tests a piece of a name, so empty text and ".." pass here; isUsableName() adds those two
// refusals.
bool Component::canStandInName(const QString &text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

// True means renamed, though with MakeUnique perhaps to a numbered form of the text. With Refuse a
// clash changes nothing. Without a component as parent there are no siblings to clash with.
bool Component::rename(const QString &name, NameClash clash)
{
    if (!isUsableName(name))
        return false;
    const QString unique = uniqueChildName(qobject_cast<Component *>(parent()), name, this);
    if (unique != name && clash == NameClash::Refuse)
        return false;
    // The change signal of this call is what updates the parent's name index.
    setObjectName(unique);
    return true;
}

// Compares by equals(), so the action returned may be another object than the one asked about.
WemAction *Component::hasAction(const WemAction *action) const
{
    if (!action)
        return nullptr;
    for (WemAction *held : m_actions) {
        if (held->equals(action))
            return held;
    }
    return nullptr;
}

// Gives 0 without a component as parent, and -1 under one that does not list this component.
int Component::indexInParent()
{
    auto *p = qobject_cast<Component *>(parent());
    return p ? p->indexOf(this) : 0;
}

// Deletes from the front each time, because the destructor of a child takes it off this list and
// the next one moves up.
void Component::deleteChildren()
{
    while (childCount() > 0) {
        const int before = childCount();
        delete child(0);
        // A class whose children do not leave its list when destroyed would loop forever.
        if (childCount() >= before)
            break;
    }
}

void Component::releaseAction(WemAction *action)
{
    if (action && m_actions.removeOne(action))
        action->m_holder = nullptr;
}

// Replacing an earlier index also cuts its watches.
void Component::buildChildNameIndex()
{
    m_nameIndex.reset(new ChildNameIndex);
    for (Component *child : qAsConst(m_children))
        indexChildName(child);
}

void Component::indexChildName(Component *child)
{
    const QString name = child->objectName();
    // Must come before the watch: watchChildName() ignores a child that has no entry here.
    m_nameIndex->names.insert(child, name);
    m_nameIndex->count(name, 1);
    watchChildName(child);
}

void Component::unindexChildName(Component *child)
{
    const auto it = m_nameIndex->names.find(child);
    if (it == m_nameIndex->names.end())
        return;
    // Counted down before the erase, since the name is read from the entry being erased.
    m_nameIndex->count(*it, -1);
    m_nameIndex->names.erase(it);
    QObject::disconnect(m_nameIndex->watches.take(child));
}

void Component::watchChildName(Component *child)
{
    if (!m_nameIndex || !m_nameIndex->names.contains(child))
        return;
    // Drops an earlier watch first, so a child never has two; where there was none, the empty
    // connection is ignored.
    QObject::disconnect(m_nameIndex->watches.value(child));
    m_nameIndex->watches.insert(child, connect(child, &QObject::objectNameChanged, this,
                                               [this, child](const QString &name) { childRenamed(child, name); }));
}

// The signal carries the new name alone, so the old one comes from the index. Counting changes the
// other tables and not `names`, which keeps the iterator valid between the two calls.
void Component::childRenamed(Component *child, const QString &name)
{
    if (!m_nameIndex)
        return;
    const auto it = m_nameIndex->names.find(child);
    if (it == m_nameIndex->names.end())
        return;
    m_nameIndex->count(*it, -1);
    *it = name;
    m_nameIndex->count(name, 1);
}

// The object itself counts, and null gives false.
bool Component::isSelfOrAncestorOf(const QObject *object) const
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == this)
            return true;
    }
    return false;
}

// Collects a with its ancestors, then climbs from b; the first hit is the nearest. One object may
// be the ancestor of the other, and equal objects give that object. If the nearest hit is no
// Component the answer is null, without looking further up.
Component *commonAncestor(const QObject *a, const QObject *b)
{
    if (!a || !b)
        return nullptr;
    QSet<const QObject *> ancestorsOfA;
    for (const QObject *o = a; o; o = o->parent())
        ancestorsOfA.insert(o);
    for (const QObject *o = b; o; o = o->parent()) {
        if (ancestorsOfA.contains(o))
            return qobject_cast<Component *>(const_cast<QObject *>(o));
    }
    return nullptr;
}

// One "/.." for each step up from `from`, then the names down to `to`: from Root/A/B to Root/C/D
// gives "/../../C/D". Unrelated objects give an empty text, and so does an object with itself.
QString relativePath(const QObject *from, const QObject *to)
{
    const Component *common = commonAncestor(from, to);
    if (!common)
        return {};
    QString path;
    for (const QObject *o = from; o != common; o = o->parent())
        path += QLatin1String("/..");
    QString down;
    for (const QObject *o = to; o != common; o = o->parent())
        down.prepend(QLatin1Char('/') + o->objectName());
    return path + down;
}

// Indexes a parent's children once, at the first question about it. A name missing then is
// answered with null without another walk, so one cache serves a span in which children are
// neither added nor renamed.
QObject *ChildNameCache::child(const QObject *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    const QObjectList &children = parent->children();
    if (children.size() < cachedChildrenThreshold)
        return findChildByName(parent, name);
    auto index = m_indexes.find(parent);
    if (index == m_indexes.end()) {
        index = m_indexes.insert(parent, {});
        index->reserve(children.size());
        for (QObject *c : children) {
            // The first bearer of a name is the one a path reaches.
            if (!index->contains(c->objectName()))
                index->insert(c->objectName(), c);
        }
    }
    const auto found = index->constFind(name);
    if (found == index->constEnd())
        return nullptr;
    QObject *candidate = found->data();
    // The entry may have gone stale since it was stored; if it no longer fits, the walk below
    // gives the current answer.
    if (candidate && candidate->parent() == parent && candidate->objectName() == name)
        return candidate;
    return findChildByName(parent, name);
}

// Null for an empty path, a name not found, a step above the root, or an end that is no Component.
Component *findByRelativePath(QObject *from, const QString &path, ChildNameCache *cache)
{
    if (!from || path.isEmpty())
        return nullptr;
    const QStringList sections = path.split(QLatin1Char('/'));
    QObject *current = from;
    // Starts at 1 because the leading slash makes the first section empty: "/../C" splits into "",
    // ".." and "C". Text before the first slash is thus ignored.
    for (int i = 1; i < sections.size() && current; ++i) {
        const QString &section = sections.at(i);
        // A trailing slash ends the walk where it stands, so "/C/" reaches C and "/" gives `from`
        // itself.
        if (section.isEmpty())
            break;
        if (section == QLatin1String(".."))
            current = current->parent();
        else
            current = cache ? cache->child(current, section) : findChildByName(current, section);
    }
    return qobject_cast<Component *>(current);
}

// Looks through Qt's direct children, which may include objects that are no components; the first
// bearer of the name wins.
QObject *findChildByName(const QObject *object, const QString &name)
{
    if (!object)
        return nullptr;
    for (QObject *c : object->children()) {
        if (c->objectName() == name)
            return c;
    }
    return nullptr;
}

// Sets 1 for equal text and 2 for text that contains the pattern, ignoring case, and leaves
// `result` alone otherwise. For "pump", "PUMP" gives 1 and "Pump2" gives 2.
void matchText(const QString &text, const QString &pattern, int &result)
{
    if (text.compare(pattern, Qt::CaseInsensitive) == 0)
        result = 1;
    else if (text.contains(pattern, Qt::CaseInsensitive))
        result = 2;
}

bool matchTextWhole(const QString &text, const QString &pattern, int &result)
{
    // Matched into a local value, so that a 1 left in `result` by an earlier text is not taken for
    // a match of this one.
    int found = 0;
    matchText(text, pattern, found);
    if (found)
        result = found;
    return found == 1;
}

void matchTextList(const QStringList &texts, const QString &pattern, int &result)
{
    for (const QString &text : texts) {
        matchText(text, pattern, result);
        // Stops at an exact match, or a later partial one would overwrite it: "Pump2", "Pump",
        // "Pump3" searched for "pump" goes 2, then 1, and ends.
        if (result == 1)
            return;
    }
}

// Replaces `from` throughout the name. With flag byte 2 set it also replaces the form of `from`
// that has underscores for dots. An empty `from` changes nothing.
void replaceNamePart(QString &name, const QString &from, const QString &to, int flags)
{
    if (from.isEmpty())
        return;
    QString underscored = from;
    underscored.replace(QLatin1Char('.'), QLatin1Char('_'));
    if (!flagByte(flags, 2) || underscored == from) {
        name.replace(from, to);
        return;
    }
    // Both forms in one pass, so that text put in by `to` is never replaced again.
    QString result;
    // With "A.1" replaced by "A_1x", a second pass over the result would find "A_1" again and give
    // "A_1xx"; this single pass gives "A_1x".
    int i = 0;
    while (i < name.size()) {
        const QStringRef rest = name.midRef(i);
        if (rest.startsWith(from) || rest.startsWith(underscored)) {
            result += to;
            // Fits both forms, since a dot and an underscore are one character each.
            i += from.size();
        } else {
            result += name.at(i++);
        }
    }
    name = result;
}

void dotsToUnderscores(QString &name, int flags)
{
    if (flagByte(flags, 0))
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Turns each underscore, including those that never were dots: "M_1" becomes "M.1". It therefore
// does not restore a name that had underscores of its own before dotsToUnderscores().
void underscoresToDots(QString &name, int flags)
{
    if (flagByte(flags, 1))
        name.replace(QLatin1Char('_'), QLatin1Char('.'));
}
