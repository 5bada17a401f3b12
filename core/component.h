#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class ProcessController;
class WemAction;

// One configuration problem of a component, as the problems page and the project check
// show it.
struct ComponentProblem
{
    QString component; // full name of the component
    QString tag;       // tag or other item concerned
    QString message;   // text shown to the user, e.g. "Тэг потерян"
    QString details;   // often empty
};

// The eight yes/no switches of the run-time search. They travel as two 32-bit words:
// flags 0 to 3 in the bytes of the first word from the lowest byte up, flags 4 to 7 in
// the second likewise; a non-zero byte means yes. Flag 0: start of a unit's equipment
// title; 1: label texts inside a unit; 2: an element's own name or caption; 4: tag
// names; 6: object name of a visual; 7: object name of an equipment object; 3 and 5
// carry nothing.
struct ComponentSearchFlags
{
    quint32 words[2] = {0, 0};

    static ComponentSearchFlags fromWords(quint32 first, quint32 second);
    // False for a number outside 0 .. 7.
    bool flag(int i) const;
    // Nothing for a number outside 0 .. 7.
    void setFlag(int i, bool on = true);
};

// Base of every project object. Two parent relations are kept in step: the Qt parent
// (ownership, full name, paths) and the component child list (order, start and stop,
// copying, saving). The constructor sets only the Qt parent; a component enters its
// parent's child list only through addChild.
//
// A component owns the actions it holds: they are deleted with it (nothing else would
// delete them). Children are destroyed with their Qt parent.
class Component : public QObject
{
    Q_OBJECT
public:
    explicit Component(QObject *parent = nullptr);
    ~Component() override;

    // Refresh order of the process controller: 0 first, 1 second, anything else last.
    virtual int refreshGroup();
    // Configuration problems; kind 0 asks for every check.
    virtual QList<ComponentProblem> problems(int kind);
    // Renames the object by text replacement through rename, a sibling's name made
    // unique; flags bytes: 0 "." to "_" afterwards, 1 "_" to "." (for overrides' further
    // names), 2 also replace the "_" form of from.
    virtual void replaceInName(const QString &from, const QString &to, int flags);
    // Overrides set result to 1 for a whole-text match, 2 for a partial one.
    virtual void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result);
    // Starts every child, then connects every action whose receiver lives.
    virtual void start(ProcessController *controller);
    // Stops every child, then breaks every connection in which this component is the
    // sender, including those a class made itself.
    virtual void workStop();
    virtual void applyPlaceMode(int mode);
    // Clones children and actions into the target; overrides copy their own fields and
    // call the base. A child copy is named as addChild names it: a name the rule refuses,
    // or one a copy before it bears, is replaced (see CopyRenames).
    virtual void copyContentTo(Component *target);
    // A child copy that could not keep its original's name.
    struct RenamedCopy
    {
        QPointer<Component> copy;
        QString name; // its original's
    };
    // While one lives, copyContentTo on this thread lists in it every child copy named
    // otherwise than its original, so that the caller can tell the user: links to such a
    // name miss the copy. Copies run through the overrides of copyContentTo, which cannot
    // all hand a list along.
    class CopyRenames
    {
    public:
        CopyRenames();
        ~CopyRenames();
        CopyRenames(const CopyRenames &) = delete;
        CopyRenames &operator=(const CopyRenames &) = delete;
        const QList<RenamedCopy> &renamed() const { return m_renamed; }

    private:
        friend class Component;
        QList<RenamedCopy> m_renamed;
        CopyRenames *m_outer;
    };
    // Mode 0: really being added; mode 1: the editor only asks.
    virtual bool canBeChildOf(Component *parent, int mode);
    virtual bool canAddChild(Component *child);
    // Why canBeChildOf refuses the parent, where the reason is one a reader of the file
    // should be told (a bound, and how far past it); empty otherwise.
    virtual QString placementRefusal(Component *parent);
    // Makes the child's name unique, appends it and becomes its Qt parent; returns the
    // child. A name the rename's rule refuses is replaced as an empty one is. Null, and
    // nothing changed, when either placement rule refuses, or for no child, this component
    // or one of its ancestors, or a child still listed by a parent component (detach it
    // first).
    virtual Component *addChild(Component *child);
    // Leaves the parent component's child list and the Qt parent; returns the former
    // parent component.
    virtual Component *detachFromParent();
    virtual void removeChild(Component *child);
    virtual int indexOf(Component *child);
    virtual Component *child(int index);
    virtual int childCount();
    virtual void moveChild(int from, int to);
    virtual bool canAddAction(WemAction *action);
    // Takes the action and returns it; returns null and leaves it to the caller when
    // canAddAction refuses, an equal action is held, or another component holds it.
    virtual WemAction *addAction(WemAction *action);
    // Gives the action back to the caller without deleting it.
    virtual void removeAction(WemAction *action);
    virtual WemAction *action(int index);
    virtual int actionCount();

    // The object names of the object and its Qt ancestors, root first, joined by "/".
    static QString fullName(const QObject *object);
    QString fullName() const { return fullName(this); }
    // A name no child of the parent other than the excluded object bears: the name (or
    // the parent's class name for an empty one), else the name followed by 1, 2, ...
    // A parent with many children keeps an index of their names, so that adding a child is
    // not a walk over all its siblings. The index follows the children's objectNameChanged
    // signal: a child renamed with its signals blocked, or whose connections someone cuts
    // other than through workStop, leaves it behind.
    static QString uniqueChildName(Component *parent, const QString &name, QObject *excluded);
    QString uniqueChildName(const QString &name, QObject *excluded) { return uniqueChildName(this, name, excluded); }
    // How rename treats a name that a sibling bears already.
    enum class NameClash {
        Refuse,    // the name is refused
        MakeUnique // the first free of name, name1, name2, ... is taken
    };
    // The one rule for a name written to a component in the tree. A link is stored as a
    // path of names, in which ".." goes up, and resolves to the first child bearing a name;
    // lists of names are stored one to a line. So a name is never empty nor "..", holds no
    // "/" and no line break, and is borne by no other component child of the Qt parent.
    static bool isUsableName(const QString &name);
    // Whether a text may stand inside a name: no "/" and no line break (a replacement
    // text put into many names is checked once so).
    static bool canStandInName(const QString &text);
    // Names the component under that rule: false, and the old name kept, for a name that
    // isUsableName refuses, or a sibling's name with NameClash::Refuse.
    bool rename(const QString &name, NameClash clash);
    // The first held action equal to the given one (see WemAction::equals); else null.
    WemAction *hasAction(const WemAction *action) const;
    // Position in the parent component's child list; 0 without a parent component.
    int indexInParent();
    // Destroys the children, first child first.
    void deleteChildren();

