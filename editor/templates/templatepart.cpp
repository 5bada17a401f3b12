#include "templatepart.h"

#include "core/classregistry.h"
#include "core/component.h"
#include "core/componentxml.h"
#include "core/cp1251.h"
#include "core/filetext.h"
#include "core/steplogger.h"
#include "core/wemaction.h"
#include "core/wemlink.h"
#include "editor/templates/templateaction.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templateproperty.h"
#include "propedit/enumpropertytext.h"
#include "propedit/propedtpassword.h"

#include <QFont>
#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QVector>

TemplatePart::TemplatePart(QObject *parent)
    : QObject(parent)
{
    if (auto *parentPart = qobject_cast<TemplatePart *>(parent)) {
        connect(this, &TemplatePart::loggerUp, parentPart, &TemplatePart::loggerUp);
        connect(this, &TemplatePart::loggerDown, parentPart, &TemplatePart::loggerDown);
        connect(this, &TemplatePart::loggerMessage, parentPart, &TemplatePart::loggerMessage);
    }
}

TemplatePart::~TemplatePart()
{
    qDeleteAll(m_parameters);
    qDeleteAll(m_properties);
    qDeleteAll(m_actions);
}

void TemplatePart::addParameter(TemplateParametr *parameter)
{
    if (parameter)
        m_parameters.append(parameter);
}

void TemplatePart::addProperty(TemplateProperty *property)
{
    if (property)
        m_properties.append(property);
}

void TemplatePart::addAction(TemplateAction *action)
{
    if (action)
        m_actions.append(action);
}

Component *TemplatePart::component() const
{
    return m_component.data();
}

void TemplatePart::setComponent(Component *component)
{
    m_component = component;
}

void TemplatePart::connectLogger(StepLogger *logger)
{
    if (!logger)
        return;
    connect(this, &TemplatePart::loggerUp, logger, &StepLogger::up);
    connect(this, &TemplatePart::loggerDown, logger, &StepLogger::down);
    connect(this, &TemplatePart::loggerMessage, logger, &StepLogger::toLog);
}

QString TemplatePart::displayTitle() const
{
    return m_title.isEmpty() ? objectName() : m_title;
}

int TemplatePart::childPartCount() const
{
    return children().size();
}

TemplatePart *TemplatePart::childPart(int index) const
{
    const QObjectList &list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return qobject_cast<TemplatePart *>(list.at(index));
}

TemplatePart *TemplatePart::childPartByName(const QString &name) const
{
    for (QObject *child : children()) {
        if (child->objectName() == name)
            return qobject_cast<TemplatePart *>(child);
    }
    return nullptr;
}

void TemplatePart::setCommand(const QString &name, const QString &text)
{
    if (name == QLatin1String("enable"))
        m_enable = text;
}

QString TemplatePart::parentPath() const
{
    for (const TemplateParametr *parameter : m_parameters) {
        if (parameter->objectName() == QLatin1String("parent"))
            return parameter->value();
    }
    return QString();
}

