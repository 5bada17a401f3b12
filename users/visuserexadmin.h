#pragma once

#include "core/wemlink.h"
#include "users/userexadmingate.h"
#include "visual/visbase.h"

#include <QPoint>
#include <QPointer>
#include <QSize>

class ProcessController;
class UserExAdminWdg;

// The user administration frame on a screen of the project. While the controller works
// and the logged-in user may administer users, the frame is filled; otherwise it is empty
// and says why.
class VisUserExAdmin : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(WemLink userEx READ userEx WRITE setUserEx)
    Q_PROPERTY(WemLink cardReader READ cardReader WRITE setCardReader)
public:
    Q_INVOKABLE explicit VisUserExAdmin(QObject *parent = nullptr);
    ~VisUserExAdmin() override;

    QWidget *widget() override;
    UserExAdminWdg *frame() const { return m_frame; }
    // The project's gate, from the start on; null without a project above.
    UserExAdminGate *gate() const { return m_gate; }

    QPoint pos() const;
    void setPos(const QPoint &pos);
    QSize size() const;
    void setSize(const QSize &size);
    WemLink userEx() const { return m_userEx; }
    void setUserEx(const WemLink &link) { m_userEx = link; }
    WemLink cardReader() const { return m_cardReader; }
    void setCardReader(const WemLink &link) { m_cardReader = link; }

    // Registers for refresh and hands the linked store and reader to the frame; links
    // changed later count from the next start.
    void start(ProcessController *controller) override;
    // The frame empties: a stopped project administers nothing.
    void workStop() override;
    // The target's frame takes this frame's place and size.
    void copyContentTo(Component *target) override;
    // Only on a VisContainer.
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState();

private:
    void applyState();

    UserExAdminWdg *m_frame;
    QPointer<UserExAdminGate> m_gate;
    QPointer<ProcessController> m_controller;
    WemLink m_userEx;
    WemLink m_cardReader;
};
