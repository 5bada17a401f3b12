/*
 * Shows a value only by its type name and lets a string list be changed in a modal text editor. An
 * accepted edit stays in the stored value until the owner fetches it; no signal announces it.
 */
#include "propedit/propertyeditorneedext.h"

#include "core/wemmodal.h"
#include "propedit/texteditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

PropertyEditorNeedExt::PropertyEditorNeedExt(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(QStringLiteral("???"), this))
{
    setAutoFillBackground(true);
    m_label->setTextFormat(Qt::PlainText);
    auto *button = new QPushButton(QStringLiteral("..."), this);
    button->setFixedWidth(25);
    connect(button, &QPushButton::clicked, this, &PropertyEditorNeedExt::editValue);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(1);
    layout->addWidget(m_label);
    layout->addWidget(button);
}

void PropertyEditorNeedExt::setValue(const QVariant &value)
{
    m_value = value;
    m_label->setText(QStringLiteral("[%1]").arg(QString::fromLatin1(value.typeName())));
}

void PropertyEditorNeedExt::editValue()
{
    if (!m_value.isValid() || m_value.userType() != QMetaType::QStringList)
        return;
    TextEditor editor;
    editor.setText(m_value.toStringList());
    // The modal loop can outlive this widget, so the guard is tested before m_value is written.
    QPointer<PropertyEditorNeedExt> self(this);
    const int result = WemModal::exec(&editor);
    if (self && result == QDialog::Accepted)
        m_value = editor.text();
}