namespace {

const QString kVariableOpen = QStringLiteral("[[[");
const QString kVariableClose = QStringLiteral("]]]");

// The name of the first reference in the text; empty when there is none or it is "[[[]]]".
QString firstVariableName(const QString &text)
{
    const int open = text.indexOf(kVariableOpen);
    if (open < 0)
        return QString();
    const int close = text.indexOf(kVariableClose, open + kVariableOpen.size());
    if (close < 0)
        return QString();
    return text.mid(open + kVariableOpen.size(), close - open - kVariableOpen.size());
}

// Every name referenced in the text, in order (repeats included).
QStringList referencedVariableNames(const QString &text)
{
    QStringList names;
    int position = 0;
    for (;;) {
        const int open = text.indexOf(kVariableOpen, position);
        if (open < 0)
            break;
        const int close = text.indexOf(kVariableClose, open + kVariableOpen.size());
        if (close < 0)
            break;
        names.append(text.mid(open + kVariableOpen.size(), close - open - kVariableOpen.size()));
        position = close + kVariableClose.size();
    }
    return names;
}

QString variableReference(const QString &name)
{
    return kVariableOpen + name + kVariableClose;
}

// One pass from left to right, each reference replaced where it stands. That equals
// replacing name after name (every occurrence of the first name, then the first name of
// the result) as long as no name is empty and neither a name nor a value holds "[" (a
// value could bring a reference of its own, or complete one with the text after it; a
// name could hide another reference inside it); the caller falls back to the
// step-by-step replacement otherwise.
// A text that would grow past TemplatePart::maxSubstitutedLength ends the pass too, with
// tooLong naming the variable that made it so.
template<typename ValueOf>
bool substituteInOnePass(const QString &text, ValueOf &valueOf, QString &result, QString &tooLong)
{
    result.clear();
    result.reserve(text.size() + 16);
    const int openSize = kVariableOpen.size();
    const int closeSize = kVariableClose.size();
    int position = 0;
    for (;;) {
        const int open = text.indexOf(kVariableOpen, position);
        const int close = open < 0 ? -1 : text.indexOf(kVariableClose, open + openSize);
        if (close < 0) {
            result.append(QStringView(text).mid(position));
            return true;
        }
        const QStringView name = QStringView(text).mid(open + openSize, close - open - openSize);
        if (name.isEmpty() || name.contains(QLatin1Char('[')))
            return false;
        const QString value = valueOf(name);
        if (value.contains(QLatin1Char('[')))
            return false;
        if (qint64(result.size()) + (open - position) + value.size() > TemplatePart::maxSubstitutedLength) {
            tooLong = name.toString();
            return true;
        }
        result.append(QStringView(text).mid(position, open - position));
        result.append(value);
        position = close + closeSize;
    }
}

// A plain enumeration's value from its key or from its number, the two forms the check
// accepts (the number as the property reads back, "1", not "01" or " 1"); false for any
// other text and for a number that no key stands for.
bool plainEnumValue(const QMetaProperty &property, const QString &text, int &value)
{
    const QMetaEnum enumerator = property.enumerator();
    bool ok = false;
    const int byKey = enumerator.keyToValue(toCp1251(text).constData(), &ok);
    if (ok) {
        value = byKey;
        return true;
    }
    const int number = text.toInt(&ok);
    if (!ok || QString::number(number) != text || !enumerator.valueToKey(number))
        return false;
    value = number;
    return true;
}

bool isPlainEnum(const QMetaProperty &property)
{
    return property.isEnumType() && !property.enumerator().isFlag();
}

QString fontFamilyOf(const QString &text)
{
    return text.section(QLatin1Char(','), 0, 0);
}

// The values of the parameters a part sees, by name, as variableValue finds them (the
// nearest part first, the first of one name in a part): looked up one by one for a text
// of a few references, from a table made once for one of more, so that a text of
// thousands of references does not walk the parameters for each.
class VariableValues
{
public:
    explicit VariableValues(const TemplatePart *part)
        : m_part(part)
    {
    }

    QString operator()(QStringView name)
    {
        if (!m_table && ++m_lookups > maxLookupsOneByOne)
            makeTable();
        if (!m_table)
            return m_part->variableValue(name);
        return m_values.value(name.toString());
    }

private:
    static constexpr int maxLookupsOneByOne = 8;

    void makeTable()
    {
        for (const QObject *up = m_part; up; up = up->parent()) {
            const auto *part = qobject_cast<const TemplatePart *>(up);
            if (!part)
                break;
            for (const TemplateParametr *parameter : part->parameters()) {
                if (!m_values.contains(parameter->objectName()))
                    m_values.insert(parameter->objectName(), parameter->value());
            }
        }
        m_table = true;
    }

    const TemplatePart *m_part;
    int m_lookups = 0;
    bool m_table = false;
    QHash<QString, QString> m_values;
};

// A piece of a text of whole references: plain text, or the name of a reference.
struct TextPiece
{
    QString text;
    bool reference = false;
};

// The pieces of a text of whole references, false for a text of any other form. In it
// every run of three "[" opens a reference "[[[name]]]" whose name holds no bracket, and
// other "[" stand one or two before another character of the text (at its very end too,
// when nothing will ever follow the text). No run of three "[" then forms where a value
// meets the text around its reference, every "[[[" is the start of a reference and the
// first "]]]" after it is its end: replacing the references of one name is replacing
// those pieces.
bool splitIntoPieces(const QString &text, bool endsTheText, QVector<TextPiece> &pieces)
{
    const QStringView view(text);
    const int size = text.size();
    int plainStart = 0;
    int position = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1Char('['), position);
        if (open < 0)
            break;
        int run = open;
        while (run < size && text.at(run) == QLatin1Char('['))
            ++run;
        if (run - open < kVariableOpen.size()) {
            if (run == size && !endsTheText)
                return false;
            position = run;
            continue;
        }
        if (run - open > kVariableOpen.size())
            return false;
        int nameEnd = run;
        while (nameEnd < size && text.at(nameEnd) != QLatin1Char('[') && text.at(nameEnd) != QLatin1Char(']'))
            ++nameEnd;
        if (!view.mid(nameEnd).startsWith(kVariableClose))
            return false;
        if (open > plainStart)
            pieces.append({text.mid(plainStart, open - plainStart), false});
        pieces.append({text.mid(run, nameEnd - run), true});
        position = plainStart = nameEnd + kVariableClose.size();
    }
    if (size > plainStart)
        pieces.append({text.mid(plainStart), false});
    return true;
}

