/*
 * Turns positions in a parameter list into tag reads and writes. start() sizes an array of tag
 * indexes beside the list, refreshState() fills it by asking the provider for the full tag names,
 * and the value methods go through onlineIndex(), which joins the provider's state and the bounds
 * of both lists into one answer. Values are not cached: a read asks the provider at that moment
 * and a write is handed over at once. After start() a parameter counts as offline until a refresh
 * has found its tag.
 */
#include "equipment/eqparameters.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/numbertext.h"
#include "core/processcontroller.h"
#include "core/wemfunctions.h"
#include "equipment/eqtagbinding.h"
#include "equipment/equipmentgroup.h"
#include "providers/comm/iwemcurrenttag.h"

#include <climits>
#include <cmath>

EqParameters::EqParameters(QObject *parent)
    : EqBase(parent)
{
}

QString EqParameters::parameterName(int i) const
{
    return i >= 0 && i < m_parameters.size() ? m_parameters.at(i).name : QString();
}

int EqParameters::parameterKind(int i) const
{
    // A parameter without a name counts as none even when it has a tag.
    if (i < 0 || i >= m_parameters.size() || m_parameters.at(i).name.isEmpty())
        return NoParameter;
    return m_parameters.at(i).tagName.isEmpty() ? HeadingParameter : TagParameter;
}

int EqParameters::onlineIndex(int i) const
{
    IWemCurrentTag *tags = currentTag();
    // The list may have been shortened since the start: an index is only used while its
    // parameter is still there.
    if (!tags || !tags->isReady() || i < 0 || i >= m_tagIndexes.size() || i >= m_parameters.size())
        return EqTagBinding::Absent;
    // NotLookedUp (-2) is folded into Absent (-1), so callers need only test for >= 0.
    return m_tagIndexes.at(i) >= 0 ? m_tagIndexes.at(i) : EqTagBinding::Absent;
}

bool EqParameters::isParameterOnline(int i) const
{
    return onlineIndex(i) >= 0;
}

int EqParameters::parameterValue(int i) const
{
    const int index = onlineIndex(i);
    // An index of 0 or more already proves that the provider exists, so currentTag() needs no
    // second null test. An offline parameter and a tag holding 0 both give 0; isParameterOnline()
    // tells them apart.
    return index >= 0 ? currentTag()->getInt(index) : 0;
}

QString EqParameters::parameterText(int i) const
{
    const int index = onlineIndex(i);
    if (index < 0)
        return QString();
    IWemCurrentTag *tags = currentTag();
    // String tags leave first: neither the value list nor the transform applies to their text.
    if (tags->tagType(index) == IWemCurrentTag::TagString)
        return tags->getString(index);
    const WemParameter &parameter = m_parameters.at(i);
    // The text is chosen by its place in the list, not by the code written before "=".
    const int raw = tags->getInt(index);
    // With the values "0=Off" and "5=On" a raw 1 shows "On", though the entry says 5. An entry
    // without "=" shows as an empty text, and a raw value outside the list falls through to the
    // number.
    if (raw >= 0 && raw < parameter.values.size()) {
        const QString &entry = parameter.values.at(raw);
        const int equals = entry.indexOf(QLatin1Char('='));
        return equals < 0 ? QString() : entry.mid(equals + 1);
    }
    // Read anew as a double to keep a fraction. The transform takes a whole number: 12.7 goes in
    // as 12, and a value above INT_MAX is capped first, since converting a double outside the
    // range of int is undefined.
    double shown = tags->getDouble(index);
    // Negative values are shown as they come: the instruments use them for faults.
    if (shown >= 0 && parameter.hasTransform())
        shown = parameter.fromRaw(int(std::trunc(qMin(shown, double(INT_MAX)))));
    // A description's negative count of decimals means none, not the formatter's default.
    return numbertext::fixed(shown, qMax(0, parameter.decimals));
}

QVariant EqParameters::parameterValueList(int i) const
{
    if (parameterKind(i) != TagParameter)
        return QVariant();
    const QStringList &values = m_parameters.at(i).values;
    if (values.isEmpty())
        return QStringLiteral("0");
    return values;
}

