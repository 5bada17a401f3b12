/*
 * Reads a component tree from an XML file into an existing root component and writes such a tree
 * back. A load recurses: readObject walks an element and calls readChild for a nested object,
 * which comes back to readObject, or readProperty for a value. Actions and links found on the way
 * are only queued in m_pending, because their targets may not exist yet; resolveLinks turns the
 * queue into pointers and so has to run after the loads whose objects refer to each other. A
 * failed load takes back the children, values and queue entries it added. A save goes through
 * QSaveFile, so a failure leaves the previous file in place.
 */
#include "core/componentfilexml.h"

#include "core/classregistry.h"
#include "core/component.h"
#include "core/filetext.h"
#include "core/regularfile.h"
#include "core/standarderror.h"
#include "core/vismessagedialog.h"
#include "core/wemaction.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "core/wemmodal.h"
#include "core/wemsystemlogger.h"
#include "core/wholefile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace {

const QString errorTitle = QStringLiteral("Ошибка");

// Cuts a list back to an earlier length by dropping from the end. New entries are appended, so
// this removes just those added since the length was taken; a list no longer than size stays as it
// is.
template<typename T>
void truncate(QList<T> &list, int size)
{
    while (list.size() > size)
        list.removeLast();
}

} // namespace

ComponentFileXml::ComponentFileXml() = default;

ComponentFileXml::~ComponentFileXml() = default;

void ComponentFileXml::setLogger(WemSystemLogger *logger)
{
    m_logger = logger;
}

// The hook receives the same text as the box and runs just before it opens. An empty function is
// allowed and is skipped.
void ComponentFileXml::setBeforeFailureBox(std::function<void(const QString &boxText)> hook)
{
    m_beforeFailureBox = std::move(hook);
}

// Plain load: the root's stored name is taken over unchecked, and a child the tree refuses is left
// out with a warning.
bool ComponentFileXml::load(const QString &fileName, Component *root)
{
    return loadFile(fileName, root, FileKind::Tree);
}

// As load, but a refused child directly under the project (depth 2) fails the whole load instead
// of being left out.
bool ComponentFileXml::loadProjectFile(const QString &fileName, Component *project)
{
    return loadFile(fileName, project, FileKind::ProjectFile);
}

// The page component must already bear the name the project gives it, since readObject compares
// the file's name attribute with it and fails on a difference.
bool ComponentFileXml::loadPage(const QString &fileName, Component *page)
{
    return loadFile(fileName, page, FileKind::Page);
}

