#pragma once

#include <QMetaProperty>
#include <QString>

class QObject;

// Text form of enumeration and flag-set properties, as the project file, the clipboard,
// templates and reports store them: the key of a plain enumeration, "[Key1, Key2]" for a
// flag set (bit i named by the first key whose value is exactly 1 << i; bits at or above
// the key count are neither written nor read).

// Empty for a property that is no enumeration (or no object).
QString enumPropertyToText(QObject *object, int propertyIndex);
// -1 for a text that is no key of a plain enumeration; 0 for a property that is no
// enumeration. Names that are no key of a flag set are ignored.
int enumPropertyFromText(QMetaProperty property, QString text);
// Index of the first key with that value; 0 when none has it.
int enumKeyIndex(QMetaProperty property, int value);

// The program-wide table of the value types that the property editors and the XML
// readers and writers recognise by name. A second registration of a name replaces the id.
void registerUserPropertyType(const QString &typeName, int metaTypeId);
// 0 for a name that is not registered, which matches no property's type.
int userPropertyTypeId(const QString &typeName);