private:
    friend class WemAction;
    // Takes the action out of the list without deleting it.
    void releaseAction(WemAction *action);
    // Whether the object is this component or lies below it in the Qt tree.
    bool isSelfOrAncestorOf(const QObject *object) const;
    // The name index of the child list (see uniqueChildName).
    struct ChildNameIndex;
    void buildChildNameIndex();
    void indexChildName(Component *child);
    void unindexChildName(Component *child);
    void watchChildName(Component *child);
    void childRenamed(Component *child, const QString &name);

    // An empty QList holds no storage, so the list exists exactly while it has entries.
    QList<Component *> m_children;
    QList<WemAction *> m_actions;
    std::unique_ptr<ChildNameIndex> m_nameIndex;
};

// The nearest object that is a or one of its Qt ancestors and at the same time b or one
// of its ancestors, as a component; null when there is none or it is no component.
Component *commonAncestor(const QObject *a, const QObject *b);
// "/.." per step up from `from` to the common ancestor, then "/" + object name per step
// down to `to`; empty for the same object or without a common ancestor.
QString relativePath(const QObject *from, const QObject *to);
// findChildByName for many look-ups while the tree stands still (the links of a file
// being resolved): the children of a parent with many are indexed by name once, so that
// links into a large group are not a walk over it each. A child found is checked to be
// still there under that name; a name the index lacks is taken to be missing, so children
// added or renamed meanwhile may go unseen.
class ChildNameCache
{
public:
    QObject *child(const QObject *parent, const QString &name);

private:
    QHash<const QObject *, QHash<QString, QPointer<QObject>>> m_indexes;
};

// Resolves such a path: null for an empty path; the text before the first "/" is
// ignored; the walk ends at the first empty section (so "/" or a text without "/" gives
// the start object); ".." goes to the Qt parent, any other section to the named child,
// looked up in the cache when one is given.
Component *findByRelativePath(QObject *from, const QString &path, ChildNameCache *cache = nullptr);
// The first Qt child of the object bearing that object name; null when none.
QObject *findChildByName(const QObject *object, const QString &name);
// result = 1 when the text equals the pattern ignoring case, else 2 when it contains it
// ignoring case, else unchanged.
void matchText(const QString &text, const QString &pattern, int &result);
// matchText into result; true for a whole match (a search stops there).
bool matchTextWhole(const QString &text, const QString &pattern, int &result);
// matchText on each text in order, stopping after the first whole match.
void matchTextList(const QStringList &texts, const QString &pattern, int &result);
// Replaces every occurrence of from by to (case-sensitive); with byte 2 of the flags also
// every occurrence of from with its "." turned into "_". An empty from changes nothing.
void replaceNamePart(QString &name, const QString &from, const QString &to, int flags);
// Byte 0 of the flags: every "." becomes "_".
void dotsToUnderscores(QString &name, int flags);
// Byte 1 of the flags: every "_" becomes ".".
void underscoresToDots(QString &name, int flags);
