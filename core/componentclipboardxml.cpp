/*
 * Copies component trees to XML text and builds new trees from such text, both through one
 * in-memory buffer. Writing runs beginWrite, writeComponent per outermost component, endWrite, or
 * writeComponents for the whole sequence. Reading runs beginRead, which checks the root and stops
 * on the first element inside it, then readComponents, where readObject and readChild call each
 * other down the tree. What has to be known after the reading, such as names at the place of
 * copying, replaced names, dropped children and pending entries, gathers in a PasteLinkTable.
 * Since the buffer is shared, starting a write or a read ends whatever was going on in it.
 */
#include "core/componentclipboardxml.h"

#include "core/classregistry.h"
#include "core/component.h"
#include "core/componentxml.h"
#include "core/filetext.h"
#include "core/pastelinktable.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemsystemlogger.h"

#include <QBuffer>

ComponentClipboardXml::ComponentClipboardXml() = default;

ComponentClipboardXml::~ComponentClipboardXml()
{
    // The stream objects hold the buffer; they go first.
    m_writer.setDevice(nullptr);
    m_reader.setDevice(nullptr);
}

// The logger stays the caller's: the destructor does not delete it. Null is allowed and leaves
// only the general log.
void ComponentClipboardXml::setLogger(WemSystemLogger *logger)
{
    m_logger = logger;
}

bool ComponentClipboardXml::beginWrite(const QString &rootName)
{
    if (!m_buffer)
        m_buffer.reset(new QBuffer);
    if (m_buffer->isOpen())
        m_buffer->close();
    // Truncate empties the buffer. Without it a short text would be followed by the tail of a
    // longer one written before.
    m_buffer->open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_writer.setDevice(m_buffer.get());
    m_writer.setAutoFormatting(true);
    m_writer.writeStartDocument();
    m_writer.writeStartElement(rootName);
    // Makes writeComponent ask for the full name attribute; readObject takes it back as the name
    // the object had where it was copied.
    m_fullNameMode = true;
    return true;
}

// Appends one component with its content inside the open root element. Returns false for null or
// when no write is open. The write stays open after a failure, so the caller still has to end it.
bool ComponentClipboardXml::writeComponent(Component *component)
{
    if (!m_buffer || !m_buffer->isOpen() || !(m_buffer->openMode() & QIODevice::WriteOnly) || !component)
        return false;
    ComponentXml::WriteOptions options;
    options.links = ComponentXml::FullNameLinks;
    options.fullNameAttribute = m_fullNameMode;
    // Every program of the desktop reads the clipboard: passwords stay in the project.
    QStringList withheld;
    options.withheldPasswords = &withheld;
    QString error;
    if (!ComponentXml::writeObject(m_writer, component, 0, options, &error)) {
        report(ErrorMessage, error);
        return false;
    }
    for (const QString &name : qAsConst(withheld))
        report(WarningMessage,
               QStringLiteral("clipboard text: the passwords of %1 are copied empty").arg(filetext::cut(name)));
    return true;
}

// Closes the root and hands over the text. On false the text is left as it was. The buffer is
// closed here, so a second call without a new beginWrite returns false.
bool ComponentClipboardXml::endWrite(QString &text)
{
    if (!m_buffer || !m_buffer->isOpen() || !(m_buffer->openMode() & QIODevice::WriteOnly))
        return false;
    m_writer.writeEndElement();
    m_writer.writeEndDocument();
    // The stream writer encodes as UTF-8 by default, so the bytes are decoded the same way. They
    // are complete only after writeEndDocument.
    text = QString::fromUtf8(m_buffer->data());
    m_buffer->close();
    return true;
}

// All or nothing: the caller's text is set only when every component was written. An empty list
// succeeds and gives a bare root element, which beginRead later recognizes as an empty box.
bool ComponentClipboardXml::writeComponents(const QList<Component *> &components, const QString &rootName,
                                            QString &text)
{
    beginWrite(rootName);
    for (Component *component : components) {
        if (!writeComponent(component)) {
            QString ignored;
            // Closes the buffer after a failure; the partial text goes into a throwaway string so
            // that the caller's stays unchanged.
            endWrite(ignored);
            return false;
        }
    }
    return endWrite(text);
}