bool EqParameters::setParameterValue(int i, const QVariant &v, QString *written)
{
    QString unused;
    QString &wrote = written ? *written : unused;
    const int index = onlineIndex(i);
    if (index < 0)
        return false;
    IWemCurrentTag *tags = currentTag();
    const WemParameter &parameter = m_parameters.at(i);
    const int type = tags->tagType(index);
    // A string tag with a transform is not taken here: it needs a number, like the numeric tags.
    if (type == IWemCurrentTag::TagString && !parameter.hasTransform()) {
        tags->setString(index, v.toString());
        wrote = v.toString();
        return true;
    }
    auto refuse = [&] {
        logWarning(QStringLiteral("%1: \"%2\" is no value for %3, nothing written")
                       .arg(filetext::cut(fullName()), filetext::cut(v.toString()), filetext::cut(parameter.name)),
                   WEM_SENDER);
    };
    // The plain conversions would send a text that is no number to the plant as 0.
    double number = 0;
    if (!textToNumber(v, &number)) {
        refuse();
        return false;
    }
    // The transform is tested before the tag type, so whatever the type, the raw value goes out
    // through setDouble(). The caller gets back the entered number, not the raw one.
    if (parameter.hasTransform()) {
        tags->setDouble(index, double(parameter.toRaw(number)));
        wrote = QString::number(number);
        return true;
    }
    switch (type) {
    case IWemCurrentTag::TagBool:
        tags->setBool(index, number != 0);
        wrote = number != 0 ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case IWemCurrentTag::TagDouble:
        tags->setDouble(index, number);
        wrote = QString::number(number);
        return true;
    case IWemCurrentTag::TagLong: {
        // Every whole double from -2^63 up to below 2^63 fits a qint64.
        const double rounded = std::round(number);
        // The upper bound is excluded because 2^63 is one more than the largest qint64, while
        // -2^63 is the smallest. Halves have been rounded away from zero: 2.5 goes out as 3.
        if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
            refuse();
            return false;
        }
        tags->setLong(index, qint64(rounded));
        wrote = QString::number(qint64(rounded));
        return true;
    }
    default: {
        int whole = 0;
        if (!textToInt(number, &whole)) {
            refuse();
            return false;
        }
        tags->setInt(index, whole);
        wrote = QString::number(whole);
        return true;
    }
    }
}

// With root R, tag path P.Q and the default root character, "T1" becomes "P.Q.T1", while "^.T1"
// with the absolute mark becomes "R.T1" and skips the path.
QString EqParameters::fullTagName(const QString &tagName) const
{
    QString name = tagName;
    // The root goes in first, so that names taken as written get it too.
    name.replace(m_tagRootId, effectiveTagRoot());
    if (isAbsoluteTagName(name))
        return stripAbsoluteMark(name);
    return effectiveTagPath() + QLatin1Char('.') + name;
}

// A heading's empty tag name still yields an entry, so positions here match those in m_parameters.
QStringList EqParameters::tagNames() const
{
    QStringList names;
    names.reserve(m_parameters.size());
    for (const WemParameter &parameter : m_parameters)
        names << fullTagName(parameter.tagName);
    return names;
}

void EqParameters::setParameters(const WemParameterList &parameters)
{
    m_parameters = parameters;
    // With 5 indexes and a new list of 3, entries 3 and 4 go back to NotLookedUp, so a later,
    // longer list cannot pick up the tags of removed parameters. A list longer than the index
    // array changes no index: onlineIndex() reports the surplus as Absent until start() resizes
    // the array.
    if (parameters.size() < m_tagIndexes.size()) {
        for (int i = parameters.size(); i < m_tagIndexes.size(); ++i)
            m_tagIndexes[i] = EqTagBinding::NotLookedUp;
        logWarning(QStringLiteral("%1: %2 parameters set while running with %3; the rest stay offline until the next start")
                       .arg(filetext::cut(fullName()))
                       .arg(parameters.size())
                       .arg(m_tagIndexes.size()),
                   WEM_SENDER);
    }
}

void EqParameters::start(ProcessController *controller)
{
    // Takes the provider's current tags; registration follows the children's start.
    startTagReading(nullptr);
    // Sized before registration, so that the first refresh finds one entry per parameter.
    m_tagIndexes.fill(EqTagBinding::NotLookedUp, m_parameters.size());
    Component::start(controller);
    if (controller)
        controller->registerRefresh(this);
}

void EqParameters::refreshState()
{
    IWemCurrentTag *tags = currentTag();
    if (!tags || !tags->isReady()) {
        // fill() without a size keeps the length. Found and absent indexes are dropped alike, so
        // the next refresh with a ready provider looks them all up again.
        m_tagIndexes.fill(EqTagBinding::NotLookedUp);
        return;
    }
    const int named = qMin(m_tagIndexes.size(), m_parameters.size());
    for (int i = 0; i < named; ++i) {
        // Only NotLookedUp lies below Absent. A found tag keeps its index, and an absent one is
        // not asked for again until the provider drops out or start() runs.
        if (m_tagIndexes.at(i) < EqTagBinding::Absent)
            m_tagIndexes[i] = tags->tagIndex(fullTagName(m_parameters.at(i).tagName));
    }
}

void EqParameters::replaceInName(const QString &from, const QString &to, int flags)
{
    EqBase::replaceInName(from, to, flags);
    replaceNamePart(m_title, from, to, flags);
    underscoresToDots(m_title, flags);
    for (WemParameter &parameter : m_parameters) {
        replaceNamePart(parameter.name, from, to, flags);
        replaceNamePart(parameter.tagName, from, to, flags);
    }
}

void EqParameters::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // A hit on the object name ends the search, so the full tag names are built and compared only
    // without one.
    if (flags.flag(7) && matchTextWhole(objectName(), pattern, result))
        return;
    if (flags.flag(4))
        matchTextList(tagNames(), pattern, result);
}

void EqParameters::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    // The tag indexes stay behind: the target gets its own from its start() and refreshes.
    if (auto *copy = qobject_cast<EqParameters *>(target)) {
        copy->m_tagRootId = m_tagRootId;
        copy->m_title = m_title;
        copy->m_parameters = m_parameters;
    }
}

bool EqParameters::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}
