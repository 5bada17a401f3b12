#pragma once

#include "equipment/eqvalve.h"

#include <QString>

// A gate valve: two end positions (closed and open), a control output per direction and
// a position input per direction, driven by the plant controller. Its tags are named
// from the tag base path + ".ZDVA_" + tagName (EqValve): "_Sost" holds the state code
// 0 .. 8 (stateText), bits 0-1 of "_Control" the control mode. The control word of a
// mode is computed from the value read at the last refresh.
class EqZDVA : public EqValve
{
    Q_OBJECT
    Q_PROPERTY(QString closedName READ closedName WRITE setClosedName)
    Q_PROPERTY(QString openedName READ openedName WRITE setOpenedName)
public:
    // Control modes of setControlMode and controlMode. Note the crossing of the bits:
    // manual open is 11, manual closed 10.
    enum ControlMode {
        AutomaticMode = 0,    // bits 00
        ManualOffMode = 1,    // bits 01
        ManualOpenMode = 2,   // bits 11
        ManualClosedMode = 3, // bits 10
    };

    Q_INVOKABLE explicit EqZDVA(QObject *parent = nullptr);

    // The stored name, or "Закрыто" / "Открыто" while none is stored; so a valve whose
    // names were never set is saved with the defaults.
    QString closedName() const;
    QString openedName() const;

    // The text of a state code, with this valve's names; "???" outside 0 .. 8.
    QString stateText(int code) const;
    int controlMode() const;

    // Bits 4-7 of the last "_Control" value are kept, the rest cleared and the mode's
    // bits set. A mode other than the four is refused (logged, nothing queued).
    void setControlMode(int mode);
    // Modes 1, 2 and 3.
    bool isManual() const override;
    QString tagBase() const override;
    // A heading, the four channels, the two times and the four fields of "_Flags".
    void declareParameters(EqDynamicParameters *table) override;

public slots:
    void setClosedName(const QString &closedName) { m_closedName = closedName; }
    void setOpenedName(const QString &openedName) { m_openedName = openedName; }

private:
    QString m_closedName;
    QString m_openedName;
};
