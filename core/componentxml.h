#pragma once

#include <QList>
#include <QMetaProperty>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Component;
class QObject;
class QXmlStreamReader;
class QXmlStreamWriter;

// An action read from XML whose target is still a path: it becomes a WemAction when the
// path is resolved, which can only happen once every component it may name exists.
struct PendingAction
{
    QPointer<Component> owner; // the component in whose element the action stood
    QString signal;
    QString slot;
    QString target;
};

// A link value read from XML, waiting like a PendingAction.
struct PendingLink
{
    QPointer<Component> owner;
    QString propertyName;
    QString path;
};

// What one read leaves for later, in document order.
struct PendingRecords
{
    QList<PendingAction> actions;
    QList<PendingLink> links;           // non-empty WemLink values
    QList<PendingLink> linkListEntries; // one per entry of a WemLinkList value

    void clear();
};

// The XML form of components shared by project files and clipboard text: one `object`
// element per component, one `property` element per stored property, one `action`
// element per action, children nested. Both carriers write and read values only through
// here, so a value type has exactly one XML form.
class ComponentXml
{
public:
    // How single links and action targets are written. Entries of link lists are relative
    // paths in both forms.
    enum LinkForm {
        RelativeLinks, // "/.." per step up, "/" + name per step down
        FullNameLinks, // the target's full name (clipboard text)
    };

    struct WriteOptions
    {
        LinkForm links = RelativeLinks;
        bool fullNameAttribute = false;
        // Components deeper than this are written bare (class and name); negative: none.
        int depthLimit = -1;
        // When given, text properties named as passwords that hold clear text are written
        // empty, marked withheld="true", and the full name of each component that had one
        // is appended here. A salted hash where the class keeps one is written as it is.
        QStringList *withheldPasswords = nullptr;
    };

    // A property whose name holds "password", in any case.
    static bool isPasswordName(const QString &propertyName);
    // A password property that holds our salted hash, never the password itself: the class
    // names it in its class info "passwordHashes" (names separated by commas).
    static bool holdsPasswordHash(const QMetaObject *meta, const char *propertyName);

    // False when a stored value has no XML form or the writer failed; `error` then tells
    // which component and property, and nothing more of the component is written. False
    // too for a component at `depth` maxObjectNesting or more (the outermost written at 0):
    // the readers would refuse the file.
    static bool writeObject(QXmlStreamWriter &writer, Component *component, int depth,
                            const WriteOptions &options, QString *error);
    static bool writeProperties(QXmlStreamWriter &writer, Component *component, LinkForm links,
                                QString *error, QStringList *withheldPasswords = nullptr);
    // The content of a value of one of the five list and link types; false for any other
    // type, with nothing written.
    static bool writeUserValue(QXmlStreamWriter &writer, const QVariant &value, Component *owner,
                               LinkForm links);
    static void writeActions(QXmlStreamWriter &writer, Component *component, LinkForm links);
    // Text of a link from owner to target; empty for no target.
    static QString linkText(const Component *owner, const QObject *target, LinkForm links);

    // The reader stands on an element of that name.
    static bool isElement(const QXmlStreamReader &reader, const char *name);

    enum ReadResult {
        ValueSet,
        ValueKept,       // the form says "nothing to set" (an empty string list, an empty link)
        ValueRefused,    // the text did not convert, the property refused it, a link held
                         // more than one path, or each field of a size or a point is past
                         // int; unchanged
        KeyNotFound,     // an enumeration text that is no key; the property became -1
        PartRefused,     // the value is set without a part of it, which was refused: a font
                         // family past its bound, or a field past its range, which takes
                         // the default of a new value of its kind (a size's or a point's
                         // field what the object shows in it without the property) while
                         // the other fields and entries stand
        NoXmlForm,       // a type without XML form; the element is not consumed
    };
    // Reads the `property` element at which the reader stands, by the property's declared
    // type, and sets the value (links and link lists go to `pending` instead). The reader
    // ends on the element's end tag, or earlier when the stream breaks (see hasError).
    // A single link is its text or one `link` element; any other content is refused.
    // A string list the class names in its class info "nameLists" (names separated by
    // commas) takes each line without the blanks and tabs around it; one of blanks alone
    // is an empty entry, and a list of blanks alone sets nothing, as empty content.
    // `refusedText`, when given, receives the stored text of a refused text, link or part;
    // `refusedWhy` why it was refused, where that is more than "does not convert" (a number
    // the property's type does not hold, a font family past its bound, the field and entry
    // that took its default), else nothing.
    static ReadResult readProperty(QXmlStreamReader &reader, Component *component,
                                   const QMetaProperty &property, PendingRecords &pending,
                                   QString *refusedText = nullptr, QString *refusedWhy = nullptr);
    // The five list and link types; false for any other type, with nothing consumed.
    static bool readUserValue(QXmlStreamReader &reader, Component *owner,
                              const QMetaProperty &property, PendingRecords &pending);
    // Reads the `action` element at which the reader stands into a pending action.
    static void readAction(QXmlStreamReader &reader, Component *owner, PendingRecords &pending);

    // Gives the component an entry names, null for an empty link; false passes the entry over.
    using EntryTarget = std::function<bool(const PendingLink &entry, Component **target)>;
    // Appends the targets of the entries to their owners' link lists, each list's in the
    // order given, and writes each list once: written back per entry, a list would be
    // copied once for each of its entries. Entries whose owner is gone are passed over.
    static void appendLinkListEntries(const QList<PendingLink> &entries, const EntryTarget &target);

    // How deep object elements may nest, the outermost counted as 1. The readers recurse
    // once per level: far deeper than any project, and far below what the stack holds.
    static constexpr int maxObjectNesting = 1000;

    // Why the subtree may not be placed under the parent: its objects would nest deeper
    // than maxObjectNesting, counted from the root of the parent's tree, and the project
    // would be saved into files that do not open again. Empty when it may.
    static QString nestingRefusal(Component *parent, Component *subtree);

    enum ContentElement { ObjectContent, PropertyContent };
    enum WalkResult {
        WalkEnded,   // at the object's end tag, the stream unbroken
        WalkStopped, // the visitor refused an element, or the stream broke
        WalkTooDeep, // an object element deeper than maxObjectNesting; the reader stands on it
    };
    // The walk both readers share over the content of the `object` element at which the
    // reader stands, at nesting `depth`: action elements go into `pending`, unknown
    // elements are skipped, and each object and property element goes to `visit`, which
    // consumes it and answers whether the walk may go on. The reader ends on the object's
    // end tag when the walk ended there.
    static WalkResult walkObjectContent(QXmlStreamReader &reader, Component *component, int depth,
                                        PendingRecords &pending,
                                        const std::function<bool(ContentElement element)> &visit);

    // The values of the stored, writable properties, to put back after a failed read.
    static QVector<QVariant> storedValues(QObject *object);
    static void restoreStoredValues(QObject *object, const QVector<QVariant> &values);
};
