/*
 * Serves typed tag values from a table in memory and logs what is written to them. A stored value
 * is kept in its tag's own type; a read converts it to the type asked for, and a write is
 * converted to the tag's type and logged without touching the table. New values come in through
 * addTag and setValue alone. Reads and writes by index share one check of readiness and range,
 * while the test's own value and setValue calls work even when the provider is not ready.
 */
#include "tests/support/faketagprovider.h"

#include "core/processcontroller.h"

#include <cmath>
#include <limits>

namespace {

// An invalid variant lands in the default case as a string, so addTag without a value goes through
// fromString and ends as false, 0, 0.0 or empty text.
int typeOf(const QVariant &value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return IWemCurrentTag::TagBool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return IWemCurrentTag::TagInt;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return IWemCurrentTag::TagLong;
    case QMetaType::Double:
    case QMetaType::Float:
        return IWemCurrentTag::TagDouble;
    default:
        return IWemCurrentTag::TagString;
    }
}

// Truncated toward zero and kept inside the range of T (NaN gives 0).
template <typename T>
T truncated(double value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The comparison includes equality because the largest qint64 rounds up to 2^63 as a double, a
    // value that no longer fits the type.
    if (t >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(t);
}

QVariant fromBool(bool b, int to)
{
    switch (to) {
    case IWemCurrentTag::TagBool: return b;
    case IWemCurrentTag::TagInt: return b ? 1 : 0;
    case IWemCurrentTag::TagLong: return qlonglong(b ? 1 : 0);
    case IWemCurrentTag::TagDouble: return b ? 1.0 : 0.0;
    default: return b ? QStringLiteral("on") : QStringLiteral("off");
    }
}

QVariant fromLong(qint64 l, int to)
{
    switch (to) {
    case IWemCurrentTag::TagBool: return l != 0;
    // Keeps the low 32 bits instead of clamping as fromDouble does: 4294967297 gives 1 and
    // 2147483648 gives -2147483648.
    case IWemCurrentTag::TagInt: return static_cast<qint32>(static_cast<quint32>(l));
    case IWemCurrentTag::TagLong: return qlonglong(l);
    case IWemCurrentTag::TagDouble: return double(l);
    default: return QString::number(l);
    }
}

// Integers are cut toward zero and clamped: -3.9 gives -3 and 3e9 gives 2147483647 as TagInt. The
// bool test looks at the uncut value, so 0.4 is true although its integer is 0.
QVariant fromDouble(double d, int to)
{
    switch (to) {
    case IWemCurrentTag::TagBool: return d != 0.0;
    case IWemCurrentTag::TagInt: return truncated<qint32>(d);
    case IWemCurrentTag::TagLong: return qlonglong(truncated<qint64>(d));
    case IWemCurrentTag::TagDouble: return d;
    // Six significant digits, so 1234567.0 becomes "1.23457e+06".
    default: return QString::number(d, 'g', 6);
    }
}

// Only the exact text "on" is true; "1" and "ON" are false. Text that does not parse as the target
// type gives zero, so "2.5" is 0 as TagInt but 2.5 as TagDouble.
QVariant fromString(const QString &s, int to)
{
    bool ok = false;
    switch (to) {
    case IWemCurrentTag::TagBool: return s == QLatin1String("on");
    case IWemCurrentTag::TagInt: {
        const int i = s.toInt(&ok, 10);
        return ok ? i : 0;
    }
    case IWemCurrentTag::TagLong: {
        const qlonglong l = s.toLongLong(&ok, 10);
        return ok ? l : qlonglong(0);
    }
    case IWemCurrentTag::TagDouble: {
        const double d = s.toDouble(&ok);
        return ok ? d : 0.0;
    }
    default: return s;
    }
}

} // namespace

FakeTagProvider::FakeTagProvider(QObject *parent)
    : WemDataProvider(parent)
{
}

// Works in two steps: the source type picks the helper, then the helper picks the result by target
// type. TagInt shares the 64-bit path with TagLong, and an unknown source code is treated as text.
QVariant FakeTagProvider::convert(const QVariant &value, int fromType, int toType)
{
    switch (fromType) {
    case TagBool: return fromBool(value.toBool(), toType);
    case TagInt: return fromLong(value.toInt(), toType);
    case TagLong: return fromLong(value.toLongLong(), toType);
    case TagDouble: return fromDouble(value.toDouble(), toType);
    default: return fromString(value.toString(), toType);
    }
}

int FakeTagProvider::addTag(const QString &name, int type, const QVariant &value)
{
    if (type < TagBool || type > TagString)
        type = TagInt;
    m_tags.append({name, type, convert(value, typeOf(value), type)});
    const QString key = name.toCaseFolded();
    // The first tag of a name keeps the look-up entry. After "Pump" and "PUMP" are added as 0 and
    // 1, both names find 0, and the second is reached only by its index.
    if (!m_index.contains(key))
        m_index.insert(key, m_tags.size() - 1);
    ++m_listSerial;
    return m_tags.size() - 1;
}

void FakeTagProvider::setValue(const QString &name, const QVariant &value)
{
    setValue(find(name), value);
}

void FakeTagProvider::setValue(int index, const QVariant &value)
{
    if (index < 0 || index >= m_tags.size())
        return;
    Tag &tag = m_tags[index];
    // The tag's type stays fixed and the value adapts to it: 3.7 set on a TagInt tag is stored as
    // 3.
    tag.value = convert(value, typeOf(value), tag.type);
}

QVariant FakeTagProvider::value(const QString &name) const
{
    return value(find(name));
}

