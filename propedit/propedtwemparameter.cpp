/*
 * Shows whether a parameter list is empty and edits the list in a PewWemParameterList.
 * connectEditor() ties the widget's signals to the base class, and the list goes in and out
 * wrapped in a QVariant.
 */
#include "propedit/propedtwemparameter.h"

#include "propedit/pewwemparameterlist.h"

PropEdtWemParameter::PropEdtWemParameter(QMetaProperty property, PropEdt *parentItem)
    : PropEdtSelfCommit(property, parentItem)
{
}

QVariant PropEdtWemParameter::value(QObject *object, bool display) const
{
    // A value that does not convert reads as an empty list.
    const WemParameterList list = read(object).value<WemParameterList>();
    // The edit value must stay a WemParameterList, because setEditorData() unwraps that type and a
    // display text would convert to an empty list.
    if (!display)
        return QVariant::fromValue(list);
    if (list.isEmpty())
        return QStringLiteral("[empty]");
    return QStringLiteral("[ParameterList]");
}

QWidget *PropEdtWemParameter::createEditor(QWidget *parent)
{
    auto *editor = new PewWemParameterList(parent);
    connectEditor(editor);
    return editor;
}

void PropEdtWemParameter::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *widget = qobject_cast<PewWemParameterList *>(editor))
        widget->setParameters(value.value<WemParameterList>());
}

QVariant PropEdtWemParameter::editorData(QWidget *editor) const
{
    if (auto *widget = qobject_cast<PewWemParameterList *>(editor))
        return QVariant::fromValue(widget->parameters());
    // A widget of another class gives an invalid QVariant, which is distinct from a list emptied
    // in the editor.
    return QVariant();
}
