#pragma once

#include "equipment/visvalveeditor.h"

#include <QPointer>

class EqZDVT;
class QComboBox;
class QFrame;

// The sub-panel of a diverter valve in the unit panel: the position as text, an
// indicator that blinks red and yellow while the valve moves, a list to command a
// direction or automatic control, and the blocking of its position sensors. A choice in
// the list (a click or Enter on an item of the open list: neither the wheel nor a key
// of the closed list chooses) or a press on "Блок" goes the valve sub-panels' road
// (VisValveEditor).
class VisZdvtEditor : public VisValveEditor
{
    Q_OBJECT
public:
    explicit VisZdvtEditor(QObject *parent = nullptr);

    // Binds the valve (not owned): the title and the list of its directions.
    void setEquipment(EqZDVT *valve);
    EqZDVT *equipment() const;
    void refreshState() override;

    QComboBox *directionList() const { return m_direction; }
    QFrame *movingIndicator() const { return m_moving; }

public slots:
    void btnClicked();
    void cbxDirectionActivated(int idx);

private:
    QComboBox *m_direction;
    QFrame *m_moving;
    QPointer<EqZDVT> m_valve;
};
