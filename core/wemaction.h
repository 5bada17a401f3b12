#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Component;

// One stored signal-to-slot connection drawn in the editor: when the component that holds
// this action emits the signal, the slot of the receiver is called. The sender is not
// named here; it is the component whose action list holds the action. Texts are method
// signatures as the meta-object gives them ("activated()", "setText(QString)").
//
// An action belongs to at most one component at a time, which deletes it when it is
// destroyed itself; an action deleted while held takes itself out of its holder's list.
class WemAction : public QObject
{
    Q_OBJECT
public:
    explicit WemAction(QObject *parent = nullptr);
    ~WemAction() override;

    QString signal() const;
    void setSignal(const QString &signal);
    QString slot() const;
    void setSlot(const QString &slot);

    // The receiver while it lives, else null.
    QObject *receiver() const;
    void setReceiver(QObject *receiver);

    // Same signal text, same slot text (both exact, letter case included) and the same
    // receiver() result, so two actions whose receivers are gone are equal when their
    // texts are.
    bool equals(const WemAction *other) const;

    // The component whose action list holds this action; null when none does.
    Component *holder() const;

private:
    friend class Component;

    QString m_signal;
    QString m_slot;
    QPointer<QObject> m_receiver;
    Component *m_holder = nullptr;
};
