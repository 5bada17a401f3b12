#pragma once

#include "core/guardedinterface.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/vissubuniteditor.h"

#include <QFont>
#include <QPointer>
#include <QString>

class EqMCHB;
class QActiveLabel;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The sub-panel of a machine in the unit control panel: the title, the run state as
// text, the control mode, the feedback lamp and the control blocking. Its buttons switch
// the machine between automatic and manual control, block and release its control,
// raise a manual alarm and reset an alarm with restart. Every command passes the
// project's rights check, the commands that can start the machine also the operator's
// confirmation with the optional warning bell, and is journalled before it is queued on
// the machine. Commands act on the button's press.
class VisMchbEditor : public VisSubUnitEditor
{
    Q_OBJECT
public:
    explicit VisMchbEditor(QObject *parent = nullptr);
    ~VisMchbEditor() override;

    QWidget *panelWidget() const;
    void setTagHistory(IWemTagHistory *history) { m_tagHistory.reset(history); }
    // The provider while it lives.
    IWemTagHistory *tagHistory() const { return m_tagHistory.get(); }
    // Binds the machine (not owned), fills the title and the bell tag, and refreshes.
    void setEquipment(EqMCHB *machine);
    EqMCHB *equipment() const;
    void refreshState() override;

    // The warning-bell tag offered by the confirmation of the machine's commands.
    QString bellTagName() const { return m_bellTagName; }
    // The text of a "_Sost" value.
    static QString stateText(int sost);

    // The right word and the journal text of an alarm command: a route test sends the
    // machine the same commands under the same rights and journal texts.
    struct CommandWords
    {
        QString right;
        QString journal;
    };
    static CommandWords manualAlarmWords();
    static CommandWords alarmResetWords();

    QActiveLabel *titleLabel() const { return m_titleLabel; }
    QLabel *stateLabel() const { return m_stateLabel; }
    QPushButton *autoButton() const { return m_autoButton; }
    QPushButton *manualOnButton() const { return m_manualOnButton; }
    QPushButton *manualOffButton() const { return m_manualOffButton; }
    QPushButton *blockButton() const { return m_blockButton; }
    QPushButton *alarmButton() const { return m_alarmButton; }
    QPushButton *restartButton() const { return m_restartButton; }
    QFrame *feedbackLamp() const { return m_feedbackLamp; }

public slots:
    void btnClicked();
    // The trend of the machine's state and feedback, while the tag history is active.
    void showTrend();

private:
    enum Command { AutoCommand, ManualOnCommand, ManualOffCommand, BlockCommand, AlarmCommand, RestartCommand };
    void runCommand(Command command);
    // Whether the machine's provider is ready and knows the tag the command writes;
    // otherwise the operator is told that nothing was sent.
    bool canSend(EqMCHB *machine, const QString &tagSuffix);
    void showMode(QPushButton *button, bool active);

    // Released with deleteLater(): the unit panel's layout may hold it, and a press on
    // one of its buttons may be what ends the sub-panel.
    QPointer<QFrame> m_panel;
    QLabel *m_stateLabel;
    QActiveLabel *m_titleLabel;
    QPushButton *m_autoButton;
    QPushButton *m_manualOnButton;
    QPushButton *m_manualOffButton;
    QPushButton *m_blockButton;
    QPushButton *m_alarmButton;
    QPushButton *m_restartButton;
    QFrame *m_feedbackLamp;
    GuardedInterface<IWemTagHistory> m_tagHistory;
    QPointer<EqMCHB> m_equipment;
    QString m_bellTagName;
    QFont m_boldFont;
    QFont m_normalFont;
};
