/*
 * Turns a visual's semicolon-separated control text into the keyed map handed to an action
 * controller, and writes operator actions to the journal through the message store. The store is
 * reached through the process controller kept between start and workStop, so the member
 * writeJournal records only in that span. The map functions and the static writeJournal use no
 * instance state.
 */
#include "visual/useractioncontroller.h"

#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "core/wemfunctions.h"
#include "providers/db/iwemmessagestore.h"

#include <QStringList>

namespace {
constexpr int firstMappedField = 0;
constexpr int mappedFields = 4;
constexpr int wholeTextKey = 1;
} // namespace

UserActionController::UserActionController(QObject *parent)
    : VisBase(parent)
{
}

void UserActionController::start(ProcessController *controller)
{
    m_controller = controller;
    VisBase::start(controller);
}

void UserActionController::workStop()
{
    VisBase::workStop();
    m_controller = nullptr;
}

UserActionParams UserActionController::paramsFromCtrlInfo(const QString &ctrlInfo)
{
    UserActionParams params;
    const QStringList fields = ctrlInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 2) {
        params.insert(wholeTextKey, ctrlInfo);
        return params;
    }
    // Keys are field positions: "a;;c" gives 0 = a and 2 = c with no key 1, so whoever reads the
    // map must allow for an absent key.
    for (int i = firstMappedField; i < mappedFields && i < fields.size(); ++i) {
        if (!fields.at(i).isEmpty())
            params.insert(i, fields.at(i));
    }
    return params;
}

UserActionParams UserActionController::buttonParams(const QString &ctrlInfo, const QString &textUnselected)
{
    UserActionParams params = paramsFromCtrlInfo(ctrlInfo);
    // Tested on the text, not on the map: "Pump" gives 1 = Pump and 2 = the caption, while "Pump;"
    // has two fields, gives only 0 = Pump and gets no caption.
    if (!ctrlInfo.contains(QLatin1Char(';')))
        params.insert(2, textUnselected);
    return params;
}

void UserActionController::writeJournal(ProcessController *controller, VisualProject *project,
                                        const QString &messageText, int textColour, int backColour,
                                        const QString &objectName, const QString &text)
{
    if (!controller)
        return;
    IWemMessageStore *store = controller->messageStore();
    if (!store)
        return;
    int userId = -1;
    int placeId = -1;
    if (project) {
        // A project without a current user still supplies its work-place id; only the user id
        // stays -1.
        if (WemUser *user = project->user())
            userId = user->id;
        placeId = project->placeId();
    }
    store->saveMessageText(messageText, textColour, backColour, objectName, text, userId, placeId);
}

void UserActionController::writeJournal(const QString &messageText, const QColor &textColour,
                                        const QColor &backColour, const QString &objectName, const QString &text)
{
    writeJournal(m_controller, visualProject(), messageText, colorToInt(textColour), colorToInt(backColour),
                 objectName, text);
}
