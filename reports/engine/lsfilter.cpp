/*
 * Saves a tree of QObjects as an XML template and reads it back into a root object the caller
 * supplies. Both directions recurse: an object element carries class and name, then its stored
 * properties, then its children. Saving walks the tree through ILSFilterClass::child; loading has
 * the factory make each child, offers it to the parent and then reads its element into it. The
 * reading methods share one XML reader, and after a success each leaves it on the end element of
 * what it consumed, so the caller's next readNext moves past it.
 */
#include "reports/engine/lsfilter.h"

#include "core/filetext.h"
#include "core/regularfile.h"
#include "core/wemclock.h"
#include "core/wemsystemlogger.h"
#include "core/wholefile.h"
#include "propedit/enumpropertytext.h"
#include "reports/engine/ilsfilterclass.h"
#include "reports/engine/lsclassfactory.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMetaProperty>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSaveFile>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QLatin1Char lsLineFeed('\n');
// This is not the ISO order that Qt's own conversion from text expects, so readProperty parses
// dates with this format itself. The time format below does fit ISO and is left to that
// conversion.
const QString lsDateFormat = QStringLiteral("dd.MM.yyyy");
const QString lsTimeFormat = QStringLiteral("hh:mm:ss");

// One text shared by all filters of the process. A successful save or load does not clear it, so
// it has a meaning only after one of them returned false.
QString &lsErrorText()
{
    static QString text;
    return text;
}

QString lsFixed(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

LSFilter::LSFilter() = default;

LSFilter::~LSFilter() = default;

QString LSFilter::errorString()
{
    return lsErrorText();
}

// Without a logger the message is dropped; the text behind errorString is set separately and does
// not depend on one.
void LSFilter::log(const QString &message, int level)
{
    if (m_logger)
        m_logger->toLog(message, WemClock::now(), MessageType(level), QStringLiteral("LSFilter"));
}

void LSFilter::logWarning(const QString &message)
{
    log(message, WarningMessage);
}

void LSFilter::logError(const QString &message)
{
    log(message, ErrorMessage);
}

// QSaveFile collects the new content apart from the target and replaces it only on commit, so a
// save that fails before that leaves the earlier template as it was.
bool LSFilter::save(const QString &fileName, QObject *root)
{
    QSaveFile file(fileName);
    // The designer shows the text: the system's reason goes with it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        lsErrorText() = QStringLiteral("Ошибка открытия файла для записи! ") + file.errorString();
        logError(QStringLiteral("%1: %2").arg(filetext::cut(fileName), file.errorString()));
        return false;
    }
    m_writer.reset(new QXmlStreamWriter(&file));
    m_writer->setAutoFormatting(true);
    m_writer->writeStartDocument();
    writeObject(root);
    m_writer->writeEndDocument();
    // The writer also fails on characters XML cannot carry: such a file would not load.
    const bool writerFailed = m_writer->hasError();
    // The writer points to the local file and must not outlive this call. Its error state was
    // copied first because it goes with it.
    m_writer.reset();
    // After a writer error the commit is not tried at all, so the incomplete text does not take
    // the target's place.
    if (writerFailed || !wholefile::commit(file)) {
        // The reason first: a cancel puts its own text in its place.
        const QString reason = wholefile::failure(file);
        file.cancelWriting();
        // With no reason from the file, the failure is put down to the writer, which stops at
        // characters such as most control codes.
        if (reason.isEmpty()) {
            lsErrorText() = QStringLiteral("Ошибка записи файла! В тексте есть знаки, которых нет в XML.");
            logError(QStringLiteral("%1: a text holds characters XML cannot carry").arg(filetext::cut(fileName)));
        } else {
            lsErrorText() = QStringLiteral("Ошибка записи файла! ") + reason;
            logError(QStringLiteral("%1: %2").arg(filetext::cut(fileName), reason));
        }
        return false;
    }
    return true;
}

// Writes one object and, by recursion, everything below it. An object that is no ILSFilterClass
// gets no element, and the loop over its siblings goes on.
bool LSFilter::writeObject(QObject *obj)
{
    auto *filterObject = qobject_cast<ILSFilterClass *>(obj);
    if (!filterObject)
        return false;
    m_writer->writeStartElement(QStringLiteral("object"));
    // readObject compares this with the class name of the object it fills, so renaming a class
    // makes the templates saved under its former name fail to load.
    m_writer->writeAttribute(QStringLiteral("class"), QString::fromLatin1(obj->metaObject()->className()));
    m_writer->writeAttribute(QStringLiteral("name"), obj->objectName());
    writeProperties(obj);
    // The first nullptr ends the list: a child() that gave one in the middle would keep the later
    // children out of the file.
    for (int i = 0;; ++i) {
        QObject *child = filterObject->child(i);
        if (!child)
            break;
        writeObject(child);
    }
    m_writer->writeEndElement();
    return true;
}

