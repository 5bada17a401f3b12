#pragma once

#include "equipment/visvalveeditor.h"

#include <QFont>
#include <QPointer>

class EqZDVA;

// The sub-panel of a gate valve in the unit panel: the valve's state as text, its
// control mode (automatic, manual off, manual closed, manual open) and the blocking of
// its position sensors. A press on a mode button sends the mode on the valve sub-panels'
// road (VisValveEditor); a press on the mode already set does the same again.
class VisZdvaEditor : public VisValveEditor
{
    Q_OBJECT
public:
    explicit VisZdvaEditor(QObject *parent = nullptr);

    // Binds the valve (not owned): the title and the names of the two lower buttons.
    void setEquipment(EqZDVA *valve);
    EqZDVA *equipment() const;
    void refreshState() override;

    QPushButton *autoButton() const { return m_auto; }
    QPushButton *offButton() const { return m_off; }
    QPushButton *closedButton() const { return m_closed; }
    QPushButton *openedButton() const { return m_opened; }

public slots:
    void btnClicked();

public:
    // The valve's state history in a trend window, while the tag history is active.
    void showStateHistory();

private:
    void setMode(int mode);
    void showPressed(QPushButton *button, bool pressed);

    QPushButton *m_auto;
    QPushButton *m_off;
    QPushButton *m_closed;
    QPushButton *m_opened;
    QPointer<EqZDVA> m_valve;
    QFont m_normalFont;
    QFont m_pressedFont;
};
