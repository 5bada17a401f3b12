#pragma once

#include "propedit/propedt.h"

class PropEdtSubInt;

// Common body of the point and size rows: a summary of the two parts and a sub-row for
// each ("x" and "y", or "width" and "heihgt"). A part written into an object replaces
// only that part of the object's own value. The floating-point kinds keep a written part
// in single precision, as the report objects store it.
class PropEdtPair : public PropEdt
{
    Q_OBJECT
public:
    enum Kind { Point, PointF, Size, SizeF };

    ~PropEdtPair() override;

    QVariant value(QObject *object, bool display) const override;
    PropEdt *child(int row) const override;
    int childCount() const override;
    QString childName(const PropEdt *child) const override;
    QVariant childValue(const PropEdt *child, QObject *object, bool display) const override;
    void setChildValue(const PropEdt *child, QObject *object, const QVariant &value) override;
    int editorKind() const override;

protected:
    PropEdtPair(Kind kind, QMetaProperty property, PropEdt *parentItem);

private:
    bool isFloating() const { return m_kind == PointF || m_kind == SizeF; }
    // The object's value as its two parts.
    void parts(QObject *object, double *first, double *second) const;
    QVariant valueOf(double first, double second) const;
    QString partText(double part) const;

    Kind m_kind;
    PropEdtSubInt *m_first;
    PropEdtSubInt *m_second;
};
