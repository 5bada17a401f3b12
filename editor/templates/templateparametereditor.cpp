/*
 * Builds the row that parameter editors share and chooses the editor class for a parameter. The
 * constructor puts only the title label in the row, so whatever is added through rowLayout() later
 * stands to its right. create() then binds the new editor to its project editor, part and
 * parameter. These are held as guarded pointers, so the getters answer null once the object is
 * deleted.
 */
#include "editor/templates/templateparametereditor.h"

#include "editor/projecteditor.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/tpecheckbox.h"
#include "editor/templates/tpecombobox.h"
#include "editor/templates/tpeparent.h"
#include "editor/templates/tpestring.h"

#include <QHBoxLayout>
#include <QLabel>

TemplateParameterEditor::TemplateParameterEditor(QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new QLabel(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(3);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFixedWidth(100);
    // A title longer than the column goes on to a second line rather than being cut.
    m_title->setWordWrap(true);
    m_row->addWidget(m_title);
}

TemplateParameterEditor *TemplateParameterEditor::create(ProjectEditor *projectEditor, TemplatePart *part,
                                                         TemplateParametr *parameter)
{
    TemplateParameterEditor *editor = nullptr;
    // A null parameter counts as Text; a number outside the enumeration, say 7, also ends in
    // TPEString.
    switch (parameter ? parameter->type() : int(TemplateParametr::Text)) {
    case TemplateParametr::Parent:
        editor = new TPEParent;
        break;
    case TemplateParametr::Choice:
        editor = new TPEComboBox;
        break;
    case TemplateParametr::Flag:
        editor = new TPECheckBox;
        break;
    default:
        editor = new TPEString;
        break;
    }
    // Set before open(), which is virtual and so could not run the subclass's version from the
    // base constructor.
    editor->m_projectEditor = projectEditor;
    editor->m_part = part;
    editor->m_parameter = parameter;
    editor->open();
    return editor;
}

ProjectEditor *TemplateParameterEditor::projectEditor() const
{
    return m_projectEditor;
}

TemplatePart *TemplateParameterEditor::part() const
{
    return m_part;
}

TemplateParametr *TemplateParameterEditor::parameter() const
{
    return m_parameter;
}
