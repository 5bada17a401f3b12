#include "core/componentxml.h"

#include "core/component.h"
#include "core/filetext.h"
#include "core/passwordhash.h"
#include "core/wemaction.h"
#include "core/wemlink.h"
#include "core/wemmessagedescription.h"
#include "core/wemparameter.h"
#include "core/wempositionset.h"
#include "propedit/enumpropertytext.h"

#include <QFont>
#include <QHash>
#include <QMetaEnum>
#include <QPair>
#include <QPoint>
#include <QRegularExpression>
#include <QSize>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

const QLatin1Char lineFeed('\n');

// The text of the element at which the reader stands, which it leaves on the end tag.
// Sub-elements are passed over: a value never holds any where it is plain text.
QString elementText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

// Like elementText, but a present element always gives a non-null text, so that an
// empty name that was written is written again.
QString presentText(QXmlStreamReader &reader)
{
    const QString text = elementText(reader);
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList splitLines(const QString &text)
{
    return text.split(lineFeed, Qt::KeepEmptyParts);
}

// The class info `key` of the class or any class it derives from names the property
// (names separated by commas).
bool namedInClassInfo(const QMetaObject *meta, const char *key, const char *propertyName)
{
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), key) != 0)
            continue;
        const QStringList names = QString::fromLatin1(info.value()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (names.contains(QLatin1String(propertyName)))
            return true;
    }
    return false;
}

// An entry of a name list without the blanks and tabs around it: a file laid out by hand
// indents the entries under their element, and may leave a blank after a name where it
// cannot be seen; a name never begins or ends with one (it would be another name in the
// rights' words and the journal, shown as the same). An entry of blanks alone is an
// empty one, in its place. Scripts and texts keep theirs.
QStringList listEntries(const QMetaObject *meta, const char *propertyName, const QString &text)
{
    QStringList lines = splitLines(text);
    if (!namedInClassInfo(meta, "nameLists", propertyName))
        return lines;
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    for (QString &line : lines) {
        int start = 0;
        while (start < line.size() && isBlank(line.at(start)))
            ++start;
        int end = line.size();
        while (end > start && isBlank(line.at(end - 1)))
            --end;
        line = line.mid(start, end - start);
    }
    return lines;
}

bool isUserType(int type, const QString &name)
{
    return type != 0 && type == userPropertyTypeId(name);
}