void LSFilter::writeTextElement(const QString &name, const QString &text)
{
    m_writer->writeTextElement(name, text);
}

// Goes by the meta-object, where inherited properties come before the class's own. Those not
// marked as stored are left out, and objectName is already the name attribute of the object
// element.
void LSFilter::writeProperties(QObject *obj)
{
    const QMetaObject *meta = obj->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored(obj) || qstrcmp(property.name(), "objectName") == 0)
            continue;
        m_writer->writeStartElement(QStringLiteral("property"));
        m_writer->writeAttribute(QStringLiteral("propname"), QString::fromLatin1(property.name()));
        // Enums are taken out before the switch because their text is looked up by property index,
        // not by the type of the value. readProperty reads it with enumPropertyFromText, so the
        // two functions must agree on the form.
        if (property.isEnumType()) {
            m_writer->writeCharacters(enumPropertyToText(obj, i));
            m_writer->writeEndElement();
            continue;
        }
        const QVariant value = property.read(obj);
        switch (value.userType()) {
        // XML cannot carry a null character. It becomes an empty text, which readProperty turns
        // back into a null QChar.
        case QMetaType::QChar: {
            const QChar character = value.toChar();
            m_writer->writeCharacters(character.isNull() ? QString() : QString(character));
            break;
        }
        case QMetaType::QStringList:
            m_writer->writeCharacters(value.toStringList().join(lsLineFeed));
            break;
        case QMetaType::QDate:
            m_writer->writeCharacters(value.toDate().toString(lsDateFormat));
            break;
        case QMetaType::QTime:
            m_writer->writeCharacters(value.toTime().toString(lsTimeFormat));
            break;
        // Values of several parts are written as sub-elements: QSize(30, 20) gives a width of 30
        // and a height of 20. The names must stay the same as those that readSize, readPoint and
        // their like look for.
        case QMetaType::QSize: {
            const QSize size = value.toSize();
            writeTextElement(QStringLiteral("width"), QString::number(size.width()));
            writeTextElement(QStringLiteral("height"), QString::number(size.height()));
            break;
        }
        case QMetaType::QSizeF: {
            const QSizeF size = value.toSizeF();
            writeTextElement(QStringLiteral("width"), lsFixed(size.width()));
            writeTextElement(QStringLiteral("height"), lsFixed(size.height()));
            break;
        }
        case QMetaType::QPoint: {
            const QPoint point = value.toPoint();
            writeTextElement(QStringLiteral("x"), QString::number(point.x()));
            writeTextElement(QStringLiteral("y"), QString::number(point.y()));
            break;
        }
        case QMetaType::QPointF: {
            const QPointF point = value.toPointF();
            writeTextElement(QStringLiteral("x"), lsFixed(point.x()));
            writeTextElement(QStringLiteral("y"), lsFixed(point.y()));
            break;
        }
        case QMetaType::QFont: {
            const QFont font = value.value<QFont>();
            writeTextElement(QStringLiteral("family"), font.family());
            writeTextElement(QStringLiteral("size"), QString::number(font.pointSize()));
            // Only two states survive: a weight above Normal comes back as Bold, and an oblique
            // style as italic. A normal weight or upright style is told by the absence of the
            // element.
            if (font.weight() > QFont::Normal)
                m_writer->writeEmptyElement(QStringLiteral("bold"));
            if (font.style() != QFont::StyleNormal)
                m_writer->writeEmptyElement(QStringLiteral("italic"));
            break;
        }
        case QMetaType::QColor: {
            // "No colour" is an empty text; a colour's name would bring it back black.
            const QColor color = value.value<QColor>();
            m_writer->writeCharacters(color.isValid() ? value.toString() : QString());
            break;
        }
        // Numbers, booleans and strings end here. A type that QVariant cannot turn into text
        // leaves an empty element.
        default:
            m_writer->writeCharacters(value.toString());
            break;
        }
        m_writer->writeEndElement();
    }
}