// The step-by-step replacement (the first reference's name, then every reference of it,
// until none is left, an empty name comes first, a name that leads back to itself comes
// again, or maxSteps are done), on a text and values of whole references (see
// splitIntoPieces): each step replaces the pieces of its name where they stand, in a list of
// pieces, and costs what it makes. False when the text or a value met is of another form;
// the caller then replaces step by step in the text itself. A text that would grow past
// TemplatePart::maxSubstitutedLength ends it, tooLong naming the parameter.
template<typename ValueOf, typename RefersToItself>
bool substituteInPieces(const QString &text, int maxSteps, ValueOf &valueOf, RefersToItself refersToItself,
                        QString &result, QString &tooLong)
{
    struct Node
    {
        TextPiece piece;
        int previous;
        int next;
    };
    // Node 0 stands before the first piece.
    QVector<Node> nodes{{TextPiece(), -1, -1}};
    QHash<QString, QVector<int>> referencesOf;
    const auto insertAfter = [&nodes, &referencesOf](int after, const TextPiece &piece) {
        const int made = nodes.size();
        const int next = nodes.at(after).next;
        nodes.append({piece, after, next});
        nodes[after].next = made;
        if (next >= 0)
            nodes[next].previous = made;
        if (piece.reference)
            referencesOf[piece.text].append(made);
        return made;
    };
    QVector<TextPiece> pieces;
    if (!splitIntoPieces(text, true, pieces))
        return false;
    int last = 0;
    for (const TextPiece &piece : qAsConst(pieces))
        last = insertAfter(last, piece);

    struct Value
    {
        QVector<TextPiece> pieces;
        int length;
    };
    QHash<QString, Value> values;
    QSet<QString> replaced;
    qint64 length = text.size();
    // The pieces up to this one are plain text: no step changes them any more.
    int settled = 0;
    for (int step = 0; step < maxSteps; ++step) {
        int first = nodes.at(settled).next;
        while (first >= 0 && !nodes.at(first).piece.reference) {
            settled = first;
            first = nodes.at(first).next;
        }
        if (first < 0)
            break;
        const QString name = nodes.at(first).piece.text;
        if (name.isEmpty())
            break;
        if (replaced.contains(name) && refersToItself(name))
            break;
        replaced.insert(name);
        auto value = values.find(name);
        if (value == values.end()) {
            const QString valueText = valueOf(QStringView(name));
            Value made{{}, valueText.size()};
            if (!splitIntoPieces(valueText, false, made.pieces))
                return false;
            value = values.insert(name, made);
        }
        const QVector<int> matched = referencesOf.take(name);
        const qint64 growth = qint64(value->length) - (kVariableOpen.size() + name.size() + kVariableClose.size());
        if (length + matched.size() * growth > TemplatePart::maxSubstitutedLength) {
            tooLong = name;
            return true;
        }
        length += matched.size() * growth;
        const QVector<TextPiece> valuePieces = value->pieces;
        for (const int reference : matched) {
            int after = nodes.at(reference).previous;
            const int next = nodes.at(reference).next;
            nodes[after].next = next;
            if (next >= 0)
                nodes[next].previous = after;
            for (const TextPiece &piece : valuePieces)
                after = insertAfter(after, piece);
        }
    }
    result.clear();
    result.reserve(int(length));
    for (int node = nodes.at(0).next; node >= 0; node = nodes.at(node).next) {
        const TextPiece &piece = nodes.at(node).piece;
        if (piece.reference)
            result += kVariableOpen + piece.text + kVariableClose;
        else
            result += piece.text;
    }
    return true;
}

} // namespace

