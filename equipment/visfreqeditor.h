#pragma once

#include "core/guardedinterface.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/vissubuniteditor.h"

#include <QPointer>

class EqFreqDlt;
class QActiveLabel;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The sub-panel of a drive with a frequency converter in the unit panel: its status and
// direction, run and direction lamps, seven values, and the run, stop, forward, reverse,
// external-fault and reset commands. A command takes the machine panel's road: it must be
// able to go out, passes the project's rights check (with the machine's right word of the
// like command), the commands that can start the drive also the operator's confirmation
// with the optional warning bell, and is journalled before it is queued on the drive.
class VisFreqEditor : public VisSubUnitEditor
{
    Q_OBJECT
public:
    enum ValueRow { ReferenceRow, OutputRow, CurrentRow, VoltageRow, TemperatureRow, AddressRow, ModelRow, RowCount };

    explicit VisFreqEditor(QObject *parent = nullptr);
    ~VisFreqEditor() override;

    QWidget *widget() const;
    void setTagHistory(IWemTagHistory *history) { m_tagHistory.reset(history); }
    IWemTagHistory *tagHistory() const { return m_tagHistory.get(); }
    // Binds the drive (not owned), shows its title and refreshes.
    void setEquipment(EqFreqDlt *drive);
    EqFreqDlt *equipment() const;
    void refreshState() override;

    QActiveLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *valueLabel(int row) const { return m_values[row]; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *forwardButton() const { return m_forward; }
    QPushButton *reverseButton() const { return m_reverse; }
    QPushButton *faultButton() const { return m_fault; }
    QPushButton *resetButton() const { return m_reset; }
    QLabel *runLamp() const { return m_runLamp; }
    QLabel *stopLamp() const { return m_stopLamp; }
    QLabel *forwardLamp() const { return m_forwardLamp; }
    QLabel *reverseLamp() const { return m_reverseLamp; }

public slots:
    void btnClicked();

private:
    enum Command { RunCommand, StopCommand, ForwardCommand, ReverseCommand, FaultCommand, ResetCommand };
    void runCommand(Command command);

    // Released with deleteLater(): the unit panel's layout may hold it.
    QPointer<QFrame> m_panel;
    QActiveLabel *m_title;
    QLabel *m_status;
    QPushButton *m_run;
    QPushButton *m_stop;
    QPushButton *m_forward;
    QPushButton *m_reverse;
    QPushButton *m_fault;
    QPushButton *m_reset;
    QLabel *m_runLamp;
    QLabel *m_stopLamp;
    QLabel *m_forwardLamp;
    QLabel *m_reverseLamp;
    QLabel *m_values[RowCount];
    // Null once the provider behind it is gone.
    GuardedInterface<IWemTagHistory> m_tagHistory;
    QPointer<EqFreqDlt> m_drive;
};
