#pragma once

#include "propedit/propedt.h"

// A sub-row of a composite row (a coordinate, a size's width or height, a font's point
// size): its name, value and writes are its parent's childName, childValue and
// setChildValue for it, so the parent decides what the part means. The delegate edits it
// with its own editor for the value's type.
class PropEdtSubInt : public PropEdt
{
    Q_OBJECT
public:
    PropEdtSubInt(QMetaProperty property, PropEdt *parentItem);

    QString name() const override;
    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
};