// Character data of an element. A parser turns "\r" into "\n" (line-end handling), so a
// carriage return goes as a character reference and comes back as it was.
void writeTextContent(QXmlStreamWriter &writer, const QString &text)
{
    int start = 0;
    for (int cr = text.indexOf(QLatin1Char('\r')); cr >= 0; cr = text.indexOf(QLatin1Char('\r'), start)) {
        writer.writeCharacters(text.mid(start, cr - start));
        writer.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    writer.writeCharacters(text.mid(start));
}

void writeText(QXmlStreamWriter &writer, const char *element, const QString &text)
{
    if (!text.contains(QLatin1Char('\r'))) {
        writer.writeTextElement(QLatin1String(element), text);
        return;
    }
    writer.writeStartElement(QLatin1String(element));
    writeTextContent(writer, text);
    writer.writeEndElement();
}

ComponentXml::ReadResult setValue(Component *component, const QMetaProperty &property,
                                  const QVariant &value)
{
    // A property without a setter is stored by its class's choice; there is nothing to set.
    if (!property.isWritable())
        return ComponentXml::ValueKept;
    return property.write(component, value) ? ComponentXml::ValueSet : ComponentXml::ValueRefused;
}

// The int fields of a compound value: a size, a point, a font's sizes, the entries of a
// list. Qt reads a field past int as another number, or as 0, without a word. Such a field
// takes the default that a new value of its kind has, alone: the other fields and every
// other entry of the list are kept, as the file has them. The first such field is quoted,
// named with its entry; any more are counted.
class IntFields
{
public:
    // The field's number; none when it is past int, which is then noted for the warning.
    // `entry`, from 1, is the entry of a list the field belongs to; 0 for a value alone.
    // `outcome` says what the field past int leaves, for the warning.
    std::optional<int> take(QXmlStreamReader &reader, int entry = 0,
                            const QString &outcome = QStringLiteral("takes its default"))
    {
        const QString field = reader.name().toString();
        const QString text = elementText(reader);
        bool converts = false;
        const int value = text.toInt(&converts);
        if (converts)
            return value;
        // A whole number that does not convert is past int, within 64 bits or beyond them.
        // Any other text reads as 0, as it always has.
        static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
        if (!wholeNumber.match(text).hasMatch())
            return value;
        if (!m_text.isNull()) {
            ++m_more;
        } else {
            m_text = text;
            m_field = entry > 0 ? QStringLiteral("%1 of entry %2").arg(field).arg(entry) : field;
            m_outcome = outcome;
        }
        return std::nullopt;
    }

    // The field's number, or `defaultValue` for one past int.
    int read(QXmlStreamReader &reader, int defaultValue, int entry = 0)
    {
        return take(reader, entry).value_or(defaultValue);
    }

    bool pastRange() const { return !m_text.isNull(); }

    // Sets the value read; a value with a field that took its default is told as a part
    // refused.
    ComponentXml::ReadResult set(Component *component, const QMetaProperty &property, const QVariant &value,
                                 QString *refusedText, QString *refusedWhy) const
    {
        const ComponentXml::ReadResult result = setValue(component, property, value);
        if (result != ComponentXml::ValueSet || !pastRange())
            return result;
        if (refusedText)
            *refusedText = m_text;
        if (refusedWhy)
            *refusedWhy = why();
        return ComponentXml::PartRefused;
    }

    // For a value whose every field is past int: nothing is set, and the value is told as
    // refused for them, the first field named.
    ComponentXml::ReadResult keep(QString *refusedText, QString *refusedWhy) const
    {
        if (refusedText)
            *refusedText = m_text;
        if (refusedWhy)
            *refusedWhy = QStringLiteral("is a number outside the range of int: %1").arg(m_field) + more();
        return ComponentXml::ValueRefused;
    }

    QString why() const
    {
        return QStringLiteral("a number outside the range of int: %1 %2").arg(m_field, m_outcome) + more();
    }

private:
    QString more() const
    {
        return m_more > 0 ? QStringLiteral(" (fields past int in all: %1)").arg(m_more + 1) : QString();
    }

    QString m_text;
    QString m_field;
    QString m_outcome;
    int m_more = 0;
};

// The int field of a size or a point that an element of the stored value names.
template <typename Pair>
struct PairField
{
    const char *element;
    int &(Pair::*field)();
};

// A size or a point: a field the file leaves out keeps the kind's default, as it always
// has. A field past int takes what the object shows in it without the property, the
// other field standing: that is what it holds before the property is read, for a reader
// places an object, its widget parented and shown (fitted to its size hint), before it
// reads its properties. The kind's own default (a size of -1) would hide a visual or move
// it, and a new object's (a window's 640 x 480) would stretch it over the scheme. With
// both fields past int the property is left as if the file did not hold it: set, even to
// what it holds, it would keep a widget not yet shown from fitting itself when it shows.
// (An object read before it is placed, the outermost of a paste, holds its unplaced
// value; with one field past int that value stands, and its widget does not fit itself.)
template <typename Pair>
ComponentXml::ReadResult readPair(QXmlStreamReader &reader, Component *component, const QMetaProperty &property,
                                  const PairField<Pair> (&fieldsOf)[2], QString *refusedText, QString *refusedWhy)
{
    Pair pair;
    bool past[2] = {false, false};
    IntFields fields;
    while (reader.readNextStartElement()) {
        const int at = ComponentXml::isElement(reader, fieldsOf[0].element) ? 0
                       : ComponentXml::isElement(reader, fieldsOf[1].element) ? 1
                                                                              : -1;
        if (at < 0) {
            reader.skipCurrentElement();
            continue;
        }
        const std::optional<int> value = fields.take(reader);
        past[at] = !value;
        if (value)
            (pair.*fieldsOf[at].field)() = *value;
    }
    if (reader.hasError())
        return ComponentXml::ValueKept;
    if (past[0] && past[1])
        return fields.keep(refusedText, refusedWhy);
    if (past[0] || past[1]) {
        Pair held = property.read(component).template value<Pair>();
        const int at = past[0] ? 0 : 1;
        (pair.*fieldsOf[at].field)() = (held.*fieldsOf[at].field)();
    }
    return fields.set(component, property, QVariant::fromValue(pair), refusedText, refusedWhy);
}

ComponentXml::ReadResult readEnum(QXmlStreamReader &reader, Component *component,
                                  const QMetaProperty &property)
{
    const QString text = elementText(reader);
    if (reader.hasError())
        return ComponentXml::ValueKept;
    ComponentXml::ReadResult result = setValue(component, property, enumPropertyFromText(property, text));
    const QMetaEnum enumerator = property.enumerator();
    if (result == ComponentXml::ValueSet && !text.isEmpty() && !enumerator.isFlag()) {
        bool known = false;
        enumerator.keyToValue(text.toLatin1().constData(), &known);
        if (!known)
            result = ComponentXml::KeyNotFound;
    }
    return result;
}

ComponentXml::ReadResult readSize(QXmlStreamReader &reader, Component *component,
                                  const QMetaProperty &property, QString *refusedText, QString *refusedWhy)
{
    static const PairField<QSize> fields[2] = {{"width", &QSize::rwidth}, {"height", &QSize::rheight}};
    return readPair(reader, component, property, fields, refusedText, refusedWhy);
}

ComponentXml::ReadResult readPoint(QXmlStreamReader &reader, Component *component,
                                   const QMetaProperty &property, QString *refusedText, QString *refusedWhy)
{
    static const PairField<QPoint> fields[2] = {{"x", &QPoint::rx}, {"y", &QPoint::ry}};
    return readPair(reader, component, property, fields, refusedText, refusedWhy);
}

ComponentXml::ReadResult readFont(QXmlStreamReader &reader, Component *component,
                                  const QMetaProperty &property, QString *refusedText, QString *refusedWhy)
{
    QFont font;
    QString refusedFamily;
    IntFields fields;
    while (reader.readNextStartElement()) {
        if (ComponentXml::isElement(reader, "family")) {
            const QString family = elementText(reader);
            if (family.size() > filetext::maxFontFamily)
                refusedFamily = family;
            else
                font.setFamily(family);
        } else if (ComponentXml::isElement(reader, "size")) {
            // -1 stands for a font sized in pixels: it keeps the default point size (Qt
            // would only warn about it), as a size past int does.
            const int size = fields.read(reader, -1);
            if (size > 0)
                font.setPointSize(size);
        } else if (ComponentXml::isElement(reader, "pixelSize")) {
            const int size = fields.read(reader, -1);
            if (size > 0)
                font.setPixelSize(size);
        } else if (ComponentXml::isElement(reader, "bold")) {
            reader.skipCurrentElement();
            font.setWeight(QFont::Bold);
        } else if (ComponentXml::isElement(reader, "italic")) {
            reader.skipCurrentElement();
            font.setStyle(QFont::StyleItalic);
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return ComponentXml::ValueKept;
    // A family past the bound is left out alone: the size, weight and style stand, and the
    // font takes the station's family, as one that names none.
    const ComponentXml::ReadResult result = fields.set(component, property, font, refusedText, refusedWhy);
    if ((result != ComponentXml::ValueSet && result != ComponentXml::PartRefused) || refusedFamily.isNull())
        return result;
    if (refusedText)
        *refusedText = refusedFamily;
    if (refusedWhy) {
        const QString family = QStringLiteral("a font family is at most %1 characters long").arg(filetext::maxFontFamily);
        *refusedWhy = fields.pastRange() ? family + QStringLiteral("; ") + fields.why() : family;
    }
    return ComponentXml::PartRefused;
}

WemParameter readParameter(QXmlStreamReader &reader, IntFields &fields, int entry)
{
    const WemParameter made;
    WemParameter parameter;
    while (reader.readNextStartElement()) {
        if (ComponentXml::isElement(reader, "name"))
            parameter.name = presentText(reader);
        else if (ComponentXml::isElement(reader, "tagName"))
            parameter.tagName = presentText(reader);
        else if (ComponentXml::isElement(reader, "transform"))
            parameter.transform = splitLines(elementText(reader));
        else if (ComponentXml::isElement(reader, "values"))
            parameter.values = splitLines(elementText(reader));
        else if (ComponentXml::isElement(reader, "decimals"))
            parameter.decimals = fields.read(reader, made.decimals, entry);
        else
            reader.skipCurrentElement();
    }
    return parameter;
}

WemMessageDescription readMessageDescription(QXmlStreamReader &reader, IntFields &fields, int entry)
{
    const WemMessageDescription made;
    WemMessageDescription description;
    bool ruleFits = true;
    bool valueFits = true;
    while (reader.readNextStartElement()) {
        if (ComponentXml::isElement(reader, "text")) {
            description.text = presentText(reader);
        } else if (ComponentXml::isElement(reader, "tagName")) {
            description.tagName = presentText(reader);
        } else if (ComponentXml::isElement(reader, "rule")) {
            const std::optional<int> rule = fields.take(reader, entry, QStringLiteral("takes a rule that never holds"));
            description.rule = rule.value_or(made.rule);
            ruleFits = rule.has_value();
        } else if (ComponentXml::isElement(reader, "value")) {
            const std::optional<int> value =
                fields.take(reader, entry, QStringLiteral("takes its default and the rule one that never holds"));
            description.value = value.value_or(made.value);
            valueFits = value.has_value();
        } else {
            reader.skipCurrentElement();
        }
    }
    // Another rule than the file's, or a number or mask that is not the file's, would hold
    // where the engineer did not mean it to: "нет связи" while the link is good, "почти
    // полон" at every level. The description is kept, to be mended, and never holds.
    if (!ruleFits || !valueFits)
        description.rule = WemMessageDescription::ruleNever;
    return description;
}

void writeParameter(QXmlStreamWriter &writer, const WemParameter &parameter)
{
    writer.writeStartElement(QStringLiteral("parameter"));
    if (!parameter.name.isNull())
        writeText(writer, "name", parameter.name);
    if (!parameter.tagName.isNull())
        writeText(writer, "tagName", parameter.tagName);
    const QString transform = parameter.transform.join(lineFeed);
    if (!transform.isEmpty())
        writeText(writer, "transform", transform);
    const QString values = parameter.values.join(lineFeed);
    if (!values.isEmpty())
        writeText(writer, "values", values);
    if (parameter.decimals != 0)
        writeText(writer, "decimals", QString::number(parameter.decimals));
    writer.writeEndElement();
}

void writeMessageDescription(QXmlStreamWriter &writer, const WemMessageDescription &description)
{
    writer.writeStartElement(QStringLiteral("messageDescription"));
    if (!description.text.isNull())
        writeText(writer, "text", description.text);
    if (!description.tagName.isNull())
        writeText(writer, "tagName", description.tagName);
    writeText(writer, "rule", QString::number(description.rule));
    writeText(writer, "value", QString::number(description.value));
    writer.writeEndElement();
}

// The fewest significant digits that read back as the same number: the variant's own
// text of a float is that of the double it widens to (0.1f gives 0.10000000149011612).
template <typename Number>
QString shortestText(Number value)
{
    const int most = std::numeric_limits<Number>::max_digits10;
    for (int digits = 1; digits < most; ++digits) {
        const QString text = QString::number(value, 'g', digits);
        bool ok = false;
        const Number back = std::is_same<Number, float>::value ? Number(text.toFloat(&ok)) : Number(text.toDouble(&ok));
        if (ok && back == value)
            return text;
    }
    return QString::number(value, 'g', most);
}

// The content of one property element; false when the value has no XML form.
bool writeValue(QXmlStreamWriter &writer, Component *component, const QMetaProperty &property,
                const QVariant &value, ComponentXml::LinkForm links)
{
    // Before the type switch: an enumeration's value carries a user type of its own.
    if (property.isEnumType()) {
        writer.writeCharacters(enumPropertyToText(component, property.propertyIndex()));
        return true;
    }
    switch (value.userType()) {
    case QMetaType::Float:
        writeTextContent(writer, shortestText(value.toFloat()));
        return true;
    case QMetaType::Double:
        writeTextContent(writer, shortestText(value.toDouble()));
        return true;
    case QMetaType::QChar: {
        // The null character is no XML text; empty content reads back as it.
        const QChar character = value.toChar();
        writeTextContent(writer, character.isNull() ? QStringLiteral("") : QString(character));
        return true;
    }
    case QMetaType::QStringList:
        writeTextContent(writer, value.toStringList().join(lineFeed));
        return true;
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        writeText(writer, "width", QString::number(size.width()));
        writeText(writer, "height", QString::number(size.height()));
        return true;
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        writeText(writer, "x", QString::number(point.x()));
        writeText(writer, "y", QString::number(point.y()));
        return true;
    }
    case QMetaType::QFont: {
        const QFont font = value.value<QFont>();
        // A family the font does not set is the default of the station that draws it:
        // written out, the saving station's default would become the font's own.
        if (font.resolve() & QFont::FamilyResolved)
            writeText(writer, "family", font.family());
        writeText(writer, "size", QString::number(font.pointSize()));
        // Readers that know only the point size skip this element and keep their default.
        if (font.pointSize() <= 0 && font.pixelSize() > 0)
            writeText(writer, "pixelSize", QString::number(font.pixelSize()));
        if (font.weight() > QFont::Normal)
            writer.writeEmptyElement(QStringLiteral("bold"));
        if (font.style() != QFont::StyleNormal)
            writer.writeEmptyElement(QStringLiteral("italic"));
        return true;
    }
    default:
        break;
    }
    if (value.userType() >= QMetaType::User)
        return ComponentXml::writeUserValue(writer, value, component, links);
    // A value with no text form would be written empty and silently lost on reading.
    if (value.isValid() && !value.canConvert<QString>())
        return false;
    writeTextContent(writer, value.toString());
    return true;
}

// The path of a single link: the element's text, or the text of one `link` element, the
// form a list of links has (the text between elements is then layout). Whatever else the
// element holds is no path: taken as text it would name the owner itself. False for that,
// with the content in `refused`, and when the stream broke.
bool readLinkPath(QXmlStreamReader &reader, QString *path, QString *refused)
{
    QString text;
    QStringList elements;
    QString entry;
    bool onlyLinks = true;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement())
            break;
        if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            onlyLinks = onlyLinks && name == QLatin1String("link");
            entry = elementText(reader);
            elements << QStringLiteral("<%1>%2</%1>").arg(name, entry);
        }
    }
    if (reader.hasError())
        return false;
    if (elements.isEmpty()) {
        *path = text;
        return true;
    }
    if (elements.size() == 1 && onlyLinks && text.trimmed().isEmpty()) {
        *path = entry;
        return true;
    }
    if (refused)
        *refused = text.trimmed() + elements.join(QString());
    return false;
}