TemplatePart *TemplatePart::rootPart() const
{
    const TemplatePart *part = this;
    while (auto *parentPart = qobject_cast<TemplatePart *>(part->parent()))
        part = parentPart;
    return const_cast<TemplatePart *>(part);
}

bool TemplatePart::isEnabled() const
{
    const QString value = substitute(m_enable);
    return value == QLatin1String("1") || value.toLower() == QLatin1String("true");
}

QString TemplatePart::variableValue(const QString &name) const
{
    return variableValue(QStringView(name));
}

QString TemplatePart::variableValue(QStringView name) const
{
    for (const TemplatePart *part = this; part; part = qobject_cast<TemplatePart *>(part->parent())) {
        for (const TemplateParametr *parameter : part->m_parameters) {
            if (parameter->objectName() == name)
                return parameter->value();
        }
    }
    return QString();
}

bool TemplatePart::setVariable(const QString &name, const QString &value)
{
    for (TemplatePart *part = this; part; part = qobject_cast<TemplatePart *>(part->parent())) {
        for (TemplateParametr *parameter : part->m_parameters) {
            if (parameter->objectName() == name) {
                parameter->setValue(value);
                return true;
            }
        }
    }
    return false;
}

bool TemplatePart::refersToItself(const QString &name) const
{
    QSet<QString> seen;
    QStringList pending = referencedVariableNames(variableValue(name));
    while (!pending.isEmpty()) {
        const QString next = pending.takeLast();
        if (next == name)
            return true;
        if (next.isEmpty() || seen.contains(next))
            continue;
        seen.insert(next);
        pending += referencedVariableNames(variableValue(next));
    }
    return false;
}

QString TemplatePart::substitute(const QString &text, QString *tooLong) const
{
    // A name may come back legitimately (a value that refers to a variable replaced
    // earlier); only a name whose value leads back to itself would come back for ever.
    // Names made up of pieces of values escape that test, so the steps are bounded too.
    constexpr int maxSteps = 10000;
    QString name = firstVariableName(text);
    if (name.isEmpty())
        return text;
    QString result;
    QString refused;
    const auto refuse = [&refused, tooLong] {
        if (tooLong)
            *tooLong = refused;
        return QString();
    };
    VariableValues values(this);
    if (substituteInOnePass(text, values, result, refused))
        return refused.isEmpty() ? result : refuse();
    if (substituteInPieces(text, maxSteps, values, [this](const QString &n) { return refersToItself(n); }, result,
                           refused))
        return refused.isEmpty() ? result : refuse();
    result = text;
    // A handful of names at most: a list is cheaper here than a hash.
    QStringList replaced;
    for (int step = 0; !name.isEmpty() && step < maxSteps; ++step) {
        if (replaced.contains(name) && refersToItself(name))
            break;
        replaced.append(name);
        const QString reference = variableReference(name);
        const QString value = variableValue(name);
        if (result.size() + qint64(result.count(reference)) * (value.size() - reference.size())
            > maxSubstitutedLength) {
            refused = name;
            return refuse();
        }
        result.replace(reference, value);
        name = firstVariableName(result);
    }
    return result;
}

QString TemplatePart::substitutionRefusal() const
{
    QString tooLong;
    substitute(m_enable, &tooLong);
    for (int i = 0; tooLong.isEmpty() && i < m_properties.size(); ++i)
        substitute(m_properties.at(i)->value(), &tooLong);
    return tooLong.isEmpty() ? QString() : refusalText(tooLong);
}

QString TemplatePart::valueRefusal(Component *component, const QString &name, const QString &text) const
{
    const QMetaObject *meta = component->metaObject();
    const int index = meta->indexOfProperty(name.toUtf8().constData());
    if (index < 0)
        return QString();
    const QMetaProperty property = meta->property(index);
    int value = 0;
    if (isPlainEnum(property) && !plainEnumValue(property, text, value)) {
        return QStringLiteral("Компонент %1: значение %2 свойства %3 не является ни ключом, ни номером "
                              "значения перечисления.")
            .arg(filetext::cut(objectName()), filetext::cut(text), filetext::cut(name));
    }
    // The project file would keep a family that its reader then refuses.
    if (property.userType() == QMetaType::QFont && fontFamilyOf(text).size() > ComponentXml::maxFontFamilyLength) {
        return QStringLiteral("Компонент %1: шрифт свойства %2 назван длиннее %3 символов.")
            .arg(filetext::cut(objectName()), filetext::cut(name), QString::number(ComponentXml::maxFontFamilyLength));
    }
    return QString();
}

