/*
 * Shows a component path in a read-only line edit and lets the button replace it through the
 * component chooser. open() loads the parameter's title and value and takes the project as the
 * chooser's root. changeParentName() writes the choice back, shows the stored value and emits
 * dataChange.
 */
#include "editor/templates/tpeparent.h"

#include "app/wemproject.h"
#include "core/component.h"
#include "editor/projecteditor.h"
#include "editor/templates/templateparametr.h"
#include "propedit/componentchoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPEParent::TPEParent(QWidget *parent)
    : TemplateParameterEditor(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QPushButton(QStringLiteral("..."), this))
{
    m_edit->setReadOnly(true);
    m_button->setFixedWidth(30);
    rowLayout()->addWidget(m_edit);
    rowLayout()->addWidget(m_button);
    connect(m_button, &QPushButton::released, this, &TPEParent::changeParentName);
}

Component *TPEParent::chooseRoot() const
{
    return m_root;
}

void TPEParent::open()
{
    if (!m_parameter)
        return;
    titleLabel()->setText(m_parameter->displayTitle());
    m_edit->setText(m_parameter->value());
    m_root = m_projectEditor ? m_projectEditor->project() : nullptr;
}

void TPEParent::changeParentName()
{
    if (!m_parameter)
        return;
    // The project opened since open() took the root has replaced it.
    if (!m_root && m_projectEditor)
        m_root = m_projectEditor->project();
    QPointer<TPEParent> self(this);
    Component *chosen = nullptr;
    const bool accepted = chooseComponent(this, m_root, nullptr, chosen);
    // The chooser ran its own event loop: the page, or the template, may be gone.
    if (!self || !m_parameter)
        return;
    // Accepting with no component chosen stores an empty path, while cancelling keeps the old
    // value.
    if (accepted)
        m_parameter->setValue(chosen ? Component::fullName(chosen) : QString());
    // Read back from the parameter, so the edit shows what is stored and not what was asked for.
    m_edit->setText(m_parameter->value());
    emit dataChange(this);
}

void TPEParent::editFinished()
{
    if (!m_parameter)
        return;
    m_parameter->setValue(m_edit->text());
    emit dataChange(this);
}
