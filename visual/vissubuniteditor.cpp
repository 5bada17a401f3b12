#include "visual/vissubuniteditor.h"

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
    if (!m_processController)
        return;
    IWemMessageStore *store = m_processController->messageStore();
    if (!store)
        return;
    int userId = -1;
    int placeId = -1;
    if (m_visualProject) {
        userId = m_visualProject->user()->id;
        placeId = m_visualProject->placeId();
    }
    store->saveMessageText(QString::fromUtf8(kind.messageText), kind.textColour, kind.backColour, objectName, text,
                           userId, placeId);
}