// The common body of the three loads. It returns true only when the root element was read to its
// end and the parser met no error up to the end of the document. Values refused and objects
// skipped on the way are warnings and do not change the result.
bool ComponentFileXml::loadFile(const QString &fileName, Component *root, FileKind kind)
{
    if (!root)
        return false;
    // Set before anything can fail: position() and the structure error box take the file name from
    // here, and readObject and readChild choose their rules by the kind.
    m_fileName = fileName;
    m_kind = kind;
    // A page's file is named after the page, whose name the project file gives.
    const QString shownName = filetext::cut(fileName);

    // Opening a pipe waits for a writer, for ever; a device never ends or says nothing.
    const QString refused = regularfile::refusal(fileName);
    if (!refused.isEmpty()) {
        report(ErrorMessage, QStringLiteral("%1: cannot open: %2").arg(shownName, refused));
        showError(QStringLiteral("Ошибка открытия файла! ") + shownName);
        return false;
    }
    QFile file(fileName);
    // No text mode: the parser turns line ends of any platform into line feeds itself.
    if (!file.open(QIODevice::ReadOnly)) {
        report(ErrorMessage, QStringLiteral("%1: cannot open: %2").arg(shownName, file.errorString()));
        showError(QStringLiteral("Ошибка открытия файла! ") + shownName);
        return false;
    }
    // Read whole first, so that a failing device is never taken for a document that ends.
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        report(ErrorMessage, QStringLiteral("%1: cannot read: %2").arg(shownName, file.errorString()));
        showError(QStringLiteral("Ошибка чтения файла!"));
        return false;
    }
    file.close();

    // The reader only borrows this local buffer, so it is detached below before the buffer goes
    // out of scope.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&buffer);

    // The state to return to on failure. The queue may already hold entries of files loaded
    // earlier by this object, so lengths are remembered and the lists are not simply cleared.
    const int childrenBefore = root->childCount();
    const QVector<QVariant> valuesBefore = ComponentXml::storedValues(root);
    const int actionsBefore = m_pending.actions.size();
    const int linksBefore = m_pending.links.size();
    const int entriesBefore = m_pending.linkListEntries.size();

    // The root counts as depth 1, so its direct children are read at depth 2.
    const bool started = filetext::readToRootElement(m_reader);
    bool ok = started && readObject(root, 1);
    if (ok)
        filetext::readToDocumentEnd(m_reader);
    // Errors raised anywhere in the walk, or after the root element, are collected here; the
    // reading methods return false on a reader error without logging it themselves.
    if (m_reader.hasError()) {
        report(ErrorMessage, position() + QStringLiteral(": ") + filetext::cut(m_reader.errorString()));
        ok = false;
    }
    // Other failures have been shown where they happened.
    if (!started || m_reader.hasError())
        showStructureError();
    // Changing the device also resets the reader's error and line number, so it comes after the
    // error test and the structure error box, which need both.
    m_reader.setDevice(nullptr);

    if (!ok) {
        // Delete from the front of the new ones: the lists are searched from the front.
        while (root->childCount() > childrenBefore) {
            // With 2 children before the load and 5 now, index 2 is deleted three times. If a
            // delete does not shrink the list the loop stops, as it would otherwise never end.
            const int before = root->childCount();
            delete root->child(childrenBefore);
            if (root->childCount() >= before)
                break;
        }
        ComponentXml::restoreStoredValues(root, valuesBefore);
        // If earlier loads queued 40 links and this one added 5, the list goes back to 40: the
        // earlier files keep theirs, and nothing queued by the failed read is resolved later.
        truncate(m_pending.actions, actionsBefore);
        truncate(m_pending.links, linksBefore);
        truncate(m_pending.linkListEntries, entriesBefore);
    }
    return ok;
}

// Resolves the queued paths relative to the component that holds them. A target that is not found
// is only a warning, so the result is true in every case. The queues are not emptied here: a
// second call goes through the same entries again.
bool ComponentFileXml::resolveLinks()
{
    // A group may hold thousands of children, each named by a link.
    ChildNameCache names;
    for (const PendingAction &pending : qAsConst(m_pending.actions)) {
        // The owner may have been deleted since the entry was queued; there is then nothing to
        // attach to.
        if (!pending.owner)
            continue;
        Component *target = findByRelativePath(pending.owner, pending.target, &names);
        if (!target) {
            // An action without a receiver is dropped whole, unlike a link, which is still set but
            // empty.
            report(WarningMessage, QStringLiteral("%1: action %2 -> %3 dropped: target \"%4\" not found")
                                       .arg(filetext::cut(pending.owner->fullName()), filetext::cut(pending.signal),
                                            filetext::cut(pending.slot), filetext::cut(pending.target)));
            continue;
        }
        // Created without a parent, so when addAction refuses it nobody else would free it and it
        // is deleted here.
        auto *action = new WemAction(nullptr);
        action->setSignal(pending.signal);
        action->setSlot(pending.slot);
        action->setReceiver(target);
        if (!pending.owner->addAction(action))
            delete action;
    }

    for (const PendingLink &pending : qAsConst(m_pending.links)) {
        if (!pending.owner)
            continue;
        // The property is set even when the target is null, so an unresolved link ends up empty
        // and does not keep an earlier value.
        Component *target = linkTarget(pending, QStringLiteral("link"), &names);
        pending.owner->setProperty(pending.propertyName.toLatin1().constData(),
                                   QVariant::fromValue(WemLink(target)));
    }

    // An entry stored with an empty path becomes null without a warning; one whose path leads
    // nowhere becomes null with one. Neither stops the pass.
    ComponentXml::appendLinkListEntries(m_pending.linkListEntries, [this, &names](const PendingLink &entry,
                                                                                 Component **target) {
        *target = entry.path.isEmpty() ? nullptr : linkTarget(entry, QStringLiteral("entry of link list"), &names);
        return true;
    });
    return true;
}

