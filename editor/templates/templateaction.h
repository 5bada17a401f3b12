#pragma once

#include <QObject>
#include <QString>

// One signal-to-slot action of a template part: the signal of the part's component, the
// link path of the receiver and the receiver's slot.
class TemplateAction : public QObject
{
    Q_OBJECT
public:
    explicit TemplateAction(QObject *parent = nullptr);

    QString signal() const { return m_signal; }
    void setSignal(const QString &signal) { m_signal = signal; }
    QString target() const { return m_target; }
    void setTarget(const QString &target) { m_target = target; }
    QString slot() const { return m_slot; }
    void setSlot(const QString &slot) { m_slot = slot; }

private:
    QString m_signal;
    QString m_target;
    QString m_slot;
};