// Fills root, whose class must be the one named in the file's root element. A failure midway
// undoes nothing: root keeps the names, properties and children read so far, so it should not be
// used as a loaded report.
bool LSFilter::load(const QString &fileName, QObject *root, LSClassFactory *factory)
{
    if (!factory) {
        lsErrorText() = QStringLiteral("Не задана фабрика классов отчёта!");
        return false;
    }
    m_factory = factory;
    m_fileName = fileName;
    // A refused file is not opened at all, and the refusal then stands in the log where the
    // system's error would.
    const QString refused = regularfile::refusal(fileName);
    QFile file(fileName);
    if (!refused.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lsErrorText() = QStringLiteral("Ошибка открытия файла для чтения!") + filetext::cut(fileName);
        logError(QStringLiteral("%1: %2").arg(filetext::cut(fileName),
                                              filetext::cut(refused.isEmpty() ? file.errorString() : refused)));
        return false;
    }
    m_reader.reset(new QXmlStreamReader(&file));
    bool result = false;
    if (!filetext::readToRootElement(*m_reader)) {
        structureError();
    } else {
        // The root counts as level 1 of the nesting.
        result = readObject(root, 1);
        // What follows the root must be well-formed too: a second root or a broken tail
        // is a broken file.
        while (result && !m_reader->atEnd())
            m_reader->readNext();
        if (result && m_reader->hasError()) {
            structureError();
            result = false;
        }
    }
    // structureError and nestingError take the line number from the reader, so they have to run
    // before it goes.
    m_reader.reset();
    m_factory = nullptr;
    file.close();
    if (file.error() != QFileDevice::NoError) {
        lsErrorText() = QStringLiteral("Ошибка чтения файла!");
        logError(QStringLiteral("%1: %2").arg(filetext::cut(fileName), filetext::cut(file.errorString())));
        return false;
    }
    return result;
}

// Needs a live m_reader. Only broken XML adds the line number and a log entry; well-formed XML of
// the wrong shape, such as a root of another class, gets the plain text alone.
void LSFilter::structureError()
{
    QString text = QStringLiteral("Ошибка структуры файла!");
    if (m_reader->hasError()) {
        text += QStringLiteral(" Строка %1.").arg(m_reader->lineNumber());
        logError(position() + QStringLiteral(": ") + filetext::cut(m_reader->errorString()));
    }
    lsErrorText() = text;
}

void LSFilter::nestingError()
{
    // The text the report page shows is all the operator gets: it names the file too.
    lsErrorText() = QStringLiteral("Ошибка структуры файла! %1, строка %2: объекты вложены глубже %3 уровней.")
                        .arg(filetext::cut(QDir::toNativeSeparators(m_fileName)))
                        .arg(m_reader->lineNumber())
                        .arg(maxObjectNesting);
    logError(position() + QStringLiteral(": objects nested deeper than %1 levels").arg(maxObjectNesting));
}

// Needs a live m_reader. As QXmlStreamReader counts, lines start at 1 and columns at 0.
QString LSFilter::position() const
{
    return QStringLiteral("%1, line %2, column %3")
        .arg(filetext::cut(QDir::toNativeSeparators(m_fileName)))
        .arg(m_reader->lineNumber())
        .arg(m_reader->columnNumber());
}

// Called with the reader on the start element of obj; on success it returns with the reader on the
// matching end element. obj must already exist, because this method only fills it and makes its
// children.
bool LSFilter::readObject(QObject *obj, int depth)
{
    auto *filterObject = qobject_cast<ILSFilterClass *>(obj);
    if (!filterObject) {
        lsErrorText() = QStringLiteral("Объект класса %1 не читается из шаблона.")
                            .arg(obj ? QString::fromLatin1(obj->metaObject()->className()) : QString());
        return false;
    }
    const QXmlStreamAttributes attributes = m_reader->attributes();
    if (m_reader->name() != QLatin1String("object")
        || attributes.value(QLatin1String("class")) != QLatin1String(obj->metaObject()->className())) {
        structureError();
        return false;
    }
    obj->setObjectName(attributes.value(QLatin1String("name")).toString());

    m_reader->readNext();
    for (;; m_reader->readNext()) {
        if (m_reader->hasError() || m_reader->atEnd()) {
            structureError();
            return false;
        }
        // Properties, children and skipped elements have consumed their own end elements, so one
        // met here closes obj.
        if (m_reader->isEndElement())
            return true;
        // The line breaks and indentation that save writes between elements arrive as text tokens
        // and are passed over.
        if (!m_reader->isStartElement())
            continue;
        if (m_reader->name() == QLatin1String("object")) {
            // If the limit were 3, the root (1), its child (2) and a grandchild (3) would be read,
            // and an object inside the grandchild would fail. Every level is one more recursive
            // call, so the limit also bounds the stack.
            if (depth >= maxObjectNesting) {
                nestingError();
                return false;
            }
            const QXmlStreamAttributes childAttributes = m_reader->attributes();
            const QString className = childAttributes.value(QLatin1String("class")).toString();
            QObject *child = m_factory->create(className);
            if (!child) {
                lsErrorText() = QStringLiteral("Загрузка компонента: %1(%2). Класс не найден: %3. Объект %4.")
                                    .arg(filetext::cut(obj->objectName()))
                                    .arg(QString::fromLatin1(obj->metaObject()->className()))
                                    .arg(filetext::cut(className))
                                    .arg(filetext::cut(childAttributes.value(QLatin1String("name")).toString()));
                return false;
            }
            // Whether the child was kept is judged below by its parent, not by this result. A
            // refused child is still read through, which brings the reader to the end of its
            // element so that the next sibling can follow.
            filterObject->addChild(child);
            const bool read = readObject(child, depth + 1);
            // A child its parent refused without keeping it belongs to nobody.
            if (!child->parent())
                delete child;
            // Tested only after the deletion above, so that a child nobody keeps is freed on a
            // failure too.
            if (!read)
                return false;
        } else if (m_reader->name() == QLatin1String("property")) {
            readProperty(obj);
        } else {
            // An element of another name is skipped with all it contains and does not fail the
            // load.
            m_reader->skipCurrentElement();
        }
    }
}

