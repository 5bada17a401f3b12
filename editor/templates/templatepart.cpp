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

#include <algorithm>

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
    return filetext::caption(m_title.isEmpty() ? objectName() : m_title);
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

// A text that grows and shrinks at both ends in time proportional to what changes.
class TwoEndedText
{
public:
    int size() const { return m_buffer.size() - m_head; }
    QChar at(int i) const { return m_buffer.at(m_head + i); }
    QStringView view() const { return QStringView(m_buffer).mid(m_head); }
    QString mid(int position, int length) const { return m_buffer.mid(m_head + position, length); }
    void append(QStringView text) { m_buffer.append(text.data(), int(text.size())); }
    void prepend(QStringView text)
    {
        const int length = int(text.size());
        if (length > m_head) {
            // Room in front for as much again, so that prepending costs what it adds.
            const int room = length + size();
            QString grown(room + size(), Qt::Uninitialized);
            std::copy(view().begin(), view().end(), grown.data() + room);
            m_buffer = grown;
            m_head = room;
        }
        m_head -= length;
        std::copy(text.begin(), text.end(), m_buffer.data() + m_head);
    }
    void chop(int length) { m_buffer.chop(length); }
    void dropFront(int length) { m_head += length; }

private:
    QString m_buffer;
    int m_head = 0;
};

// The step-by-step replacement of any text, in time proportional to what it makes. The
// text is held as segments, each ending just after the first "]]]" of a run of "]": a
// reference "[[[name]]]" (its name holds no "]]]" and does not end on "]") is always the
// end of one segment, so the references of one name are the segments that end on it,
// found by the name after their last "[[[". The text before the first "[[[" is settled:
// no step changes it any more.
class SegmentedSubstitution
{
public:
    explicit SegmentedSubstitution(const QString &text)
    {
        int start = 0;
        for (int i = 0; i + 3 <= text.size(); ++i) {
            if (isRunOfCloses(QStringView(text), i, QChar())) {
                addSegment(m_last, QStringView(text).mid(start, i + 3 - start));
                start = i + 3;
            }
        }
        if (start < text.size() || m_first < 0)
            addSegment(m_last, QStringView(text).mid(start));
        m_length = text.size();
    }

    // The name of the first reference; empty when there is none, or it has no end, or it is
    // empty. The settled text before it goes to the result.
    QString firstName()
    {
        while (m_first >= 0 && m_segments.at(m_first).firstOpen < 0) {
            m_settled.append(m_segments.at(m_first).text.view());
            m_segments[m_first].alive = false;
            m_first = m_segments.at(m_first).next;
            if (m_first >= 0)
                m_segments[m_first].previous = -1;
            else
                m_last = -1;
        }
        if (m_first < 0)
            return QString();
        Segment &first = m_segments[m_first];
        if (first.firstOpen > 0) {
            m_settled.append(first.text.view().left(first.firstOpen));
            first.text.dropFront(first.firstOpen);
            first.lastOpen -= first.firstOpen;
            first.firstOpen = 0;
        }
        if (!endsWithClose(first.text.view()))
            return QString();
        return first.text.mid(3, first.text.size() - 6);
    }

    qint64 length() const { return m_length; }

    // The segments that end on the reference of the name.
    QVector<int> referencesOf(const QString &name)
    {
        const QString reference = variableReference(name);
        const QString opened = kVariableOpen + name;
        const QString key = opened.mid(opened.lastIndexOf(kVariableOpen) + 3);
        QVector<int> found;
        QVector<QPair<int, int>> &entries = m_byKey[key];
        QVector<QPair<int, int>> kept;
        for (const auto &entry : qAsConst(entries)) {
            const Segment &segment = m_segments.at(entry.first);
            if (!segment.alive || segment.version != entry.second)
                continue;
            if (segment.text.view().endsWith(reference))
                found.append(entry.first);
            else
                kept.append(entry);
        }
        entries = kept;
        return found;
    }

    // Replaces the reference at the end of each segment given with the value.
    void replace(const QVector<int> &segments, int referenceLength, const QString &value, qint64 growth)
    {
        QHash<int, int> replacedAt;
        for (const int id : segments) {
            Segment &segment = m_segments[id];
            segment.text.chop(referenceLength);
            replacedAt.insert(id, segment.text.size());
            segment.text.append(value);
            ++segment.version;
        }
        m_length += growth;
        // Each run of neighbours replaced is set right from its end, so that every segment
        // meets a neighbour after it that is whole again.
        // The runs are found before any is set right: setting one right joins segments.
        QVector<int> order;
        for (const int id : segments) {
            if (replacedAt.contains(m_segments.at(id).next))
                continue;
            for (int member = id; member >= 0 && replacedAt.contains(member); member = m_segments.at(member).previous)
                order.append(member);
        }
        for (const int member : qAsConst(order))
            settle(member, replacedAt.value(member));
    }

