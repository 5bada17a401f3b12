/*
 * Makes rows for three script properties and carries their lines between the property and a
 * PewScript widget. create() binds the inspected object to the row, createEditor() passes it on to
 * the widget, and the inherited accept() and reject() answer the widget's signals.
 */
#include "propedit/propedtscript.h"

#include "propedit/pewscript.h"

PropEdtScript::PropEdtScript(QMetaProperty property, PropEdt *parentItem)
    : PropEdtStringList(property, parentItem)
{
}

PropEdt *PropEdtScript::create(QObject *object, const QMetaProperty &property)
{
    // The comparison is exact and case-sensitive, so "Script" gets no script row.
    const QLatin1String name(property.name());
    if (name != QLatin1String("script") && name != QLatin1String("cmdScript")
        && name != QLatin1String("refreshScript"))
        return nullptr;
    auto *item = new PropEdtScript(property, nullptr);
    item->setObject(object);
    return item;
}

void PropEdtScript::setObject(QObject *object)
{
    m_object = object;
}

QWidget *PropEdtScript::createEditor(QWidget *parent)
{
    auto *editor = new PewScript(parent);
    // A component deleted since the row was made arrives here as null, because m_object is a weak
    // pointer.
    editor->setObject(m_object);
    connect(editor, &PewScript::commitData, this, &PropEdtScript::accept);
    connect(editor, &PewScript::cancel, this, &PropEdtScript::reject);
    return editor;
}

void PropEdtScript::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *script = qobject_cast<PewScript *>(editor))
        script->setScript(value.toStringList());
}

QVariant PropEdtScript::editorData(QWidget *editor) const
{
    if (auto *script = qobject_cast<PewScript *>(editor))
        return script->script();
    return QVariant();
}
