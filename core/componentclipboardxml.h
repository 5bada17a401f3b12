#pragma once

#include "core/classlogger.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

class Component;
class PasteLinkTable;
class QBuffer;
class WemSystemLogger;

// Components as XML text for the system clipboard: the project file's form, with every
// object element carrying the full name the component had when it was copied, and single
// links and action targets written as full names, so that the paste can re-point links
// between components copied together. One object serves one copy or one paste.
class ComponentClipboardXml
{
public:
    ComponentClipboardXml();
    ~ComponentClipboardXml();
    ComponentClipboardXml(const ComponentClipboardXml &) = delete;
    ComponentClipboardXml &operator=(const ComponentClipboardXml &) = delete;

    void setLogger(WemSystemLogger *logger);

    // Copying: beginWrite, writeComponent for each component, endWrite.
    bool beginWrite(const QString &rootName);
    // False before beginWrite, after endWrite, or when a stored value has no XML form.
    bool writeComponent(Component *component);
    // The text written, UTF-8 decoded; false (text untouched) when no write is open.
    bool endWrite(QString &text);

    // All of it for a list of components; false (text untouched) when one could not be
    // written (the log says why).
    bool writeComponents(const QList<Component *> &components, const QString &rootName, QString &text);

    // Pasting: false when the text is no XML or its first element is not the root.
    bool beginRead(const QByteArray &bytes, const QString &rootName);
    // After a successful beginRead: the root holds no element (a copy of nothing).
    bool isEmptyBox() const;
    // Appends a new component without parent for each object element under the root and
    // fills the table (a table of this object's own when none is given). A child never
    // bears a name that the rename's rule refuses, nor a sibling's: such a one is named
    // as one without a name, or made unique, and the log and the table say so; the
    // components appended keep the text's names until they are placed. On failure
    // nothing is appended, and what the read had made is deleted.
    bool readComponents(QList<Component *> &components, PasteLinkTable *table);

private:
    Component *createComponent();
    // depth: the nesting of the component's element, the outermost copied one's being 1.
    bool readObject(Component *component, int depth);
    bool readChild(Component *parent, int depth);
    // Gives a child the text's name under the rename's rule, and tells and records a name
    // that the rule refuses or makes unique.
    void nameComponent(Component *component, const QString &name);
    bool readProperty(Component *component);
    void report(MessageType type, const QString &message);

    QXmlStreamWriter m_writer;
    QXmlStreamReader m_reader;
    std::unique_ptr<QBuffer> m_buffer;
    PasteLinkTable *m_table = nullptr;
    std::unique_ptr<PasteLinkTable> m_ownTable;
    bool m_fullNameMode = false;
    bool m_emptyBox = false;
    QPointer<WemSystemLogger> m_logger;
};