// False means that the property is unknown or the XML broke off; a value that does not convert is
// logged and still gives true. readObject ignores the result: an unknown property is passed over,
// and the check at the top of its loop catches broken XML.
bool LSFilter::readProperty(QObject *obj)
{
    const QString name = m_reader->attributes().value(QLatin1String("propname")).toString();
    const QMetaObject *meta = obj->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        logWarning(QStringLiteral("Загрузка компонента: %1(%2). Свойство не найдено: %3. Пропущено...")
                       .arg(filetext::cut(obj->objectName()), QString::fromLatin1(meta->className()),
                            filetext::cut(name)));
        m_reader->skipCurrentElement();
        return false;
    }
    const QMetaProperty property = meta->property(index);
    const QByteArray propertyName = property.name();
    QVariant value;
    // SkipChildElements, here and below, makes readElementText pass over nested elements instead
    // of raising an error, so stray markup in a value does not fail the whole template.
    if (property.isEnumType()) {
        value = enumPropertyFromText(property, m_reader->readElementText(QXmlStreamReader::SkipChildElements));
    } else {
        // The declared type of the property chooses the reader, as the file does not store one.
        // Types without a case, such as numbers, strings and times, keep their text, and
        // setProperty converts it.
        switch (property.userType()) {
        case QMetaType::QChar: {
            const QString text = m_reader->readElementText(QXmlStreamReader::SkipChildElements);
            // Only the first character counts; anything after it is dropped.
            value = text.isEmpty() ? QChar() : text.at(0);
            break;
        }
        case QMetaType::QStringList:
            // An empty text is one empty line: a list written empty reads back so.
            value = m_reader->readElementText(QXmlStreamReader::SkipChildElements).split(lsLineFeed);
            break;
        case QMetaType::QDate: {
            const QString text = m_reader->readElementText(QXmlStreamReader::SkipChildElements);
            value = text.isEmpty() ? QDate() : QDate::fromString(text, lsDateFormat);
            break;
        }
        case QMetaType::QSize:
            value = readSize();
            break;
        case QMetaType::QSizeF:
            value = readSizeF();
            break;
        case QMetaType::QPoint:
            value = readPoint();
            break;
        case QMetaType::QPointF:
            value = readPointF();
            break;
        case QMetaType::QFont:
            value = readFont(obj, propertyName.constData());
            break;
        case QMetaType::QColor: {
            const QString text = m_reader->readElementText(QXmlStreamReader::SkipChildElements);
            // An empty text has to become an invalid QColor explicitly to bring back "no colour".
            // Any other text goes on as a string for setProperty to convert.
            value = text.isEmpty() ? QVariant(QColor()) : QVariant(text);
            break;
        }
        default:
            if (property.userType() >= QMetaType::User) {
                // Values of the project's own types have no form in templates.
                obj->setProperty(propertyName.constData(), 0);
                m_reader->skipCurrentElement();
                return true;
            }
            value = m_reader->readElementText(QXmlStreamReader::SkipChildElements);
            break;
        }
    }
    // Reading broke off inside this property, so the value may be incomplete and is not set.
    if (m_reader->hasError())
        return false;
    // A number the type does not hold would be cut to another: the value stays, as for a
    // text that does not convert, and both are told.
    if ((value.userType() == QMetaType::QString
         && filetext::outOfIntegerRange(value.toString(), property.userType()))
        || !obj->setProperty(propertyName.constData(), value))
        logWarning(QStringLiteral("Загрузка компонента: %1(%2). Свойство %3 не изменено: значение \"%4\" не преобразуется")
                       .arg(filetext::cut(obj->objectName()), QString::fromLatin1(meta->className()),
                            QString::fromLatin1(propertyName), filetext::cut(value.toString())));
    return true;
}