// Finds the component a link names, or returns null after a warning when the path finds nothing or
// leads back to the owner. The owner must not be null. The text in "what" only names the kind of
// link in the log.
Component *ComponentFileXml::linkTarget(const PendingLink &pending, const QString &what, ChildNameCache *names)
{
    Component *target = findByRelativePath(pending.owner, pending.path, names);
    if (!target) {
        report(WarningMessage, QStringLiteral("%1: %2 %3 left empty: \"%4\" not found")
                                   .arg(filetext::cut(pending.owner->fullName()), what, pending.propertyName,
                                        filetext::cut(pending.path)));
        return nullptr;
    }
    // The writer writes a link to its owner empty, so a path that leads back to the owner
    // was never written for it: a text without "/" reads so.
    if (target == pending.owner) {
        report(WarningMessage, QStringLiteral("%1: %2 %3 left empty: \"%4\" leads back to the object itself")
                                   .arg(filetext::cut(pending.owner->fullName()), what, pending.propertyName,
                                        filetext::cut(pending.path)));
        return nullptr;
    }
    return target;
}

// Writes the tree and returns true only once the file has been committed. After a failure
// m_saveError holds the full message, while m_writeFailure holds the file's own reason and stays
// empty when the tree or its text was at fault.
bool ComponentFileXml::save(const QString &fileName, Component *root, int depthLimit)
{
    if (!root)
        return false;
    m_fileName = fileName;
    // Kept in a member because writeObject passes it on in its options. The depth given there
    // starts at 0 for the root, whereas loading counts the root as 1.
    m_depthLimit = depthLimit;
    m_saveError.clear();
    m_writeFailure.clear();

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_writeFailure = file.errorString();
        cannotWrite(m_writeFailure);
        return false;
    }
    m_writer.reset(new QXmlStreamWriter(&file));
    m_writer->setAutoFormatting(true);
    m_writer->writeStartDocument();
    const bool written = writeObject(root, 0);
    if (written)
        m_writer->writeEndDocument();
    // Taken before the reset, which destroys the writer and its error flag with it. The writer
    // points at the local file and must not outlive it.
    const bool writerFailed = m_writer->hasError();
    m_writer.reset();
    if (written && !writerFailed && wholefile::commit(file))
        return true;

    // A full disk stops the writer as a text it refuses does, at whatever property it was
    // writing: the file is asked first. The reason before the cancel, which puts its own
    // text in its place.
    m_writeFailure = wholefile::failure(file);
    file.cancelWriting();
    // Three causes in order: the file failed, the tree could not be written (writeObject left the
    // reason in m_writeError), or the tree was written but the writer itself flagged an error.
    if (!m_writeFailure.isEmpty()) {
        cannotWrite(m_writeFailure);
    } else if (!written) {
        m_saveError = m_writeError;
        report(ErrorMessage, m_writeError);
    } else {
        cannotWrite(QStringLiteral("a text holds characters XML cannot carry"));
    }
    return false;
}