ComponentXml::ReadResult readUserTyped(QXmlStreamReader &reader, Component *owner,
                                       const QMetaProperty &property, PendingRecords &pending,
                                       QString *refusedText, QString *refusedWhy)
{
    const int type = property.userType();
    if (isUserType(type, QStringLiteral("WemLink"))) {
        QString path;
        if (!readLinkPath(reader, &path, refusedText))
            return reader.hasError() ? ComponentXml::ValueKept : ComponentXml::ValueRefused;
        if (!path.isEmpty())
            pending.links.append({owner, QString::fromLatin1(property.name()), path});
        return ComponentXml::ValueKept;
    }
    if (isUserType(type, QStringLiteral("WemLinkList"))) {
        while (reader.readNextStartElement()) {
            const QString path = elementText(reader);
            if (reader.hasError())
                break;
            pending.linkListEntries.append({owner, QString::fromLatin1(property.name()), path});
        }
        return ComponentXml::ValueKept;
    }
    if (isUserType(type, QStringLiteral("WemParameterList"))) {
        WemParameterList parameters;
        IntFields fields;
        while (reader.readNextStartElement()) {
            if (ComponentXml::isElement(reader, "parameter"))
                parameters.append(readParameter(reader, fields, parameters.size() + 1));
            else
                reader.skipCurrentElement();
        }
        if (reader.hasError())
            return ComponentXml::ValueKept;
        return fields.set(owner, property, QVariant::fromValue(parameters), refusedText, refusedWhy);
    }
    if (isUserType(type, QStringLiteral("WemMessageDescriptionList"))) {
        WemMessageDescriptionList descriptions;
        IntFields fields;
        while (reader.readNextStartElement()) {
            if (ComponentXml::isElement(reader, "messageDescription"))
                descriptions.append(readMessageDescription(reader, fields, descriptions.size() + 1));
            else
                reader.skipCurrentElement();
        }
        if (reader.hasError())
            return ComponentXml::ValueKept;
        return fields.set(owner, property, QVariant::fromValue(descriptions), refusedText, refusedWhy);
    }
    if (isUserType(type, QStringLiteral("WemPositionSet"))) {
        WemPositionSet positions;
        IntFields fields;
        const QPoint made;
        // A y without an x of its own repeats the previous x.
        int x = made.x();
        while (reader.readNextStartElement()) {
            const int entry = positions.size() + 1;
            if (ComponentXml::isElement(reader, "x"))
                x = fields.read(reader, made.x(), entry);
            else if (ComponentXml::isElement(reader, "y"))
                positions.append(QPoint(x, fields.read(reader, made.y(), entry)));
            else
                reader.skipCurrentElement();
        }
        if (reader.hasError())
            return ComponentXml::ValueKept;
        return fields.set(owner, property, QVariant::fromValue(positions), refusedText, refusedWhy);
    }
    return ComponentXml::NoXmlForm;
}

} // namespace

