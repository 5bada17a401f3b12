/*
 * Converts enumeration and flag values to and from text through Qt's meta-object data, and keeps a
 * table of type ids by name. Writing and reading flags walk the same bits, limited by
 * flagBitCount(), so a value made of named bits below that limit survives the round trip.
 */
#include "propedit/enumpropertytext.h"

#include "core/cp1251.h"

#include <QHash>
#include <QMetaEnum>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace {

// Bits a flag value can carry: an int has 32, whatever the key count says.
int flagBitCount(const QMetaEnum &enumerator)
{
    return qMin(enumerator.keyCount(), 32);
}

int bitValue(int bit)
{
    // The shift is unsigned because bit 31 does not fit a signed 1.
    return int(1u << bit);
}

QHash<QString, int> &userPropertyTypes()
{
    // Built at the first call, so types can be registered even while other statics are still being
    // initialised.
    static QHash<QString, int> types;
    return types;
}

} // namespace

QString enumPropertyToText(QObject *object, int propertyIndex)
{
    if (!object)
        return QString();
    const QMetaProperty property = object->metaObject()->property(propertyIndex);
    if (!property.isEnumType())
        return QString();
    const QMetaEnum enumerator = property.enumerator();
    const int value = property.read(object).toInt();
    // valueToKey() gives null for a value without a key, which becomes an empty text.
    if (!enumerator.isFlag())
        return QString::fromLatin1(enumerator.valueToKey(value));

    // A set bit without a key of its own still writes its separator: "[A, , B]".
    QString text = QStringLiteral("[");
    // With A=1, B=2, C=4 there are three keys, so bits 0 to 2 are tried; value 5 has bits 0 and 2
    // set and gives "[A, C]".
    for (int bit = 0; bit < flagBitCount(enumerator); ++bit) {
        if (!(value & bitValue(bit)))
            continue;
        // A length of 1 means only the bracket is there, so the first name gets no separator.
        if (text.length() > 1)
            text += QStringLiteral(", ");
        text += QString::fromLatin1(enumerator.valueToKey(bitValue(bit)));
    }
    text += QLatin1Char(']');
    return text;
}

int enumPropertyFromText(QMetaProperty property, QString text)
{
    if (!property.isEnumType())
        return 0;
    const QMetaEnum enumerator = property.enumerator();
    if (!enumerator.isFlag())
        return enumerator.keyToValue(toCp1251(text).constData());

    // The brackets go unchecked: whatever stands first and last is dropped.
    text.remove(0, 1);
    text.chop(1);
    // "[A, C]" has become "A, C" and splits into "A" and "C", which set 1 and 4 and give 5 again.
    // The separator includes the space, so "A,C" stays one unknown name.
    const QStringList names = text.split(QStringLiteral(", "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    int value = 0;
    for (int bit = 0; bit < flagBitCount(enumerator); ++bit) {
        const char *key = enumerator.valueToKey(bitValue(bit));
        // The null test matters: a missing key would turn into an empty string and match the empty
        // entry of "[A, , B]".
        if (key && names.contains(QString::fromLatin1(key), Qt::CaseSensitive))
            value |= bitValue(bit);
    }
    return value;
}

int enumKeyIndex(QMetaProperty property, int value)
{
    const QMetaEnum enumerator = property.enumerator();
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        if (enumerator.value(i) == value)
            return i;
    }
    // The same answer as for a match on the first key, so callers cannot tell the two apart.
    return 0;
}

void registerUserPropertyType(const QString &typeName, int metaTypeId)
{
    userPropertyTypes().insert(typeName, metaTypeId);
}

int userPropertyTypeId(const QString &typeName)
{
    return userPropertyTypes().value(typeName, 0);
}
