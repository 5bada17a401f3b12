#include "visual/vissubuniteditor.h"

#include "visual/useractioncontroller.h"

#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "providers/db/iwemmessagestore.h"

VisSubUnitEditor::VisSubUnitEditor(QObject *parent)
    : Component(parent)
{
}

void VisSubUnitEditor::init(ProcessController *controller, VisualProject *project)
{
    m_processController = controller;
    m_visualProject = project;
}

ProcessController *VisSubUnitEditor::processController() const
{
    return m_processController;
}

VisualProject *VisSubUnitEditor::visualProject() const
{
    return m_visualProject;
}

void VisSubUnitEditor::writeUserAction(const UserActionKind &kind, const QString &objectName, const QString &text)
{
    // The same record as every operator action of the controllers.
    UserActionController::writeJournal(m_processController, m_visualProject, QString::fromUtf8(kind.messageText),
                                       kind.textColour, kind.backColour, objectName, text);
}