// Reads the element the reader stands on into a component that already exists. The class attribute
// must equal the component's own class name exactly. False stops the load at every level above,
// since readChild passes it up.
bool ComponentFileXml::readObject(Component *component, int depth)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QLatin1String className(component->metaObject()->className());
    const bool isPageRoot = m_kind == FileKind::Page && depth == 1;
    if (!ComponentXml::isElement(m_reader, "object") || attributes.value(QLatin1String("class")) != className) {
        report(ErrorMessage, position() + QStringLiteral(": expected an object of class ") + className);
        showStructureError();
        return false;
    }
    // A page is the one the project file names: read under another name it would take a
    // sibling's name, or one no path can reach.
    if (isPageRoot && (!attributes.hasAttribute(QLatin1String("name"))
                       || attributes.value(QLatin1String("name")) != component->objectName())) {
        report(ErrorMessage, position() + QStringLiteral(": the page file holds \"%1\", the project names the page \"%2\"")
                                              .arg(filetext::cut(attributes.value(QLatin1String("name")).toString()),
                                                   filetext::cut(component->objectName())));
        showStructureError();
        return false;
    }
    // Set directly, with no check for siblings of the same name; a missing attribute gives an
    // empty name.
    component->setObjectName(attributes.value(QLatin1String("name")).toString());

    // The walk hands back each nested element: an object goes to readChild one level deeper,
    // anything else to readProperty. A false from either ends the walk, and with it this method's
    // success.
    const ComponentXml::WalkResult walked = ComponentXml::walkObjectContent(
        m_reader, component, depth, m_pending, [this, component, depth](ComponentXml::ContentElement element) {
            return element == ComponentXml::ObjectContent ? readChild(component, depth + 1)
                                                          : readProperty(component);
        });
    // Only this outcome is reported here. The others were reported where they arose, or are reader
    // errors that loadFile reports.
    if (walked == ComponentXml::WalkTooDeep) {
        report(ErrorMessage, position() + QStringLiteral(": objects nested deeper than %1 levels")
                                              .arg(ComponentXml::maxObjectNesting));
        showStructureError();
    }
    return walked == ComponentXml::WalkEnded;
}

