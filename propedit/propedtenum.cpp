/*
 * Shows an enumeration as text and edits it in a combo box. The two directions carry different
 * data: the editor is filled from a key index, but hands back the key's text, which setValue turns
 * into the number to write.
 */
#include "propedit/propedtenum.h"

#include "core/cp1251.h"
#include "propedit/enumpropertytext.h"

#include <QComboBox>
#include <QMetaEnum>

PropEdtEnum::PropEdtEnum(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

QVariant PropEdtEnum::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    // The index is looked up in the object's own class, where it may differ from that of the row's
    // property.
    if (display)
        return enumPropertyToText(object, object->metaObject()->indexOfProperty(property().name()));
    return enumKeyIndex(property(), read(object).toInt());
}

void PropEdtEnum::setValue(QObject *object, const QVariant &value)
{
    if (!object)
        return;
    bool ok = false;
    // Success is judged by ok and not by the result, because the -1 returned on failure could also
    // be a real enumerator value.
    const int number = property().enumerator().keysToValue(toCp1251(value.toString()).constData(), &ok);
    if (ok)
        write(object, number);
}

int PropEdtEnum::editorKind() const
{
    return ItemEditor;
}

QWidget *PropEdtEnum::createEditor(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    // One entry is added per key, in key order and without skipping duplicates, because
    // setEditorData selects by key index.
    const QMetaEnum enumerator = property().enumerator();
    // Two keys of one value both show the first of them.
    for (int i = 0; i < enumerator.keyCount(); ++i)
        combo->addItem(QString::fromLatin1(enumerator.valueToKey(enumerator.value(i))));
    return combo;
}

void PropEdtEnum::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(value.toInt());
}

QVariant PropEdtEnum::editorData(QWidget *editor) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    return QVariant();
}