// True leaves the reader on the first element inside the root, ready for readComponents, or at the
// document's end for an empty box. Callers tell the two apart with isEmptyBox.
bool ComponentClipboardXml::beginRead(const QByteArray &bytes, const QString &rootName)
{
    if (!m_buffer)
        m_buffer.reset(new QBuffer);
    // QBuffer::setData does nothing while the buffer is open, so without the close the previous
    // text would be read again.
    if (m_buffer->isOpen())
        m_buffer->close();
    m_emptyBox = false;
    m_buffer->setData(bytes);
    m_buffer->open(QIODevice::ReadOnly | QIODevice::Text);
    m_reader.setDevice(m_buffer.get());
    if (!filetext::readToRootElement(m_reader)) {
        // Any program's text may stand there, and is refused unsaid; a document type with
        // entities is told, as the file readers tell it.
        if (m_reader.error() == QXmlStreamReader::CustomError)
            report(WarningMessage, QStringLiteral("clipboard text, line %1, column %2: %3")
                                       .arg(m_reader.lineNumber())
                                       .arg(m_reader.columnNumber())
                                       .arg(m_reader.errorString()));
        return false;
    }
    if (m_reader.name() != rootName)
        return false;
    // Onto the first element inside the root, or onto the root's end when it holds none;
    // an empty box ends there as a file does.
    m_emptyBox = !m_reader.readNextStartElement() && !m_reader.hasError();
    if (m_emptyBox)
        filetext::readToDocumentEnd(m_reader);
    // For an empty box this covers the whole text, tail included. Otherwise only the part up to
    // the first inner element has been checked, and readComponents checks the rest.
    return !m_reader.hasError();
}

// The error test matters because m_emptyBox is set before the tail is read: an empty root followed
// by stray text sets the flag, yet is no empty box.
bool ComponentClipboardXml::isEmptyBox() const
{
    return m_buffer && m_buffer->isOpen() && m_emptyBox && !m_reader.hasError();
}

// Appends to the list only when the whole text was read; the new components have no parent and
// belong to the caller. On failure the list is unchanged. An empty box returns false here, since
// the reader then stands on no start element.
bool ComponentClipboardXml::readComponents(QList<Component *> &components, PasteLinkTable *table)
{
    if (!m_buffer || !m_buffer->isOpen() || m_reader.isEndElement() || !m_reader.isStartElement())
        return false;
    if (!table) {
        if (!m_ownTable)
            m_ownTable.reset(new PasteLinkTable);
        table = m_ownTable.get();
    }
    // m_table still points to a caller's table after the return; the next call replaces it before
    // use.
    m_table = table;
    m_table->clear();

    QList<Component *> read;
    bool ok = true;
    for (;;) {
        Component *component = createComponent();
        // An outermost element that yields no component, an unknown class included, refuses the
        // whole text, even if objects before it were read well.
        if (!component) {
            ok = false;
            break;
        }
        // Listed before its content is read, so that a half-read component is deleted with the
        // others on failure.
        read.append(component);
        if (!readObject(component, 1)) {
            ok = false;
            break;
        }
        // readObject leaves the reader on the object's end, so this moves to the next sibling.
        // False means the root's end or an XML error; the check after the loop separates them.
        if (!m_reader.readNextStartElement())
            break;
    }
    if (ok && !m_reader.hasError())
        filetext::readToDocumentEnd(m_reader);
    // Text that breaks off inside the root, or goes on after it, is no complete copy.
    if (m_reader.hasError()) {
        report(WarningMessage, QStringLiteral("clipboard text, line %1, column %2: %3")
                                   .arg(m_reader.lineNumber())
                                   .arg(m_reader.columnNumber())
                                   .arg(filetext::cut(m_reader.errorString())));
        ok = false;
    }
    if (!ok) {
        // Children go with their Qt parents, so deleting the outermost components is enough. The
        // table is then cleared because its entries refer to deleted objects.
        qDeleteAll(read);
        m_table->clear();
        return false;
    }
    components += read;
    return true;
}