QString TemplatePart::valuesRefusal(Component *component) const
{
    const QMetaObject *meta = component->metaObject();
    for (const TemplateProperty *property : m_properties) {
        // Only enumerations and fonts can be refused: the other values are not substituted
        // once more here.
        const int index = meta->indexOfProperty(property->name().toUtf8().constData());
        if (index < 0)
            continue;
        const QMetaProperty target = meta->property(index);
        if (!isPlainEnum(target) && target.userType() != QMetaType::QFont)
            continue;
        const QString refusal = valueRefusal(component, property->name(), substitute(property->value()));
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

QString TemplatePart::refusalText(const QString &parameter) const
{
    return QStringLiteral("Компонент %1: подстановка параметра %2 даёт текст длиннее %3 символов.")
        .arg(filetext::cut(objectName()), filetext::cut(parameter), QString::number(maxSubstitutedLength));
}

// What one createComponent call made, so that a failure can take it all back.
struct TemplatePart::Creation
{
    QList<QPointer<Component>> made;
    QList<QPair<TemplatePart *, QPointer<Component>>> previous;
    QString error;
};

bool TemplatePart::createComponent(Component *parent)
{
    Creation creation;
    if (createTree(parent, creation)) {
        m_lastError.clear();
        return true;
    }
    // Children first: deleting a component detaches it from its parent, and a parent
    // deleted first would take its children along (the guards then read null).
    for (int i = creation.made.size() - 1; i >= 0; --i)
        delete creation.made.at(i).data();
    for (const auto &entry : qAsConst(creation.previous))
        entry.first->m_component = entry.second;
    m_lastError = creation.error;
    return false;
}

bool TemplatePart::createTree(Component *parent, Creation &creation)
{
    // Refused before anything is made: the first refresh would substitute every value.
    creation.error = substitutionRefusal();
    if (!creation.error.isEmpty())
        return false;
    ComponentCreation outcome = ComponentCreation::Created;
    Component *made = ::createComponent(toCp1251(m_className).constData(), &outcome);
    if (!made) {
        creation.error = outcome == ComponentCreation::UnknownClass
            ? QStringLiteral("Создание компонента: %1. Класс не найден: %2.")
                  .arg(filetext::cut(objectName()), filetext::cut(m_className))
            : QStringLiteral("Ошибка создание компонента: %1. Класс: %2.")
                  .arg(filetext::cut(objectName()), filetext::cut(m_className));
        return false;
    }
    // A template file may give a name the rename's rule refuses: the component then bears
    // its class's name, as one added from the palette does.
    if (!made->rename(objectName(), Component::NameClash::MakeUnique))
        made->rename(QString::fromLatin1(made->metaObject()->className()), Component::NameClash::MakeUnique);
    creation.made.append(made);
    creation.previous.append(qMakePair(this, m_component));
    creation.error = valuesRefusal(made);
    if (!creation.error.isEmpty())
        return false;
    m_component = made;
    markChanged();
    if (parent)
        parent->addChild(made);
    for (QObject *child : children()) {
        auto *part = qobject_cast<TemplatePart *>(child);
        if (part && !part->createTree(made, creation))
            return false;
    }
    return true;
}

bool TemplatePart::refreshComponent()
{
    if (!isEnabled()) {
        markAllChanged();
        return false;
    }
    bool changed = false;
    if (Component *component = m_component.data()) {
        for (TemplateProperty *property : qAsConst(m_properties)) {
            if (!property->takeChanged() && !property->isVariable())
                continue;
            QString tooLong;
            const QString text = substitute(property->value(), &tooLong);
            const QString refusal =
                tooLong.isEmpty() ? valueRefusal(component, property->name(), text) : refusalText(tooLong);
            if (refusal.isEmpty())
                changed |= setPropertyFromText(component, property->name(), text, property->isAnchored());
            else
                emit loggerMessage(refusal);
        }
        for (const TemplateAction *record : qAsConst(m_actions)) {
            Component *receiver = resolveLinkPath(record->target());
            if (!receiver)
                continue;
            auto *action = new WemAction;
            action->setSignal(record->signal());
            action->setSlot(record->slot());
            action->setReceiver(receiver);
            if (component->addAction(action))
                changed = true;
            else
                delete action;
        }
    }
    for (QObject *child : children()) {
        if (auto *part = qobject_cast<TemplatePart *>(child))
            changed |= part->refreshComponent();
    }
    return changed;
}

Component *TemplatePart::resolveLinkPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    const QString projectRoot = QStringLiteral("PROJECT_ROOT");
    if (path.section(QLatin1Char('/'), 0, 0) != projectRoot) {
        const TemplatePart *part = findPartByPath(path);
        return part ? part->component() : nullptr;
    }
    QObject *top = m_component.data();
    if (!top)
        return nullptr;
    while (QObject *up = top->parent()) {
        if (!qobject_cast<Component *>(up))
            return nullptr;
        top = up;
    }
    QString rest = path;
    rest.remove(projectRoot);
    return findByRelativePath(top, rest);
}

bool TemplatePart::setLinkProperty(Component *component, const QString &property, Component *target)
{
    if (!component || !target)
        return false;
    const QMetaObject *meta = component->metaObject();
    const int index = meta->indexOfProperty(property.toUtf8().constData());
    if (index < 0)
        return false;
    const QMetaProperty metaProperty = meta->property(index);
    if (metaProperty.userType() != userPropertyTypeId(QStringLiteral("WemLink")))
        return false;
    if (metaProperty.read(component).value<WemLink>().object() == target)
        return false;
    metaProperty.write(component, QVariant::fromValue(WemLink(target)));
    return true;
}

bool TemplatePart::setLinkProperty(Component *component, const QString &property, const QString &path) const
{
    return setLinkProperty(component, property, resolveLinkPath(path));
}

bool TemplatePart::setPropertyFromText(Component *component, const QString &name, const QString &text,
                                       bool anchor) const
{
    if (!component)
        return false;
    const QMetaObject *meta = component->metaObject();
    const QByteArray propertyName = name.toUtf8();
    const int index = meta->indexOfProperty(propertyName.constData());
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    // A name follows the rename's rule: a sibling's name is made unique, as "Создать"
    // does for the top component, and a name the rule refuses is not written.
    if (qstrcmp(property.name(), "objectName") == 0) {
        const QString before = component->objectName();
        return component->rename(text, Component::NameClash::MakeUnique) && component->objectName() != before;
    }
    QVariant value;
    // Enumerations come first: a declared enumeration has a user type id of its own.
    if (isPlainEnum(property)) {
        int number = 0;
        if (!plainEnumValue(property, text, number))
            return false;
        value = number;
    } else if (property.isEnumType()) {
        value = enumPropertyFromText(property, text);
    } else if (property.userType() == QMetaType::QSize) {
        value = QSize(text.section(QLatin1Char('x'), 0, 0).toInt(), text.section(QLatin1Char('x'), 1, 1).toInt());
    } else if (property.userType() == QMetaType::QPoint) {
        QPoint point(text.section(QLatin1Char(','), 0, 0).toInt(), text.section(QLatin1Char(','), 1, 1).toInt());
        if (anchor && component->parent())
            point += component->parent()->property(propertyName.constData()).toPoint();
        value = point;
    } else if (property.userType() == QMetaType::QFont) {
        if (fontFamilyOf(text).size() > ComponentXml::maxFontFamilyLength)
            return false;
        QFont font;
        font.setFamily(fontFamilyOf(text));
        // An unreadable size counts as 0, which QFont refuses (and warns about): the
        // default size stays.
        const int pointSize = text.section(QLatin1Char(','), 1, 1).toInt();
        if (pointSize > 0)
            font.setPointSize(pointSize);
        font.setWeight(text.section(QLatin1Char(','), 2, 2).isEmpty() ? QFont::Normal : QFont::Bold);
        font.setItalic(!text.section(QLatin1Char(','), 3, 3).isEmpty());
        value = font;
    } else if (property.userType() >= QMetaType::User) {
        return setLinkProperty(component, name, text);
    } else {
        value = text;
    }
    // A value the component already holds is not written again: most values of a refresh
    // are, and a setter may cost far more than the comparison.
    const QVariant before = property.read(component);
    if (property.isEnumType()) {
        if (before.toInt() == value.toInt())
            return false;
    } else {
        const int type = property.userType();
        if (type != QMetaType::QVariant && value.userType() != type && !value.convert(type))
            return false;
        if (before == value)
            return false;
    }
    return property.write(component, value);
}

TemplatePart *TemplatePart::findPartByPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    TemplatePart *part = rootPart();
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        part = part->childPartByName(segment);
        if (!part)
            return nullptr;
    }
    return part;
}

