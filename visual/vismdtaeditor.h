#pragma once

#include "core/guardedinterface.h"
#include "core/numbertext.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/vissubuniteditor.h"

#include <QFont>
#include <QPointer>

class EqMDTA;
class QActiveLabel;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The sub-panel of a sensor channel in the unit control panel: the title, a lamp in the
// colour of the sensor's state, the input value scaled by the sensor's decimal places,
// and "Блок", which blocks or releases the sensor's control after the rights check and
// records it in the journal.
class VisMdtaEditor : public VisSubUnitEditor
{
    Q_OBJECT
public:
    explicit VisMdtaEditor(QObject *parent = nullptr);
    ~VisMdtaEditor() override;

    QWidget *panelWidget() const;
    void setTagHistory(IWemTagHistory *history) { m_tagHistory.reset(history); }
    // The provider while it lives.
    IWemTagHistory *tagHistory() const { return m_tagHistory.get(); }
    // Binds the sensor (not owned) and sets the title; the values follow at the next
    // refresh.
    void setEquipment(EqMDTA *sensor);
    EqMDTA *equipment() const { return m_equipment; }
    void refreshState() override;

    // The alias when it is set, else the sensor's title; empty without a sensor.
    QString displayName() const;
    // The unit's title and the display name; "- " and the display name outside a unit.
    QString panelTitle() const;

    // An int with `places` implied decimals as the panel shows it (numbertext's rule,
    // which the analog indicator shares): 1234 with 2 places is "12.34".
    static QString scaledValue(int value, int places);
    // The lamp colour of a run-state category; `blinkPhase` picks the phase of state 3.
    static QColor lampColour(int runState, bool blinkPhase);
    // The lamp's state while "_Sost" was not read since the link came back: unknown,
    // black like any state the table does not know.
    static constexpr int UnknownState = -1;

    QActiveLabel *titleLabel() const { return m_titleLabel; }
    QLabel *valueLabel() const { return m_valueLabel; }
    QPushButton *blockButton() const { return m_blockButton; }
    QFrame *stateLamp() const { return m_stateLamp; }

public slots:
    void btnClicked();

private slots:
    // A click on the title: the trend of the sensor's state and value, while the tag
    // history is active.
    void showTrend();

private:
    void toggleBlock();

    // Released with deleteLater(): the unit panel's layout may hold it, and a click on it
    // may be what ends the sub-panel.
    QPointer<QFrame> m_panel;
    QActiveLabel *m_titleLabel;
    QLabel *m_valueLabel;
    QPushButton *m_blockButton;
    QFrame *m_stateLamp;
    QPointer<EqMDTA> m_equipment;
    GuardedInterface<IWemTagHistory> m_tagHistory;
    QFont m_boldFont;
    QFont m_normalFont;
    bool m_blinkPhase = false;
};
