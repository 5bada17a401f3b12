#pragma once

#include "core/guardedinterface.h"
#include "equipment/qactivelabel.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/vissubuniteditor.h"

#include <QPointer>

class EqTRM20x;
class QFrame;
class QWidget;

// The sub-panel of a two-channel regulator in the unit control panel: only a title bar
// with the regulator's title. It sends no command.
class VisTRM20xEditor : public VisSubUnitEditor
{
    Q_OBJECT
public:
    explicit VisTRM20xEditor(QObject *parent = nullptr);
    ~VisTRM20xEditor() override;

    QWidget *panelWidget() const;
    void setTagHistory(IWemTagHistory *history) { m_tagHistory.reset(history); }
    // The provider while it lives.
    IWemTagHistory *tagHistory() const { return m_tagHistory.get(); }
    // Binds the regulator (not owned); the title follows at the next refresh.
    void setEquipment(EqTRM20x *regulator);
    EqTRM20x *equipment() const { return m_equipment; }
    void refreshState() override;

    QActiveLabel *titleLabel() const { return m_titleLabel; }

public slots:
    // A click on the title: the trend of the two channels and the status word, while the
    // tag history is active.
    void callGraph();
    // callGraph() when the title label sent it; reached only through the meta-object.
    void btnClicked();

private:
    GuardedInterface<IWemTagHistory> m_tagHistory;
    // Released with deleteLater(): the unit panel's layout may hold them.
    QPointer<QFrame> m_panel;
    QPointer<QActiveLabel> m_titleLabel;
    QPointer<EqTRM20x> m_equipment;
};