void PendingRecords::clear()
{
    actions.clear();
    links.clear();
    linkListEntries.clear();
}

bool ComponentXml::writeObject(QXmlStreamWriter &writer, Component *component, int depth,
                               const WriteOptions &options, QString *error)
{
    if (depth >= maxObjectNesting) {
        if (error)
            *error = QStringLiteral("%1: objects nested deeper than %2 levels; the file would not open again")
                         .arg(filetext::cut(component->fullName()))
                         .arg(maxObjectNesting);
        return false;
    }
    writer.writeStartElement(QStringLiteral("object"));
    writer.writeAttribute(QStringLiteral("class"), QString::fromLatin1(component->metaObject()->className()));
    writer.writeAttribute(QStringLiteral("name"), component->objectName());
    if (options.fullNameAttribute)
        writer.writeAttribute(QStringLiteral("fullName"), component->fullName());
    if (options.depthLimit < 0 || depth <= options.depthLimit) {
        if (!writeProperties(writer, component, options.links, error, options.withheldPasswords))
            return false;
        writeActions(writer, component, options.links);
        for (int i = 0;; ++i) {
            Component *child = component->child(i);
            if (!child)
                break;
            if (!writeObject(writer, child, depth + 1, options, error))
                return false;
        }
    }
    writer.writeEndElement();
    return true;
}