void TemplatePart::markChanged()
{
    for (TemplateProperty *property : qAsConst(m_properties))
        property->markChanged();
}

void TemplatePart::markAllChanged()
{
    markChanged();
    for (QObject *child : children()) {
        if (auto *part = qobject_cast<TemplatePart *>(child))
            part->markAllChanged();
    }
}

void TemplatePart::forgetComponents()
{
    m_component = nullptr;
    for (QObject *child : children()) {
        if (auto *part = qobject_cast<TemplatePart *>(child))
            part->forgetComponents();
    }
}

void TemplatePart::clear()
{
    qDeleteAll(m_parameters);
    m_parameters.clear();
    qDeleteAll(m_properties);
    m_properties.clear();
    qDeleteAll(m_actions);
    m_actions.clear();
    m_component = nullptr;
    // Deepest parts first, so that no deletion recurses and each part goes from the front
    // of its parent's list: the time grows with the parts, whatever their shape.
    QVector<QObject *> parts;
    parts.append(this);
    for (int i = 0; i < parts.size(); ++i)
        for (QObject *child : parts.at(i)->children())
            parts.append(child);
    for (int i = parts.size() - 1; i >= 0; --i) {
        QObject *part = parts.at(i);
        while (!part->children().isEmpty())
            delete part->children().first();
    }
}