// Creates, places and reads one nested object. False means the load must stop; an object left out,
// because its class is unknown or the parent refuses it, still gives true if reading went well.
bool ComponentFileXml::readChild(Component *parent, int depth)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QStringRef classAttribute = attributes.value(QLatin1String("class"));
    ComponentCreation outcome = ComponentCreation::Created;
    // The temporary UTF-8 bytes live until the end of this statement, long enough for the call but
    // not for keeping the pointer.
    Component *child = createComponent(classAttribute.toUtf8().constData(), &outcome);
    const QString className = filetext::cut(classAttribute.toString());
    if (outcome == ComponentCreation::UnknownClass) {
        const QString name = filetext::cut(attributes.value(QLatin1String("name")).toString());
        const QString parentName = filetext::cut(parent->objectName());
        const QString parentClass = QString::fromLatin1(parent->metaObject()->className());
        if (askStop(QStringLiteral("Загрузка компонента: %1(%2).\n\nКласс не найден: %3 (копмонент - %4).\n\n"
                                   "Прервать загрузку?")
                        .arg(parentName, parentClass, className, name)))
            return false;
        report(WarningMessage, QStringLiteral("Загрузка компонента: %1(%2). Класс не найден: %3. Объект %4 пропущен...")
                                   .arg(parentName, parentClass, className, name));
        // Passes over the object with everything nested in it, so that the walk goes on with the
        // next sibling.
        m_reader.skipCurrentElement();
        return !m_reader.hasError();
    }
    // The class is known but no object came of it. Unlike an unknown class, this stops the load
    // without asking.
    if (!child) {
        showError(QStringLiteral("Ошибка создания объекта!\n") + className);
        return false;
    }

    // Added before it is read, so that the stored name replaces the one addChild makes
    // unique: names from the file stand as they are.
    const bool inTree = parent->addChild(child) != nullptr;
    const QString name = attributes.value(QLatin1String("name")).toString();
    if (inTree) {
        warnOfNameLinksMiss(parent, child, name);
    } else if (m_kind == FileKind::ProjectFile && depth == 2) {
        // Left out, the page would be missing with all it holds, and its file unread.
        report(ErrorMessage, position() + QStringLiteral(": the project does not accept its page \"%1\" of class %2")
                                              .arg(filetext::cut(name), className));
        showStructureError();
        delete child;
        return false;
    }
    // A refused child is read all the same: that moves the reader past its element and gives it
    // the name used in the warning below. It is then deleted together with what was read into it.
    const bool read = readObject(child, depth);
    if (!inTree) {
        // Where a bound refuses it the child says which, and how far past it.
        const QString why = child->placementRefusal(parent);
        report(WarningMessage, QStringLiteral("%1: %2 %3 is not accepted there and left out%4")
                                   .arg(filetext::cut(parent->fullName()), className,
                                        filetext::cut(child->objectName()),
                                        why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        delete child;
    }
    return read;
}

// Only warns and never changes the name. It has to run before readObject gives the child its
// stored name. If the parent already holds "Pump" and the file brings a second "Pump", the unique
// name differs from the stored one and the warning tells that links will reach the first.
void ComponentFileXml::warnOfNameLinksMiss(Component *parent, Component *child, const QString &name)
{
    // A link resolves to the first child bearing the name it holds.
    QString why;
    if (!Component::isUsableName(name))
        why = QStringLiteral("no link can rely on such a name");
    else if (Component::uniqueChildName(parent, name, child) != name)
        why = QStringLiteral("an object before it bears the name: every link to the name reaches that one");
    else
        return;
    report(WarningMessage, QStringLiteral("%1: %2/%3: name \"%3\" kept as the file has it; %4")
                               .arg(position(), filetext::cut(parent->fullName()), filetext::cut(name), why));
}

// Reads one property element. It returns false only when the user chooses to stop or the reader
// has an error; a value that does not fit costs a warning and the load goes on.
bool ComponentFileXml::readProperty(Component *component)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QStringRef nameAttribute = attributes.value(QLatin1String("propname"));
    const QMetaObject *meta = component->metaObject();
    const int index = meta->indexOfProperty(nameAttribute.toLatin1().constData());
    // Happens when the file holds a property the class does not have. The user may stop the load;
    // otherwise the element is skipped and the rest of the object is still read.
    if (index < 0) {
        const QString name = filetext::cut(nameAttribute.toString());
        const QString componentName = filetext::cut(component->objectName());
        const QString className = QString::fromLatin1(meta->className());
        if (askStop(QStringLiteral("Загрузка компонента: %1(%2).\n\nСвойство не найдено: %3.\n\nПрервать загрузку?")
                        .arg(componentName, className, name)))
            return false;
        report(WarningMessage, QStringLiteral("Загрузка компонента: %1(%2). Свойство не найдено: %3. Пропущено...")
                                   .arg(componentName, className, name));
        m_reader.skipCurrentElement();
        return !m_reader.hasError();
    }

    const QMetaProperty property = meta->property(index);
    // Where the element starts, for a report once it has been read.
    const qint64 line = m_reader.lineNumber();
    const qint64 column = m_reader.columnNumber();
    QString refusedText;
    QString refusedWhy;
    // Apart from a type without XML form, the results differ only in what is logged. That case
    // also asks the user, and is the only one that skips the element here.
    switch (ComponentXml::readProperty(m_reader, component, property, m_pending, &refusedText, &refusedWhy)) {
    case ComponentXml::NoXmlForm:
        if (askStop(QStringLiteral("Неизвестный тип свойства: %1. Класс: %2. Компонент: %3.\n\nПрервать загрузку?")
                        .arg(QString::fromLatin1(property.typeName()), QString::fromLatin1(meta->className()),
                             filetext::cut(component->objectName()))))
            return false;
        m_reader.skipCurrentElement();
        break;
    case ComponentXml::ValueRefused:
        report(WarningMessage, QStringLiteral("%1: property %2 of %3 keeps its value: the stored text \"%4\" %5")
                                   .arg(position(line, column), QLatin1String(property.name()),
                                        filetext::cut(component->fullName()), filetext::cut(refusedText),
                                        refusedWhy.isEmpty() ? QStringLiteral("does not convert") : refusedWhy));
        break;
    case ComponentXml::PartRefused:
        report(WarningMessage, QStringLiteral("%1: property %2 of %3 is set without the stored text \"%4\": %5")
                                   .arg(position(line, column), QLatin1String(property.name()),
                                        filetext::cut(component->fullName()), filetext::cut(refusedText), refusedWhy));
        break;
    case ComponentXml::KeyNotFound:
        report(WarningMessage, QStringLiteral("%1: property %2 of %3 set to -1: the stored text is no key")
                                   .arg(position(line, column), QLatin1String(property.name()),
                                        filetext::cut(component->fullName())));
        break;
    case ComponentXml::ValueSet:
    case ComponentXml::ValueKept:
        break;
    }
    return !m_reader.hasError();
}

