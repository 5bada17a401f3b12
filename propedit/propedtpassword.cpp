/*
 * Keeps a stored text out of the view: the cell gets a constant mask, an edit request gets an
 * empty string, and the line edit's modified flag decides whether typed text or an invalid
 * QVariant comes back.
 */
#include "propedit/propedtpassword.h"

#include "core/componentxml.h"

#include <QLineEdit>

PropEdtPassword::PropEdtPassword(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

bool PropEdtPassword::isPasswordName(const QString &propertyName)
{
    return ComponentXml::isPasswordName(propertyName);
}

QString PropEdtPassword::mask()
{
    return QStringLiteral("********");
}

QVariant PropEdtPassword::value(QObject *object, bool display) const
{
    Q_UNUSED(object)
    return display ? mask() : QString();
}

int PropEdtPassword::editorKind() const
{
    return ItemEditor;
}

QWidget *PropEdtPassword::createEditor(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void PropEdtPassword::setEditorData(QWidget *editor, const QVariant &value)
{
    Q_UNUSED(value)
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->clear();
        // Reset after clear(), so that emptying the field does not count as an edit in
        // editorData().
        edit->setModified(false);
    }
}

QVariant PropEdtPassword::editorData(QWidget *editor) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // Text typed and then deleted again leaves the flag set, so it comes back as an empty string.
    if (!edit || !edit->isModified())
        return QVariant();
    return edit->text();
}