namespace {

// Every loggerUp of a check is matched by its loggerDown on every way out.
class CheckLogStep
{
public:
    explicit CheckLogStep(TemplatePart *part)
        : m_part(part)
    {
        emit m_part->loggerUp();
    }
    ~CheckLogStep() { emit m_part->loggerDown(); }
    CheckLogStep(const CheckLogStep &) = delete;
    CheckLogStep &operator=(const CheckLogStep &) = delete;

private:
    TemplatePart *m_part;
};

// Marks the component whose check against a part is under way, for as long as the check
// runs; a nested check of the same part (reached through a link) marks its own component
// and gives the outer one back when it ends.
class CheckUnderWay
{
public:
    CheckUnderWay(QPointer<Component> &mark, Component *component)
        : m_mark(mark)
        , m_outer(mark)
    {
        m_mark = component;
    }
    ~CheckUnderWay() { m_mark = m_outer; }
    CheckUnderWay(const CheckUnderWay &) = delete;
    CheckUnderWay &operator=(const CheckUnderWay &) = delete;

private:
    QPointer<Component> &m_mark;
    QPointer<Component> m_outer;
};

} // namespace

void TemplatePart::nextToken(const QString &pattern, QString &variable, QString &literal, int &position)
{
    const int open = pattern.indexOf(kVariableOpen, position);
    const int close = open < 0 ? -1 : pattern.indexOf(kVariableClose, open + kVariableOpen.size());
    variable.clear();
    if (close < 0) {
        literal = pattern.mid(position);
        position = pattern.size();
        return;
    }
    if (open > position) {
        literal = pattern.mid(position, open - position);
        position = open;
        return;
    }
    variable = pattern.mid(open + kVariableOpen.size(), close - open - kVariableOpen.size());
    const int literalStart = close + kVariableClose.size();
    const int next = pattern.indexOf(kVariableOpen, literalStart);
    if (next < 0) {
        literal = pattern.mid(literalStart);
        position = pattern.size();
    } else {
        literal = pattern.mid(literalStart, next - literalStart);
        position = next;
    }
}

bool TemplatePart::matchValue(const QVariant &actual, const QVariant &pattern)
{
    const QString text = actual.toString();
    const QString patternText = pattern.toString();
    int patternPosition = 0;
    int position = 0;
    while (patternPosition < patternText.size()) {
        QString variable;
        QString literal;
        nextToken(patternText, variable, literal, patternPosition);
        if (variable.isEmpty()) {
            if (!text.midRef(position).startsWith(literal))
                return false;
            position += literal.size();
            continue;
        }
        int found = text.size();
        if (!literal.isEmpty()) {
            found = text.indexOf(literal, position);
            if (found < 0 || found == position)
                return false;
        }
        setVariable(variable, text.mid(position, found - position));
        position = found + literal.size();
    }
    return true;
}

