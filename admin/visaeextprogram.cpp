/*
 * Plugs the page of external programs into the panel framework: start does nothing, one kind of
 * parent is accepted, and each createWidget call makes a new page without a parent.
 */
#include "admin/visaeextprogram.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeextprogramwdg.h"

VisAEExtProgram::VisAEExtProgram(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAEExtProgram::VisAEExtProgram()
    : VisAEExtProgram(nullptr)
{
}

void VisAEExtProgram::start(ProcessController *controller)
{
    Q_UNUSED(controller)
}

bool VisAEExtProgram::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

QWidget *VisAEExtProgram::createWidget()
{
    return new VisAEExtProgramWdg;
}