// The name must match in case, unlike look-ups. Logged text that is not a number comes out as 0.
QList<int> FakeTagProvider::writesTo(const QString &name) const
{
    QList<int> values;
    for (const Write &w : m_writes)
        if (w.name == name)
            values << w.value.toInt();
    return values;
}

QString FakeTagProvider::tagName(int index) const
{
    return index >= 0 && index < m_tags.size() ? m_tags.at(index).name : QString();
}

QVariant FakeTagProvider::value(int index) const
{
    return index >= 0 && index < m_tags.size() ? m_tags.at(index).value : QVariant();
}

// The title is answered by faultText and the text by stateText. Both default to empty, so
// setFault(false) also wipes the old texts.
void FakeTagProvider::setFault(bool fault, const QString &title, const QString &text)
{
    m_fault = fault;
    m_faultText = title;
    m_stateText = text;
}

bool FakeTagProvider::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(parent)
    Q_UNUSED(mode)
    return true;
}

void FakeTagProvider::start(ProcessController *controller)
{
    m_controller = controller;
    // Without a controller the registration is skipped, but the base class is still started.
    if (controller)
        controller->addServer(this);
    WemDataProvider::start(controller);
}

void FakeTagProvider::open()
{
    m_open = true;
    ++m_opens;
}

void FakeTagProvider::close()
{
    m_open = false;
    ++m_closes;
}

// The key must be folded exactly as in addTag. Readiness is not checked here, so the test can set
// values by name before the provider is ready.
int FakeTagProvider::find(const QString &name) const
{
    return m_index.value(name.toCaseFolded(), NoSuchTag);
}

// The pointer refers into m_tags, so it must not be kept across a change of the tag list.
const FakeTagProvider::Tag *FakeTagProvider::usable(int index) const
{
    if (!m_ready || index < 0 || index >= m_tags.size())
        return nullptr;
    return &m_tags.at(index);
}

QVariant FakeTagProvider::read(int index, int asType)
{
    // Counted before the index is checked, so reads that end in a neutral value count too.
    ++m_reads;
    if (const Tag *tag = usable(index))
        return convert(tag->value, tag->type, asType);
    return convert(QString(), TagString, asType);
}

// An unusable index drops the write with no log entry. The source type comes from the setter
// called: setDouble with 2.9 on a TagInt tag logs 2, and a later read still gives the old value.
void FakeTagProvider::write(int index, const QVariant &value, int fromType)
{
    if (const Tag *tag = usable(index))
        m_writes.append({index, tag->name, convert(value, fromType, tag->type)});
}

int FakeTagProvider::tagType(int index)
{
    const Tag *tag = usable(index);
    return tag ? tag->type : TagInt;
}

bool FakeTagProvider::getBool(int index)
{
    return read(index, TagBool).toBool();
}

int FakeTagProvider::getInt(int index)
{
    return read(index, TagInt).toInt();
}

qint64 FakeTagProvider::getLong(int index)
{
    return read(index, TagLong).toLongLong();
}

double FakeTagProvider::getDouble(int index)
{
    return read(index, TagDouble).toDouble();
}

QString FakeTagProvider::getString(int index)
{
    return read(index, TagString).toString();
}

void FakeTagProvider::setBool(int index, bool value)
{
    write(index, value, TagBool);
}

void FakeTagProvider::setInt(int index, int value)
{
    write(index, value, TagInt);
}

void FakeTagProvider::setLong(int index, qint64 value)
{
    write(index, qlonglong(value), TagLong);
}

void FakeTagProvider::setDouble(int index, double value)
{
    write(index, value, TagDouble);
}

void FakeTagProvider::setString(int index, QString value)
{
    write(index, value, TagString);
}

int FakeTagProvider::tagIndex(QString name)
{
    ++m_lookups;
    // A table that is not ready answers with a different code from an unknown name, so the caller
    // can tell the two apart. The look-up is counted in both cases.
    if (!m_ready)
        return TagsNotLoaded;
    return find(name);
}

int FakeTagProvider::readValue(int index)
{
    return getInt(index);
}

void FakeTagProvider::writeValue(int index, int value)
{
    if (!m_readOnly)
        setInt(index, value);
}

QString FakeTagProvider::readText(int index)
{
    return getString(index);
}

void FakeTagProvider::writeText(int index, QString value)
{
    if (!m_readOnly)
        setString(index, value);
}

// Builds one map per string tag ending the marker with 0, joined with its numbered continuations.
// "M1 a b" in tag 0 and "c d" in tag 1 give module M1 with channels a, b, c, d. The maps are
// allocated here and no pointer is kept, so ownership passes with the list.
void FakeTagProvider::channelMaps(QList<IOModChanMap *> &maps)
{
    if (!m_ready)
        return;
    const QString marker = QStringLiteral("SYSTEM.CHANNELMAP.0");
    for (const Tag &tag : qAsConst(m_tags)) {
        if (tag.type != TagString || !tag.name.contains(marker))
            continue;
        QStringList words = tag.value.toString().split(QLatin1Char(' '));
        // Drops the final "0", leaving a base to which 1, 2 and so on are added.
        const QString base = tag.name.left(tag.name.size() - 1);
        for (int n = 1;; ++n) {
            const QString nextName = base + QString::number(n);
            const Tag *next = nullptr;
            for (const Tag &candidate : qAsConst(m_tags)) {
                if (candidate.name == nextName) {
                    next = &candidate;
                    break;
                }
            }
            // The first missing number ends the chain: with 1, 2 and 4 present, 4 is not read.
            if (!next)
                break;
            words += convert(next->value, next->type, TagString).toString().split(QLatin1Char(' '));
        }
        auto *map = new IOModChanMap;
        map->module = words.value(0);
        map->channels = words.mid(1);
        maps.append(map);
    }
}
