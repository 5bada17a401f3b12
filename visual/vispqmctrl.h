#pragma once

#include "core/wemuser.h"
#include "visual/useractioncontroller.h"

#include <QColor>
#include <QString>

// Signs an operator action into the journal: a configured right of the current user
// (after the card the user's rules ask for), the question at map position 3, then the
// journal record of map positions 0 to 2, or the controller's own texts where the map has
// none, in the controller's colours. Indicators use its confirmAction before their pop-up
// and its actionDone after a change.
class VisPQMCtrl : public UserActionController
{
    Q_OBJECT
    Q_PROPERTY(QString messageType READ messageType WRITE setMessageType)
    Q_PROPERTY(QString messageObject READ messageObject WRITE setMessageObject)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(WemUser::Privilege privilege READ privilege WRITE setPrivilege)
public:
    Q_INVOKABLE explicit VisPQMCtrl(QObject *parent = nullptr);

    QString messageType() const { return m_messageType; }
    QString messageObject() const { return m_messageObject; }
    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    WemUser::Privilege privilege() const { return m_privilege; }

    bool canBeChildOf(Component *parent, int mode) override;

    // confirmAction, then actionDone.
    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams params) override;
    // Always true; records when the project has a message store.
    bool actionDone(UserActionParams params) override;

public slots:
    void setMessageType(QString text) { m_messageType = text; }
    void setMessageObject(QString text) { m_messageObject = text; }
    void setTextColor(QColor color) { m_textColor = color; }
    void setBackgroundColor(QColor color) { m_backgroundColor = color; }
    void setPrivilege(WemUser::Privilege privilege) { m_privilege = privilege; }

private:
    QString m_messageType;
    QString m_messageObject;
    QColor m_textColor{0, 0, 0};
    QColor m_backgroundColor{255, 255, 255};
    WemUser::Privilege m_privilege = WemUser::NOT_CHECK;
};