bool TemplatePart::checkLink(const QString &pattern, const QVariant &actual)
{
    TemplatePart *part = findPartByPath(pattern);
    if (!part)
        return false;
    Component *target = actual.value<WemLink>().object();
    const QString targetName = target ? target->objectName() : QString();
    // A part whose check is under way (a link to itself, or back through the parts it
    // is checking) has no component yet; checking it again would never end.
    Component *expected = part->m_checking ? part->m_checking.data() : part->component();
    if (expected) {
        const bool same = expected == target;
        const QString line = same ? QStringLiteral("%1 %2 соответствует") : QStringLiteral("%1 %2 error");
        emit loggerMessage(line.arg(filetext::cut(expected->objectName()), filetext::cut(targetName)));
        return same;
    }
    part->checkComponent(target);
    return true;
}

bool TemplatePart::applyCommand(const QString &name, const QVariant &value)
{
    if (name != QLatin1String("enable") || m_enable == QLatin1String("1"))
        return true;
    QString variable;
    QString literal;
    int position = 0;
    nextToken(m_enable, variable, literal, position);
    if (!variable.isEmpty())
        setVariable(variable, value.toString());
    emit loggerMessage(
        QStringLiteral("%1 %2").arg(filetext::cut(variable), isEnabled() ? QStringLiteral("1") : QStringLiteral("0")));
    return true;
}

bool TemplatePart::checkComponent(Component *component)
{
    if (!component)
        return false;
    const QString className = QString::fromLatin1(component->metaObject()->className());
    emit loggerMessage(QStringLiteral("%1 %2").arg(filetext::cut(m_className), className));
    if (className != m_className)
        return false;

    // Held up to the binding: links back to this part from the subtree match this
    // component only.
    const CheckUnderWay mark(m_checking, component);
    bool missing = false;
    bool mismatch = false;
    {
        const CheckLogStep step(this);
        const int linkType = userPropertyTypeId(QStringLiteral("WemLink"));
        for (const TemplateProperty *property : qAsConst(m_properties)) {
            const QByteArray name = property->name().toUtf8();
            if (component->metaObject()->indexOfProperty(name.constData()) < 0) {
                missing = true;
                break;
            }
            const QString pattern = property->value();
            const QVariant actual = component->property(name.constData());
            const bool secret = PropEdtPassword::isPasswordName(property->name());
            emit loggerMessage(QStringLiteral("свойство %1 / %2 / %3")
                                   .arg(filetext::cut(property->name()),
                                        secret ? PropEdtPassword::mask() : filetext::cut(pattern),
                                        secret ? PropEdtPassword::mask() : filetext::cut(actual.toString())));
            if (property->name() == QLatin1String("objectName"))
                continue;
            bool matched = linkType != 0 && actual.userType() == linkType ? checkLink(pattern, actual)
                                                                           : matchValue(actual, pattern);
            // A template gives an enumeration by its key ("alarm") as well as by its number.
            const int index = component->metaObject()->indexOfProperty(name.constData());
            if (!matched && component->metaObject()->property(index).isEnumType())
                matched = matchValue(enumPropertyToText(component, index), pattern);
            if (!matched) {
                mismatch = true;
                break;
            }
        }
    }
    if (missing)
        return false;
    if (mismatch) {
        emit loggerMessage(QStringLiteral("свойство не соответствует шаблону!"));
        return false;
    }

    for (TemplateProperty *property : qAsConst(m_properties))
        property->takeChanged();
    int index = 0;
    {
        const CheckLogStep step(this);
        for (QObject *child : children()) {
            auto *part = qobject_cast<TemplatePart *>(child);
            if (!part || index >= component->childCount())
                continue;
            if (part->checkComponent(component->child(index))) {
                part->applyCommand(QStringLiteral("enable"), QStringLiteral("1"));
                ++index;
            }
        }
    }
    if (index < component->childCount()) {
        emit loggerMessage(QStringLiteral("нет соответствия шаблону."));
        return false;
    }
    m_component = component;
    for (QObject *child : children()) {
        auto *part = qobject_cast<TemplatePart *>(child);
        if (part && !part->component()) {
            part->createComponent(nullptr);
            part->applyCommand(QStringLiteral("enable"), QStringLiteral("0"));
        }
    }
    emit loggerMessage(QStringLiteral("компонент соответствует шаблону."));
    return true;
}