// The reason for a refusal goes to m_writeError; save reports it only if the file itself shows no
// failure.
bool ComponentFileXml::writeObject(Component *component, int depth)
{
    ComponentXml::WriteOptions options;
    options.depthLimit = m_depthLimit;
    return ComponentXml::writeObject(*m_writer, component, depth, options, &m_writeError);
}

// True means the user wants the load stopped. The question is logged before the box opens, because
// the box holds the load until it is answered.
bool ComponentFileXml::askStop(const QString &question)
{
    // Where nobody answers (a station started without anyone at it), the log tells what
    // the load waits on: the question on one line, with the file and the line.
    QString line = question;
    // Double line feeds go first: "A.\n\nB" becomes "A. B", while replacing single ones first
    // would leave two spaces.
    line.replace(QLatin1String("\n\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    report(WarningMessage, position() + QStringLiteral(": ") + line);
    return VisMessageDialog::query(question, errorTitle, nullptr) == VisMessageDialog::ResultYes;
}

// The hook runs before the box because the box blocks until it is closed.
void ComponentFileXml::showError(const QString &text)
{
    if (m_beforeFailureBox)
        m_beforeFailureBox(text);
    WemModal::messageBox(nullptr, QMessageBox::Critical, errorTitle, text, QMessageBox::Ok);
}

QString ComponentFileXml::structureErrorText(const QString &fileName, qint64 line, qint64 column)
{
    QString text = QStringLiteral("Ошибка структуры файла!\n") + filetext::cut(fileName);
    if (line > 0)
        text += QStringLiteral("\nСтрока %1, столбец %2").arg(line).arg(column);
    return text;
}

void ComponentFileXml::showStructureError()
{
    // A project kept by pages is several files: the user must learn which one, and where.
    showError(structureErrorText(m_fileName, m_reader.lineNumber(), m_reader.columnNumber()));
}

// Each message goes to the general log, and also to the logger from setLogger if there is one.
void ComponentFileXml::report(MessageType type, const QString &message)
{
    logMessage(message, type, WEM_SENDER);
    if (m_logger)
        m_logger->toLog(message, WemClock::now(), type, QStringLiteral("TFilter"));
}

// Where the reader stands now, so it has a meaning only while the file is still attached to the
// reader.
QString ComponentFileXml::position() const
{
    return position(m_reader.lineNumber(), m_reader.columnNumber());
}

// For a place noted earlier: readProperty keeps the element's start, since the reader has moved on
// by the time a refused value is reported.
QString ComponentFileXml::position(qint64 line, qint64 column) const
{
    return QStringLiteral("%1, line %2, column %3").arg(filetext::cut(m_fileName)).arg(line).arg(column);
}

// One line goes to m_saveError, to standard error and to the log, so the three agree. The reason
// is appended as given.
void ComponentFileXml::cannotWrite(const QString &reason)
{
    const QString line = QStringLiteral("Error: Cannot write file ") + filetext::cut(m_fileName) + QStringLiteral(": ") + reason;
    m_saveError = line;
    StandardError::writeLine(line);
    report(ErrorMessage, line);
}
