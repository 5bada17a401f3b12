/*
 * Edits a string list in a TextEditor; the lambda reads that local editor, which lives until
 * runDialog has returned.
 */
#include "propedit/pewstringlist.h"

#include "propedit/texteditor.h"

PewStringList::PewStringList(QWidget *parent)
    : PewButtonEditor(parent)
{
}

void PewStringList::setList(const QStringList &lines)
{
    m_lines = lines;
}

void PewStringList::execExtEditor()
{
    TextEditor editor;
    editor.setText(m_lines);
    runDialog(&editor, [this, &editor] { m_lines = editor.text(); });
}
