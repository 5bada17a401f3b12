#pragma once

#include "core/classlogger.h"
#include "core/componentxml.h"

#include <QPointer>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>
#include <memory>

class ChildNameCache;
class Component;
class WemSystemLogger;

// Reads and writes component trees as project files. One instance serves one project
// load: load() once per file (the project file, then its pages), then resolveLinks()
// once, so that links and actions may point into files read later.
//
// A load either reads its file completely or changes nothing: on any failure the
// components it created are deleted, the stored properties and name of the component
// it read into are put back and its link records are dropped. A save goes to a
// temporary file that replaces the old one only when everything was written.
class ComponentFileXml
{
public:
    ComponentFileXml();
    ~ComponentFileXml();
    ComponentFileXml(const ComponentFileXml &) = delete;
    ComponentFileXml &operator=(const ComponentFileXml &) = delete;

    // Also receives the messages (sender "TFilter"); they go to the program log anyway.
    void setLogger(WemSystemLogger *logger);
    // Called with the text of the box that shows a failed load, before the box: while the
    // box waits for the user, the caller may already say in the log what did not load.
    void setBeforeFailureBox(std::function<void(const QString &boxText)> hook);

    // Reads the file's root element into `root`, which must be of the stored class.
    // Failures are shown to the user; unknown classes and properties are asked about.
    // What is no regular file (a pipe, a device) is refused before it is opened.
    // Names from the file stand as they are, duplicates included; a name that links cannot
    // tell apart (a sibling's, or one the rename's rule refuses) is logged with the file,
    // the line and the object's full name, and a child that its parent refuses is left out
    // with a warning.
    bool load(const QString &fileName, Component *root);
    // load() for the project file of a project kept by pages: a page entry that the project
    // refuses fails the load, naming the entry, where its page would vanish unseen.
    bool loadProjectFile(const QString &fileName, Component *project);
    // load() for a page file, into the page that the project file made: the file's root
    // must carry the page's class and its name, or the load fails naming the file.
    bool loadPage(const QString &fileName, Component *page);
    // Turns the recorded paths into actions and links; a path that finds nothing gives
    // no action and an empty link, as does a link path that leads back to its owner
    // (each with a warning). Each link list is written once, its entries appended in the
    // order of the files. Always true.
    bool resolveLinks();
    // Components deeper than depthLimit are written bare; negative: no limit. False when
    // the file could not be written or a stored value has no XML form; the previous file
    // is then left as it was.
    bool save(const QString &fileName, Component *root, int depthLimit);
    // Why the last save failed, as logged ("Error: Cannot write file ..."); empty after
    // a save that succeeded.
    QString saveError() const { return m_saveError; }
    // The system's reason when the last save could not write its file (a full disk, no
    // right to write), in the system's words; empty when it failed on what was to be
    // written, or succeeded.
    QString writeFailure() const { return m_writeFailure; }

    // The text of the box for a file that is not built as a project file: "Ошибка
    // структуры файла!", then the file and, for a line above 0, the line and column.
    static QString structureErrorText(const QString &fileName, qint64 line = 0, qint64 column = 0);

private:
    enum class FileKind { Tree, ProjectFile, Page };
    bool loadFile(const QString &fileName, Component *root, FileKind kind);
    // The pending link's target, or null with a warning when the path finds nothing or
    // leads back to the owner. `what` names the kind of link in the warning.
    Component *linkTarget(const PendingLink &pending, const QString &what, ChildNameCache *names);
    // depth: the nesting of the component's element, the root's being 1.
    bool readObject(Component *component, int depth);
    bool readChild(Component *parent, int depth);
    // A warning for a name from the file under which links would miss the child.
    void warnOfNameLinksMiss(Component *parent, Component *child, const QString &name);
    bool readProperty(Component *component);
    bool writeObject(Component *component, int depth);

    // Asks whether to stop loading; true when the user says so.
    bool askStop(const QString &question);
    void showError(const QString &text);
    // At the reader's position in the file being read.
    void showStructureError();
    void report(MessageType type, const QString &message);
    QString position() const;
    QString position(qint64 line, qint64 column) const;
    void cannotWrite(const QString &reason);

    // A writer keeps its error for good, so every save gets a new one.
    std::unique_ptr<QXmlStreamWriter> m_writer;
    QXmlStreamReader m_reader;
    QPointer<WemSystemLogger> m_logger;
    std::function<void(const QString &)> m_beforeFailureBox;
    int m_depthLimit = -1;
    FileKind m_kind = FileKind::Tree;
    PendingRecords m_pending;
    QString m_fileName; // of the file being read or written, for the log
    QString m_writeError;
    QString m_saveError;
    QString m_writeFailure;
};
