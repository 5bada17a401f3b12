/*
 * Writes a position set out as text for the cell and edits it as a typed set in a
 * PewWemPositionSet. The base class handles the widget's commit and cancel; the set itself passes
 * through setEditorData() and editorData().
 */
#include "propedit/propedtwemposset.h"

#include "propedit/pewwempositionset.h"

PropEdtWemPosSet::PropEdtWemPosSet(QMetaProperty property, PropEdt *parentItem)
    : PropEdtSelfCommit(property, parentItem)
{
}

QVariant PropEdtWemPosSet::value(QObject *object, bool display) const
{
    // A value that does not convert reads as an empty list.
    const WemPositionSet list = read(object).value<WemPositionSet>();
    if (!display)
        return QVariant::fromValue(list);
    if (list.isEmpty())
        return QStringLiteral("[empty]");
    QStringList points;
    // Each point becomes one text before joining, so the comma and blank stand between points and
    // not after the last: (-5,0) and (7,12) give "[(-5,0), (7,12)]".
    for (const QPoint &point : list)
        points << QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
    return QStringLiteral("[") + points.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QWidget *PropEdtWemPosSet::createEditor(QWidget *parent)
{
    auto *editor = new PewWemPositionSet(parent);
    connectEditor(editor);
    return editor;
}

void PropEdtWemPosSet::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *widget = qobject_cast<PewWemPositionSet *>(editor))
        widget->setPositions(value.value<WemPositionSet>());
}

QVariant PropEdtWemPosSet::editorData(QWidget *editor) const
{
    if (auto *widget = qobject_cast<PewWemPositionSet *>(editor))
        return QVariant::fromValue(widget->positions());
    // An invalid QVariant marks a widget of another class, whereas a set with no points is still
    // returned as a valid, empty set.
    return QVariant();
}