    QString result() const
    {
        QString text = m_settled;
        for (int id = m_first; id >= 0; id = m_segments.at(id).next)
            text.append(m_segments.at(id).text.view());
        return text;
    }

private:
    struct Segment
    {
        TwoEndedText text;
        int previous = -1;
        int next = -1;
        // The first and the last "[[[" (runs of "[" hold one at each of their places).
        int firstOpen = -1;
        int lastOpen = -1;
        int version = 0;
        bool alive = true;
    };

    static bool isOpenAt(QStringView text, int i)
    {
        return i >= 0 && i + 3 <= text.size() && text.at(i) == QLatin1Char('[') && text.at(i + 1) == QLatin1Char('[')
            && text.at(i + 2) == QLatin1Char('[');
    }
    // The first "]]]" of a run of "]" at i; before the text stands the character given.
    static bool isRunOfCloses(QStringView text, int i, QChar before)
    {
        if (i < 0 || i + 3 > text.size())
            return false;
        if (text.at(i) != QLatin1Char(']') || text.at(i + 1) != QLatin1Char(']') || text.at(i + 2) != QLatin1Char(']'))
            return false;
        return (i == 0 ? before : text.at(i - 1)) != QLatin1Char(']');
    }
    static bool endsWithClose(QStringView text) { return text.endsWith(kVariableClose); }

    QChar charBefore(int id) const
    {
        const int previous = m_segments.at(id).previous;
        if (previous < 0 || id == m_first)
            return QChar();
        const TwoEndedText &text = m_segments.at(previous).text;
        return text.size() > 0 ? text.at(text.size() - 1) : QChar();
    }

    // Makes a segment of the text after the given one (-1: first) and finds its "[[[".
    int addSegment(int after, QStringView text)
    {
        Segment segment;
        segment.text.append(text);
        for (int i = 0; i + 3 <= text.size(); ++i) {
            if (isOpenAt(text, i)) {
                if (segment.firstOpen < 0)
                    segment.firstOpen = i;
                segment.lastOpen = i;
            }
        }
        const int id = m_segments.size();
        m_segments.append(segment);
        link(after, id);
        index(id);
        return id;
    }

    void link(int after, int id)
    {
        Segment &segment = m_segments[id];
        segment.previous = after;
        segment.next = after < 0 ? m_first : m_segments.at(after).next;
        if (after < 0)
            m_first = id;
        else
            m_segments[after].next = id;
        if (segment.next >= 0)
            m_segments[segment.next].previous = id;
        else
            m_last = id;
    }

    void unlink(int id)
    {
        Segment &segment = m_segments[id];
        if (segment.previous >= 0)
            m_segments[segment.previous].next = segment.next;
        else
            m_first = segment.next;
        if (segment.next >= 0)
            m_segments[segment.next].previous = segment.previous;
        else
            m_last = segment.previous;
        segment.alive = false;
    }

    void index(int id)
    {
        Segment &segment = m_segments[id];
        ++segment.version;
        if (segment.lastOpen < 0 || !endsWithClose(segment.text.view()))
            return;
        const QString key = segment.text.mid(segment.lastOpen + 3, segment.text.size() - segment.lastOpen - 6);
        m_byKey[key].append(qMakePair(id, segment.version));
    }

    // Sets right a segment whose end from `from` on is new: its "[[[", the segments it
    // falls into, and those it makes one with after it.
    void settle(int id, int from)
    {
        // Held while segments are added, which copy the segments (sharing their texts),
        // and let go before the text is cut.
        TwoEndedText held = m_segments.at(id).text;
        const Segment &segment = m_segments.at(id);
        const QStringView text = held.view();
        const int size = int(text.size());
        // The "[[[" wholly before the new text stay; the last of them is looked for back
        // from there only as far as the first.
        const int first = segment.firstOpen >= 0 && segment.firstOpen <= from - 3 ? segment.firstOpen : -1;
        int lastBefore = -1;
        for (int i = from - 3; first >= 0 && i >= first && lastBefore < 0; --i) {
            if (isOpenAt(text, i))
                lastBefore = i;
        }
        QVector<int> opens;
        for (int i = qMax(0, from - 2); i + 3 <= size; ++i) {
            if (isOpenAt(text, i))
                opens.append(i);
        }
        QVector<int> splits;
        const QChar before = charBefore(id);
        for (int i = qMax(0, from - 2); i + 3 <= size; ++i) {
            if (isRunOfCloses(text, i, before))
                splits.append(i + 3);
        }
        // The pieces after the first split become segments of their own.
        const int end = splits.isEmpty() ? size : splits.first();
        int after = id;
        for (int k = 0; k < splits.size(); ++k) {
            const int start = splits.at(k);
            const int stop = k + 1 < splits.size() ? splits.at(k + 1) : size;
            if (stop > start)
                after = addSegment(after, text.mid(start, stop - start));
        }
        held = TwoEndedText();
        // Made anew by the segments added.
        Segment &settled = m_segments[id];
        settled.text.chop(size - end);
        settled.firstOpen = first;
        settled.lastOpen = lastBefore;
        for (const int open : qAsConst(opens)) {
            if (open + 3 > end)
                break;
            if (settled.firstOpen < 0)
                settled.firstOpen = open;
            settled.lastOpen = open;
        }
        index(id);
        joinWithNext(after);
    }

