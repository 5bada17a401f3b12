/*
 * Opens a tag list dialog for the visual that was activated. Each activation builds a new dialog,
 * fills it from the settings file, hands it the history provider found through the link, and
 * places it on the visual's screen before showing it. The dialog is not modal and owns itself, so
 * the controller keeps only a guarded pointer to the newest one.
 */
#include "messages/vistaghistorycontroller.h"

#include "core/classlogger.h"
#include "core/runwindows.h"
#include "core/settingsfile.h"
#include "core/wemfunctions.h"
#include "messages/tagslistwdg.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/visbase.h"
#include "visual/visgroupctrl.h"

#include <QSettings>

VisTagHistoryController::VisTagHistoryController(QObject *parent)
    : UserActionController(parent)
{
}

VisTagHistoryController::VisTagHistoryController()
    : VisTagHistoryController(nullptr)
{
}

VisTagHistoryController::~VisTagHistoryController() = default;

TagsListWdg *VisTagHistoryController::lastDialog() const
{
    return m_lastDialog;
}

bool VisTagHistoryController::canBeChildOf(Component *parent, int mode)
{
    // The cast also gives null for a null parent, so that is refused too.
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

void VisTagHistoryController::copyContentTo(Component *target)
{
    if (auto *other = qobject_cast<VisTagHistoryController *>(target))
        other->setGetLink(m_getLink);
}

void VisTagHistoryController::readTagsList(TagsListWdg *dialog)
{
    const std::unique_ptr<QSettings> file = settingsfile::open(QStringLiteral("tags_list.ini"), WEM_SENDER);
    // Without the file the dialog still opens, just with no groups.
    if (!file)
        return;
    const QStringList groups = file->childGroups();
    for (const QString &group : groups) {
        // Keys are read relative to the open group, so endGroup() must close it before the next
        // one; otherwise the second group would be looked up inside the first.
        file->beginGroup(group);
        const QString legend = file->value(QStringLiteral("legend")).toString();
        const QString tags = file->value(QStringLiteral("tags")).toString();
        const QString name = file->value(QStringLiteral("name")).toString();
        // The name shown comes from the "name" key, not from the section title: a section [g1]
        // with name=Boiler is added as "Boiler".
        dialog->addGroup(name, tags, legend);
        file->endGroup();
    }
}

bool VisTagHistoryController::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(params)
    auto *dialog = new TagsListWdg;
    // It has no parent and nothing here deletes it, so closing has to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_lastDialog = dialog;
    readTagsList(dialog);
    Component *provider = m_getLink.object();
    // A link to a component that is no tag history counts as no provider.
    dialog->setTagHistory(provider ? qobject_cast<IWemTagHistory *>(provider) : nullptr);
    // On the screen of the picture or button that asked for it, not on the first one.
    QWidget *anchor = nullptr;
    if (auto *base = qobject_cast<VisBase *>(visual))
        anchor = base->widget();
    // Only the corner is taken from the screen area; the dialog keeps its own size.
    placeOnScreen(dialog, QRect(screenAreaOf(anchor).topLeft(), dialog->size()));
    RunWindows::tie(dialog, this);
    dialog->show();
    return true;
}

bool VisTagHistoryController::confirmAction(UserActionParams params)
{
    Q_UNUSED(params)
    return true;
}

bool VisTagHistoryController::actionDone(UserActionParams params)
{
    Q_UNUSED(params)
    return true;
}
