#pragma once

#include "core/component.h"
#include "core/guardedinterface.h"
#include "core/wemlink.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class EqDynamicParameters;
class IWemCurrentTag;
struct EqTagBinding;
struct IOModChanMap;
class WemDataProvider;

// Base of every equipment object. The tag path, the tag root and the data provider are
// inherited: an object that leaves one empty uses the value of the nearest EqBase
// ancestor that sets it. The climb follows the Qt parents and stops at the first
// ancestor that is no EqBase.
//
// The objects that read tags declare their bindings here and run the same protocol on
// every refresh of the process controller: look each tag up once by name, read it every
// tick, send a queued write right after the read.
class EqBase : public Component
{
    Q_OBJECT
    Q_PROPERTY(QString tagPath READ tagPath WRITE setTagPath)
    Q_PROPERTY(QString tagRoot READ tagRoot WRITE setTagRoot)
    Q_PROPERTY(WemLink dataProvider READ dataProvider WRITE setDataProvider)
public:
    explicit EqBase(QObject *parent = nullptr);
    ~EqBase() override;

    QString tagPath() const { return m_tagPath; }
    void setTagPath(const QString &path) { m_tagPath = path; }
    QString tagRoot() const { return m_tagRoot; }
    void setTagRoot(const QString &root) { m_tagRoot = root; }
    WemLink dataProvider() const { return m_dataProvider; }

    QString effectiveTagPath() const;
    QString effectiveTagRoot() const;
    // The own link's target when it lives (null when that is no data provider: a wrong
    // link does not fall back to the parent's provider); else the parent's.
    WemDataProvider *effectiveDataProvider() const;

    // Frees and empties the list, then lets the effective provider append the channel
    // maps of its I/O modules, when it has any.
    void ioModuleChannels(QList<IOModChanMap *> &maps);
    // A new settings table (owned by the caller) with the rows of every device among the
    // children, in child order, bound to the effective provider's current tags.
    EqDynamicParameters *createDynamicParameters();

    int refreshGroup() override;
    void replaceInName(const QString &from, const QString &to, int flags) override;
    void copyContentTo(Component *target) override;

public slots:
    void setDataProvider(const WemLink &link) { m_dataProvider = link; }

protected:
    enum TagUse {
        ReadTag,      // looked up and read
        ReadWriteTag, // looked up, read, and queued writes sent after the read
        CommandTag,   // the same, the writes sent as commands (IWemCurrentTag::writeCommand)
        LookUpTag,    // only looked up, so that a missing tag shows in the problems check
    };

    // Declares one binding in the object's fixed tag order. `fullName` composes the name
    // looked up (asked only while the tag is not looked up, and by the problems check);
    // `shownName` is the tag text of the problems check when it differs from the full
    // name. The binding is owned by the caller and must outlive the declaration.
    void declareTag(EqTagBinding *binding, TagUse use, std::function<QString()> fullName,
                    std::function<QString()> shownName = {});
    void clearDeclaredTags();

    // The start of a tag-reading object: registers with the controller (when given),
    // takes the effective provider's current tags and resets every binding. It does not
    // start children or actions: such objects have none.
    void startTagReading(ProcessController *controller);
    // True with a provider that is ready; otherwise resets every binding (dropping queued
    // writes, each logged with the object's full name) and answers false.
    bool tagsReady();
    // Logs every queued write of the declared bindings as not sent.
    void logDroppedWrites() const;
    // One step of the protocol for one declared binding; the caller has checked
    // tagsReady. For objects whose refresh order differs from their declaration order.
    void refreshTag(EqTagBinding *binding);
    // tagsReady, then refreshTag for every declared binding in order.
    void refreshTags();
    // For the objects that look a tag up again while it is not found, absent ones too:
    // asks the provider for the declared binding's index when it is negative, except for
    // an absent tag while the provider's tag list is the one it was absent from; true
    // when the tag is found now. The caller has checked the provider.
    bool lookUpAgain(EqTagBinding *binding);
    void resetTags();
    // Kind 0 or 3: "Тэг потерян" for each declared tag that the provider lacks; kind 0
    // or 2: "не указан DataProvider" without current tags; other kinds: nothing.
    QList<ComponentProblem> tagProblems(int kind) const;
    // The current tags taken at the last start; null before it, without a provider, or
    // once the provider is gone.
    IWemCurrentTag *currentTag() const;

private:
    struct DeclaredTag
    {
        EqTagBinding *binding;
        TagUse use;
        std::function<QString()> fullName;
        std::function<QString()> shownName;
    };
    static void refreshDeclared(const DeclaredTag &tag, IWemCurrentTag *tags);

    QString m_tagPath;
    QString m_tagRoot;
    WemLink m_dataProvider;

    QVector<DeclaredTag> m_tags;
    // Not owned: null once the provider behind it is gone.
    GuardedInterface<IWemCurrentTag> m_currentTag;
};

// path + "." + name, with every root character of the name (only there) replaced by the
// root.
QString composeTagName(const QString &path, const QString &root, const QString &name, QChar rootChar);
// The prefix of a device's tag names: path + kind prefix (".MCHB_", ...) + the device's
// name, with every root character of the whole text, the path included, replaced by the
// root. Nothing is checked: an empty path gives a name that starts with ".".
QString composeTagBase(const QString &path, const QString &root, const QString &kindPrefix,
                       const QString &name, QChar rootChar);
// A tag name with ";" in it names its tag directly rather than relative to the tag base;
// each class that accepts such names says how it completes them.
bool isAbsoluteTagName(const QString &name);
// The name without its ";" marks.
QString stripAbsoluteMark(const QString &name);
