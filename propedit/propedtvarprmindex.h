#pragma once

#include "propedit/propedt.h"

#include <QPointer>

class Component;

// Row of a visual's "varIndex" or "parameterIndex": the index with the full tag name it
// stands for ("3 : Line.T4"), chosen from a combo box of every name of the variable set
// ("eqVarSet") or parameter list ("eqParameters") the inspected component links.
class PropEdtVarPrmIndex : public PropEdt
{
    Q_OBJECT
public:
    PropEdtVarPrmIndex(QMetaProperty property, PropEdt *parentItem);

    // An index row for "varIndex" or "parameterIndex"; null for any other property.
    static PropEdt *create(QObject *object, const QMetaProperty &property);

    // The source becomes the object's linked variable set (asVariableSet) or parameter
    // list; none when the link is empty or names another kind of object.
    void setSource(QObject *object, bool asVariableSet);

    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
    bool paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cell's text for a shown value: the index, " : " and its name (empty beyond
    // the names or without a source).
    QString cellText(const QVariant &shown) const;

private:
    // The source's full tag names, read anew: the set may have changed since.
    QStringList names() const;

    // Weak: the set or list may be deleted while the row lives.
    QPointer<Component> m_varSet;
    QPointer<Component> m_parameterList;
};
