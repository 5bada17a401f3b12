#pragma once

#include "propedit/propedt.h"

#include <QList>

// Row of a flag set: shows the bracketed key list and opens into a sub-row per key (bit
// i of the value for row i), or, for an alignment, into a horizontal and a vertical part.
// Each sub-row changes only its own bit or part of each object's own value.
class PropEdtFlags : public PropEdt
{
    Q_OBJECT
public:
    PropEdtFlags(QMetaProperty property, PropEdt *parentItem);
    ~PropEdtFlags() override;

    QVariant value(QObject *object, bool display) const override;
    PropEdt *child(int row) const override;
    int childCount() const override;
    int editorKind() const override;

    int rowOf(const PropEdt *child) const { return m_children.indexOf(const_cast<PropEdt *>(child)); }

private:
    void buildFlagItems();
    QList<PropEdt *> m_children;
};

// Bit b of the flag value, b being its row: a true or false row named by the key of 1 << b
// (empty when no key has that value).
class PropEdtFlag : public PropEdt
{
    Q_OBJECT
public:
    PropEdtFlag(QMetaProperty property, PropEdt *parentItem);

    QString name() const override;
    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;

private:
    int bit() const;
};

// The horizontal (row 0, "H") or vertical (row 1, "V") part of an alignment, chosen in a
// combo box of that part's keys. A write keeps the other part, the absolute bit and the
// baseline bit.
class PropEdtFlagAlignment : public PropEdt
{
    Q_OBJECT
public:
    PropEdtFlagAlignment(QMetaProperty property, PropEdt *parentItem);

    QString name() const override;
    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

private:
    bool isHorizontal() const;
};