    // A segment that does not end on the first "]]]" of a run: the text after it belongs
    // to it up to the next such "]]]". (One that does ends on "]", as it did before its
    // reference was replaced: the segments after it stay as they are.)
    void joinWithNext(int id)
    {
        for (;;) {
            const Segment &segment = m_segments.at(id);
            const int next = segment.next;
            if (next < 0)
                return;
            const QStringView text = segment.text.view();
            const int size = int(text.size());
            const QStringView following = m_segments.at(next).text.view();
            if (isRunOfCloses(text, size - 3, charBefore(id)))
                return;
            // The first "]]]" of a run that ends within three characters of the join.
            int taken = 0;
            const QString join = text.right(3).toString() + following.left(3).toString();
            const int joinStart = size - qMin(size, 3);
            const QChar joinBefore = size > 3 ? text.at(size - 4) : charBefore(id);
            for (int i = 0; i + 3 <= join.size() && taken == 0; ++i) {
                const int end = joinStart + i + 3;
                if (end > size && isRunOfCloses(QStringView(join), i, joinBefore))
                    taken = end - size;
            }
            if (taken > 0 && taken < following.size()) {
                // Only "]" move over: no "[[[" goes with them.
                m_segments[id].text.append(following.left(taken));
                Segment &rest = m_segments[next];
                rest.text.dropFront(taken);
                if (rest.firstOpen >= 0) {
                    rest.firstOpen -= taken;
                    rest.lastOpen -= taken;
                }
                index(id);
                return;
            }
            id = merge(id, next);
        }
    }

    // Makes one segment of two neighbours, copying the shorter; answers the one that stays.
    int merge(int left, int right)
    {
        Segment &a = m_segments[left];
        Segment &b = m_segments[right];
        const int leftSize = a.text.size();
        // "[[[" across the join.
        int firstJoin = -1;
        int lastJoin = -1;
        const QString join = a.text.view().right(2).toString() + b.text.view().left(2).toString();
        const int joinStart = leftSize - qMin(leftSize, 2);
        for (int i = 0; i + 3 <= join.size(); ++i) {
            if (isOpenAt(QStringView(join), i)) {
                if (firstJoin < 0)
                    firstJoin = joinStart + i;
                lastJoin = joinStart + i;
            }
        }
        const int firstOpen = a.firstOpen >= 0 ? a.firstOpen : firstJoin >= 0 ? firstJoin
                : b.firstOpen >= 0 ? b.firstOpen + leftSize : -1;
        const int lastOpen = b.lastOpen >= 0 ? b.lastOpen + leftSize : lastJoin >= 0 ? lastJoin : a.lastOpen;
        int kept = left;
        if (leftSize <= b.text.size()) {
            b.text.prepend(a.text.view());
            unlink(left);
            kept = right;
        } else {
            a.text.append(b.text.view());
            unlink(right);
        }
        Segment &stays = m_segments[kept];
        stays.firstOpen = firstOpen;
        stays.lastOpen = lastOpen;
        stays.alive = true;
        index(kept);
        return kept;
    }

    QVector<Segment> m_segments;
    QHash<QString, QVector<QPair<int, int>>> m_byKey;
    QString m_settled;
    int m_first = -1;
    int m_last = -1;
    qint64 m_length = 0;
};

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
    SegmentedSubstitution segmented(text);
    QSet<QString> replaced;
    name = segmented.firstName();
    for (int step = 0; !name.isEmpty() && step < maxSteps; ++step) {
        if (replaced.contains(name) && refersToItself(name))
            break;
        replaced.insert(name);
        const int referenceLength = kVariableOpen.size() + name.size() + kVariableClose.size();
        const QString value = values(QStringView(name));
        const QVector<int> references = segmented.referencesOf(name);
        const qint64 growth = qint64(references.size()) * (value.size() - referenceLength);
        if (segmented.length() + growth > maxSubstitutedLength) {
            refused = name;
            return refuse();
        }
        segmented.replace(references, referenceLength, value, growth);
        name = segmented.firstName();
    }
    return segmented.result();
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
    if (property.userType() == QMetaType::QFont && fontFamilyOf(text).size() > filetext::maxFontFamily) {
        return QStringLiteral("Компонент %1: шрифт свойства %2 назван длиннее %3 символов.")
            .arg(filetext::cut(objectName()), filetext::cut(name), QString::number(filetext::maxFontFamily));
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
        if (fontFamilyOf(text).size() > filetext::maxFontFamily)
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
        // A number the type does not hold would be cut to another: it is refused, as a
        // text that does not convert is.
        if (value.userType() == QMetaType::QString && filetext::outOfIntegerRange(value.toString(), type))
            return false;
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
