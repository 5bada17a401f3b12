/*
 * Builds one journal record from the clicked visual and the controller's defaults. It asks nothing
 * and does not fail, so doAction always reports success.
 */
#include "visual/visuniversalctrl.h"

#include "visual/visbutton.h"
#include "visual/visgroupctrl.h"

#include <QStringList>

VisUniversalCtrl::VisUniversalCtrl(QObject *parent)
    : UserActionController(parent)
{
}

bool VisUniversalCtrl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool VisUniversalCtrl::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(params)
    QString message = m_defTextMessage;
    QString object = m_defObjName;
    QString text;
    if (auto *button = qobject_cast<VisButton *>(visual)) {
        // "A;B;C" gives message A, object B and text C, while ";B" keeps the default message and
        // leaves the text empty. Without a semicolon the whole string is the object and the
        // button's unselected caption the text.
        const QStringList parts = button->ctrlInfo().split(QLatin1Char(';'), Qt::KeepEmptyParts);
        if (parts.size() < 2) {
            object = button->ctrlInfo();
            text = button->textUnselected();
        } else {
            if (!parts.at(0).isEmpty())
                message = parts.at(0);
            if (!parts.at(1).isEmpty())
                object = parts.at(1);
            if (parts.size() > 2 && !parts.at(2).isEmpty())
                text = parts.at(2);
        }
    }
    writeJournal(message, m_textColor, m_backgroundColor, object, text);
    return true;
}