// Creates a parentless component for the current object element and leaves the reader on that
// element for readObject. For an unknown class the element is skipped as a whole and null
// returned.
Component *ComponentClipboardXml::createComponent()
{
    if (!ComponentXml::isElement(m_reader, "object"))
        return nullptr;
    // The local copy must live as long as className, which only refers to text held by these
    // attributes.
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QStringRef className = attributes.value(QLatin1String("class"));
    ComponentCreation outcome = ComponentCreation::Created;
    Component *component = ::createComponent(className.toUtf8().constData(), &outcome);
    if (outcome == ComponentCreation::UnknownClass) {
        report(WarningMessage, QStringLiteral("Загрузка компонента: %1(%2). Класс не найден: %3. Объект %4 пропущен...")
                                   .arg(QString(), QString(), filetext::cut(className.toString()),
                                        filetext::cut(attributes.value(QLatin1String("name")).toString())));
        m_reader.skipCurrentElement();
        return nullptr;
    }
    if (!component)
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Ошибка"),
                             QStringLiteral("Ошибка создания объекта!\n") + filetext::cut(className.toString()),
                             QMessageBox::Ok);
    return component;
}

// Fills a component from the element the reader stands on. The depth is 1 for an outermost object,
// 2 for its children, 3 for theirs, and is checked during the walk against maxObjectNesting.
bool ComponentClipboardXml::readObject(Component *component, int depth)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    if (!ComponentXml::isElement(m_reader, "object")
        || attributes.value(QLatin1String("class")) != QLatin1String(component->metaObject()->className()))
        return false;
    // Name and copied name are set before the content is read: messages about children and
    // properties build on them.
    m_table->setCopiedName(component, attributes.value(QLatin1String("fullName")).toString());
    nameComponent(component, attributes.value(QLatin1String("name")).toString());

    const ComponentXml::WalkResult walked = ComponentXml::walkObjectContent(
        m_reader, component, depth, m_table->pending(), [this, component, depth](ComponentXml::ContentElement element) {
            return element == ComponentXml::ObjectContent ? readChild(component, depth + 1)
                                                          : readProperty(component);
        });
    if (walked == ComponentXml::WalkTooDeep)
        report(ErrorMessage, QStringLiteral("clipboard text, line %1: Ошибка структуры файла! Objects nested deeper "
                                            "than %2 levels")
                                 .arg(m_reader.lineNumber())
                                 .arg(ComponentXml::maxObjectNesting));
    return walked == ComponentXml::WalkEnded;
}

void ComponentClipboardXml::nameComponent(Component *component, const QString &name)
{
    auto *parent = qobject_cast<Component *>(component->parent());
    // An outermost copied component meets its siblings only where it is placed, and its
    // name is checked there.
    if (!parent) {
        // A child its parent refused also comes here, having no parent, so the later message can
        // show its name from the text.
        component->setObjectName(name);
        return;
    }
    // Added to its parent, the child bears the name of one without a name; the text's
    // name replaces that under the rename's rule.
    if (component->rename(name, Component::NameClash::Refuse))
        return;
    // Two siblings called Pump: the second is refused above, is usable, and becomes Pump1. For a/b
    // no second attempt is made, and the child keeps the name addChild gave it. Asking for a
    // unique name at once would hide the clash from the report and the table.
    const bool usable = Component::isUsableName(name);
    if (usable)
        component->rename(name, Component::NameClash::MakeUnique);
    const QString copiedParent = m_table->copiedName(parent);
    report(WarningMessage,
           QStringLiteral("clipboard text, line %1: %2/%3: name \"%3\" replaced by \"%4\"; %5")
               .arg(QString::number(m_reader.lineNumber()),
                    filetext::cut(copiedParent.isEmpty() ? parent->fullName() : copiedParent), filetext::cut(name),
                    filetext::cut(component->objectName()),
                    usable ? QStringLiteral("an object before it bears the name: every link to the name reaches that one")
                           : QStringLiteral("no link can rely on such a name")));
    m_table->addRenamed(component, name);
}

