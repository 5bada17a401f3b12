/*
 * Edits a parameter as plain text: open() copies its title and value into the widgets, and
 * editFinished(), run when Return is pressed or the edit loses focus, stores the text and emits
 * dataChange.
 */
#include "editor/templates/tpestring.h"

#include "editor/templates/templateparametr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TPEString::TPEString(QWidget *parent)
    : TemplateParameterEditor(parent)
    , m_edit(new QLineEdit(this))
{
    rowLayout()->addWidget(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &TPEString::editFinished);
}

void TPEString::open()
{
    if (!m_parameter)
        return;
    titleLabel()->setText(m_parameter->displayTitle());
    m_edit->setText(m_parameter->value());
}

void TPEString::editFinished()
{
    if (!m_parameter)
        return;
    m_parameter->setValue(m_edit->text());
    emit dataChange(this);
}