QString ComponentXml::nestingRefusal(Component *parent, Component *subtree)
{
    if (!parent || !subtree)
        return QString();
    int parentDepth = 0;
    for (QObject *up = parent; qobject_cast<Component *>(up); up = up->parent())
        ++parentDepth;
    // Walked without recursion, and no further than the bound: the subtree may be deep.
    QVector<QPair<Component *, int>> pending{{subtree, parentDepth + 1}};
    while (!pending.isEmpty()) {
        const QPair<Component *, int> next = pending.takeLast();
        if (next.second > maxObjectNesting)
            return QStringLiteral("Невозможно разместить %1 в %2: объекты были бы вложены глубже %3 уровней, "
                                  "и сохранённый проект не открылся бы.")
                .arg(filetext::cut(subtree->objectName()), filetext::cut(parent->fullName()))
                .arg(maxObjectNesting);
        for (int i = 0; i < next.first->childCount(); ++i)
            if (Component *child = next.first->child(i))
                pending.append({child, next.second + 1});
    }
    return QString();
}

bool ComponentXml::isPasswordName(const QString &propertyName)
{
    return propertyName.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

bool ComponentXml::holdsPasswordHash(const QMetaObject *meta, const char *propertyName)
{
    return namedInClassInfo(meta, "passwordHashes", propertyName);
}

bool ComponentXml::writeProperties(QXmlStreamWriter &writer, Component *component, LinkForm links,
                                   QString *error, QStringList *withheldPasswords)
{
    const QMetaObject *meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored(component) || qstrcmp(property.name(), "objectName") == 0)
            continue;
        QVariant value = property.read(component);
        // A font value no one set (a member left at its default, a widget's that comes from
        // the application alone) is left to come from there again: written out, it would stay
        // fixed when that changes. Visuals whose widget inherits a page's font say so by
        // their property's STORED.
        if (value.userType() == QMetaType::QFont && value.value<QFont>().resolve() == 0)
            continue;
        writer.writeStartElement(QStringLiteral("property"));
        writer.writeAttribute(QStringLiteral("propname"), QString::fromLatin1(property.name()));
        // Only clear text is withheld: a salted hash, where the class keeps one, goes along,
        // or the copy would fall back to a weaker default password.
        if (withheldPasswords && value.userType() == QMetaType::QString && !value.toString().isEmpty()
            && isPasswordName(QString::fromLatin1(property.name()))
            && !(holdsPasswordHash(meta, property.name()) && PasswordHash::isHashed(value.toString()))) {
            if (!withheldPasswords->contains(component->fullName()))
                withheldPasswords->append(component->fullName());
            // The paste can then tell which of its components lost a password.
            writer.writeAttribute(QStringLiteral("withheld"), QStringLiteral("true"));
            value = QString();
        }
        if (!writeValue(writer, component, property, value, links)) {
            if (error)
                *error = QStringLiteral("Неизвестный тип свойства: %1. Класс: %2. Компонент: %3.")
                             .arg(QString::fromLatin1(value.typeName()),
                                  QString::fromLatin1(meta->className()), filetext::cut(component->objectName()));
            return false;
        }
        writer.writeEndElement();
        // The writer refuses characters that XML 1.0 cannot carry (control characters);
        // the file would not load again.
        if (writer.hasError()) {
            if (error)
                *error = QStringLiteral("property %1 of %2 was not written: its text holds characters "
                                        "XML cannot carry, or the output failed")
                             .arg(QString::fromLatin1(property.name()), filetext::cut(component->fullName()));
            return false;
        }
    }
    return true;
}