// Moves to the next sub-element and reads it whole, up to its own end element. An end element met
// by the loop therefore closes the enclosing property and ends the caller's loop, leaving name and
// value untouched.
bool LSFilter::readSubElement(QString &name, QString &value)
{
    while (!m_reader->atEnd()) {
        m_reader->readNext();
        if (m_reader->isEndElement())
            return false;
        if (m_reader->isStartElement()) {
            name = m_reader->name().toString();
            value = m_reader->readElementText(QXmlStreamReader::SkipChildElements);
            return true;
        }
    }
    return false;
}

// Accepts the two elements in either order and ignores others; when one is repeated, the last
// counts. A missing one leaves its string as the caller passed it, which is null, and that is how
// readSize and readSizeF recognise it.
void LSFilter::readPair(const QString &firstName, const QString &secondName, QString &first, QString &second)
{
    QString name;
    QString text;
    while (readSubElement(name, text)) {
        // An empty sub-element is there all the same: it reads as 0, not as missing.
        if (text.isNull())
            text = QStringLiteral("");
        if (name == firstName)
            first = text;
        else if (name == secondName)
            second = text;
    }
}

QVariant LSFilter::readSize()
{
    QString width;
    QString height;
    readPair(QStringLiteral("width"), QStringLiteral("height"), width, height);
    // A missing side becomes -1, as in a default QSize: a width of 30 alone gives 30 by -1. An
    // empty or non-numeric text gives 0.
    return QSize(width.isNull() ? -1 : width.toInt(), height.isNull() ? -1 : height.toInt());
}

QVariant LSFilter::readSizeF()
{
    QString width;
    QString height;
    readPair(QStringLiteral("width"), QStringLiteral("height"), width, height);
    return QSizeF(width.isNull() ? -1.0 : width.toDouble(), height.isNull() ? -1.0 : height.toDouble());
}

QVariant LSFilter::readPoint()
{
    QString x;
    QString y;
    readPair(QStringLiteral("x"), QStringLiteral("y"), x, y);
    // A missing coordinate needs no test: toInt gives 0 for a null string, which is also the
    // default of QPoint.
    return QPoint(x.toInt(), y.toInt());
}

QVariant LSFilter::readPointF()
{
    QString x;
    QString y;
    readPair(QStringLiteral("x"), QStringLiteral("y"), x, y);
    return QPointF(x.toDouble(), y.toDouble());
}

// Starts from the application's default font and lets each sub-element change one trait, so
// whatever is absent or not accepted stays at the default. obj and propertyName serve only the
// warning.
QVariant LSFilter::readFont(QObject *obj, const char *propertyName)
{
    QFont font;
    QString name;
    QString text;
    while (readSubElement(name, text)) {
        if (name == QLatin1String("family")) {
            if (text.size() <= filetext::maxFontFamily) {
                font.setFamily(text);
                continue;
            }
            logWarning(QStringLiteral("Загрузка компонента: %1(%2). Свойство %3: имя шрифта длиннее %4 символов (%5) "
                                      "не принято, семейство по умолчанию: %6")
                           .arg(filetext::cut(obj->objectName()), QString::fromLatin1(obj->metaObject()->className()),
                                QString::fromLatin1(propertyName))
                           .arg(filetext::maxFontFamily)
                           .arg(text.size())
                           .arg(filetext::cut(text)));
        } else if (name == QLatin1String("size")) {
            // A font sized in pixels was written with -1: it keeps the default size.
            const int size = text.toInt();
            // setPointSize takes only sizes above 0; text that is no number also gives 0 and is
            // passed over.
            if (size > 0)
                font.setPointSize(size);
        } else if (name == QLatin1String("bold")) {
            // The presence of the element is enough; its content is not looked at, and the same
            // holds for italic.
            font.setWeight(QFont::Bold);
        } else if (name == QLatin1String("italic")) {
            font.setStyle(QFont::StyleItalic);
        }
    }
    return font;
}
