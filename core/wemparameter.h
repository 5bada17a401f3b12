#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One row of an equipment parameter table: a tag, the arithmetic that turns its raw
// integer into the value the operator sees, and back.
class WemParameter
{
public:
    QString name;
    QString tagName;
    // Steps such as "/10" or "+0.5": an operator character and a number with "." as the
    // decimal point.
    QStringList transform;
    // Texts of the raw values 0, 1, 2, ... for a parameter that is an enumeration.
    QStringList values;
    int decimals = 0;

    bool hasTransform() const;
    double fromRaw(int raw) const;
    // Rounds to the nearest integer: the inverted steps rarely land exactly on one
    // (2.3 through "/100" comes out as 229.99999...), and the operator means 230.
    int toRaw(double shown) const;

    bool operator==(const WemParameter &other) const;
    bool operator!=(const WemParameter &other) const { return !(*this == other); }
};

using WemParameterList = QList<WemParameter>;

Q_DECLARE_METATYPE(WemParameter)
Q_DECLARE_METATYPE(WemParameterList)