bool ComponentXml::writeUserValue(QXmlStreamWriter &writer, const QVariant &value, Component *owner,
                                  LinkForm links)
{
    const int type = value.userType();
    if (isUserType(type, QStringLiteral("WemLink"))) {
        writeTextContent(writer, linkText(owner, value.value<WemLink>().object(), links));
        return true;
    }
    if (isUserType(type, QStringLiteral("WemLinkList"))) {
        for (const WemLink &link : value.value<WemLinkList>())
            writeText(writer, "link", linkText(owner, link.object(), RelativeLinks));
        return true;
    }
    if (isUserType(type, QStringLiteral("WemParameterList"))) {
        for (const WemParameter &parameter : value.value<WemParameterList>())
            writeParameter(writer, parameter);
        return true;
    }
    if (isUserType(type, QStringLiteral("WemMessageDescriptionList"))) {
        for (const WemMessageDescription &description : value.value<WemMessageDescriptionList>())
            writeMessageDescription(writer, description);
        return true;
    }
    if (isUserType(type, QStringLiteral("WemPositionSet"))) {
        const WemPositionSet positions = value.value<WemPositionSet>();
        for (const QPoint &point : positions) {
            writeText(writer, "x", QString::number(point.x()));
            writeText(writer, "y", QString::number(point.y()));
        }
        return true;
    }
    return false;
}