bool ComponentClipboardXml::readChild(Component *parent, int depth)
{
    Component *child = createComponent();
    if (!child)
        return false;
    const bool inTree = parent->addChild(child) != nullptr;
    // Read even when the parent refused the child, because the reader has to get past its element.
    // A refusal alone does not fail the paste; the result is that of the reading.
    const bool read = readObject(child, depth);
    if (!inTree) {
        // As the file reader says it, with the name the parent had where it was copied.
        const QString copiedParent = m_table->copiedName(parent);
        const QString className = QString::fromLatin1(child->metaObject()->className());
        report(WarningMessage, QStringLiteral("%1: %2 %3 is not accepted there and left out")
                                   .arg(filetext::cut(copiedParent.isEmpty() ? parent->fullName() : copiedParent),
                                        className, filetext::cut(child->objectName())));
        m_table->addDroppedChild(parent, className, child->objectName());
        // The table must drop its entry before the object is deleted. The dropped child itself is
        // recorded by class and name, which outlive it.
        m_table->removeCopiedName(child);
        delete child;
    }
    return read;
}

// False stops the reading and comes only from a property type without an XML form. An unknown
// property or a refused value is reported and the paste goes on.
bool ComponentClipboardXml::readProperty(Component *component)
{
    const QString name = m_reader.attributes().value(QLatin1String("propname")).toString();
    const int index = component->metaObject()->indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        report(WarningMessage, QStringLiteral("Загрузка компонента: %1(%2). Свойство не найдено: %3. Пропущено...")
                                   .arg(filetext::cut(component->objectName()),
                                        QString::fromLatin1(component->metaObject()->className()), filetext::cut(name)));
        m_reader.skipCurrentElement();
        return true;
    }
    const QMetaProperty property = component->metaObject()->property(index);
    // Has to be asked before the value is read, as the attributes are available only while the
    // reader stands on the start element.
    if (m_reader.attributes().value(QLatin1String("withheld")) == QLatin1String("true"))
        m_table->addWithheldPassword(component);
    QString refusedWhy;
    switch (ComponentXml::readProperty(m_reader, component, property, m_table->pending(), nullptr, &refusedWhy)) {
    case ComponentXml::NoXmlForm:
        return false;
    case ComponentXml::ValueRefused:
        report(WarningMessage, QStringLiteral("clipboard text, line %1: property %2 of %3 keeps its value: "
                                              "the stored text %4")
                                   .arg(QString::number(m_reader.lineNumber()), name,
                                        filetext::cut(component->fullName()),
                                        refusedWhy.isEmpty() ? QStringLiteral("does not convert") : refusedWhy));
        break;
    case ComponentXml::PartRefused:
        report(WarningMessage, QStringLiteral("clipboard text, line %1: property %2 of %3 is set without a part "
                                              "of the stored text: %4")
                                   .arg(QString::number(m_reader.lineNumber()), name,
                                        filetext::cut(component->fullName()), refusedWhy));
        break;
    case ComponentXml::KeyNotFound:
        report(WarningMessage, QStringLiteral("clipboard text, line %1: property %2 of %3 set to -1: "
                                              "the stored text is no key")
                                   .arg(QString::number(m_reader.lineNumber()), name,
                                        filetext::cut(component->fullName())));
        break;
    case ComponentXml::ValueSet:
    case ComponentXml::ValueKept:
        break;
    }
    return true;
}

void ComponentClipboardXml::report(MessageType type, const QString &message)
{
    logMessage(message, type, WEM_SENDER);
    if (m_logger)
        m_logger->toLog(message, WemClock::now(), type, QStringLiteral("TFilter"));
}
