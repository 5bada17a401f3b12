#include "propedit/pewscript.h"

#include "propedit/scripteditor.h"

#include <QShowEvent>

PewScript::PewScript(QWidget *parent)
    : PewButtonEditor(parent)
{
}

void PewScript::setScript(const QStringList &lines)
{
    m_lines = lines;
}

void PewScript::setObject(QObject *object)
{
    m_object = object;
}

void PewScript::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A modal loop run inside the view's show of its cell editor would run before the
    // view has finished opening it; the queued call runs once the view is done. Only the
    // first show opens it: a view that hides and shows its editors again (scrolling)
    // must not bring the dialog back.
    if (m_opened || event->spontaneous())
        return;
    m_opened = true;
    QMetaObject::invokeMethod(this, &PewScript::execExtEditor, Qt::QueuedConnection);
}

void PewScript::execExtEditor()
{
    ScriptEditor editor;
    editor.setScript(m_lines);
    editor.setObject(m_object);
    runDialog(&editor, [this, &editor] { m_lines = editor.script(); });
}