void ComponentXml::writeActions(QXmlStreamWriter &writer, Component *component, LinkForm links)
{
    for (int i = 0; i < component->actionCount(); ++i) {
        WemAction *action = component->action(i);
        if (!action)
            continue;
        writer.writeStartElement(QStringLiteral("action"));
        writeText(writer, "signal", action->signal());
        writeText(writer, "slot", action->slot());
        auto *receiver = qobject_cast<Component *>(action->receiver());
        // A link to its owner is written empty and read as none; an action on itself is
        // kept, as the path of no steps, which reads back as the owner.
        const QString target = receiver && receiver == component && links == RelativeLinks
                                   ? QStringLiteral("/")
                                   : linkText(component, receiver, links);
        writeText(writer, "target", target);
        writer.writeEndElement();
    }
}

QString ComponentXml::linkText(const Component *owner, const QObject *target, LinkForm links)
{
    if (!target)
        return QStringLiteral("");
    if (links == FullNameLinks)
        return Component::fullName(target);
    return relativePath(owner, target);
}

ComponentXml::ReadResult ComponentXml::readProperty(QXmlStreamReader &reader, Component *component,
                                                    const QMetaProperty &property,
                                                    PendingRecords &pending, QString *refusedText,
                                                    QString *refusedWhy)
{
    if (property.isEnumType())
        return readEnum(reader, component, property);

    const int type = property.userType();
    switch (type) {
    case QMetaType::QSize:
        return readSize(reader, component, property, refusedText, refusedWhy);
    case QMetaType::QPoint:
        return readPoint(reader, component, property, refusedText, refusedWhy);
    case QMetaType::QFont:
        return readFont(reader, component, property, refusedText, refusedWhy);
    case QMetaType::QChar: {
        const QString text = elementText(reader);
        if (reader.hasError())
            return ValueKept;
        // A character outside the basic plane is two halves: one half alone is no
        // character, and no file can hold it again.
        if (!text.isEmpty() && text.at(0).isSurrogate()) {
            if (refusedText)
                *refusedText = text;
            return ValueRefused;
        }
        return setValue(component, property, text.isEmpty() ? QChar() : text.at(0));
    }
    case QMetaType::QStringList: {
        const QString text = elementText(reader);
        if (reader.hasError() || text.isEmpty())
            return ValueKept;
        const QStringList entries = listEntries(component->metaObject(), property.name(), text);
        // A name list of blanks alone is as empty: set as one empty entry, it would be
        // written empty and read back as the property's own value.
        if (entries.size() == 1 && entries.first().isEmpty())
            return ValueKept;
        return setValue(component, property, entries);
    }
    default:
        break;
    }
    if (type >= QMetaType::User || type == QMetaType::UnknownType)
        return readUserTyped(reader, component, property, pending, refusedText, refusedWhy);

    const QString text = elementText(reader);
    if (reader.hasError())
        return ValueKept;
    // Qt would cut the number to the type's width: another value than the file's.
    if (filetext::outOfIntegerRange(text, type)) {
        if (refusedText)
            *refusedText = text;
        if (refusedWhy)
            *refusedWhy = QStringLiteral("is a number outside the range of %1").arg(QLatin1String(property.typeName()));
        return ValueRefused;
    }
    const ReadResult result = setValue(component, property, text);
    if (result == ValueRefused && refusedText)
        *refusedText = text;
    return result;
}

bool ComponentXml::readUserValue(QXmlStreamReader &reader, Component *owner,
                                 const QMetaProperty &property, PendingRecords &pending)
{
    return readUserTyped(reader, owner, property, pending, nullptr, nullptr) != NoXmlForm;
}

void ComponentXml::readAction(QXmlStreamReader &reader, Component *owner, PendingRecords &pending)
{
    PendingAction action;
    action.owner = owner;
    while (reader.readNextStartElement()) {
        if (ComponentXml::isElement(reader, "signal"))
            action.signal = elementText(reader);
        else if (ComponentXml::isElement(reader, "slot"))
            action.slot = elementText(reader);
        else if (ComponentXml::isElement(reader, "target"))
            action.target = elementText(reader);
        else
            reader.skipCurrentElement();
    }
    if (!reader.hasError())
        pending.actions.append(action);
}

void ComponentXml::appendLinkListEntries(const QList<PendingLink> &entries, const EntryTarget &target)
{
    struct Appended
    {
        QPointer<Component> owner;
        QByteArray propertyName;
        WemLinkList links;
    };
    QVector<Appended> lists;
    QHash<QPair<const Component *, QString>, int> listOf;
    for (const PendingLink &entry : entries) {
        if (!entry.owner)
            continue;
        Component *found = nullptr;
        if (!target(entry, &found))
            continue;
        const auto key = qMakePair(static_cast<const Component *>(entry.owner.data()), entry.propertyName);
        auto it = listOf.find(key);
        if (it == listOf.end()) {
            it = listOf.insert(key, lists.size());
            lists.append({entry.owner, entry.propertyName.toLatin1(), {}});
        }
        lists[*it].links.append(WemLink(found));
    }
    for (const Appended &appended : qAsConst(lists)) {
        // A setter called before may have taken the owner away.
        if (!appended.owner)
            continue;
        WemLinkList list = appended.owner->property(appended.propertyName.constData()).value<WemLinkList>();
        list.append(appended.links);
        appended.owner->setProperty(appended.propertyName.constData(), QVariant::fromValue(list));
    }
}

ComponentXml::WalkResult ComponentXml::walkObjectContent(QXmlStreamReader &reader, Component *component, int depth,
                                                         PendingRecords &pending,
                                                         const std::function<bool(ContentElement)> &visit)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement())
            break;
        if (!reader.isStartElement())
            continue;
        if (isElement(reader, "object")) {
            if (depth >= maxObjectNesting)
                return WalkTooDeep;
            if (!visit(ObjectContent))
                return WalkStopped;
        } else if (isElement(reader, "property")) {
            if (!visit(PropertyContent))
                return WalkStopped;
        } else if (isElement(reader, "action")) {
            readAction(reader, component, pending);
        } else {
            reader.skipCurrentElement();
        }
        if (reader.hasError())
            return WalkStopped;
    }
    return reader.hasError() ? WalkStopped : WalkEnded;
}

QVector<QVariant> ComponentXml::storedValues(QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    QVector<QVariant> values(meta->propertyCount());
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isStored(object) && property.isWritable())
            values[i] = property.read(object);
    }
    return values;
}

void ComponentXml::restoreStoredValues(QObject *object, const QVector<QVariant> &values)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount() && i < values.size(); ++i) {
        if (values.at(i).isValid())
            meta->property(i).write(object, values.at(i));
    }
}

bool ComponentXml::isElement(const QXmlStreamReader &reader, const char *name)
{
    return reader.name() == QLatin1String(name);
}
