#pragma once

#include "core/guardedinterface.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class IWemCurrentTag;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class WemTimer;

// Asks the operator to confirm a machine command that can start equipment, and can
// sound the plant's warning bell first: with the bell option ticked, "Выполнить" writes 1
// to the bell tag and the confirmation comes only once the bell has rung (the bell tag
// back at 0, after 3 s at the earliest and 30 s at the latest), so the command follows
// the warning. One instance serves the whole program and keeps the bell option's tick
// from one run to the next.
class VisMchbControlConfirm : public QDialog
{
    Q_OBJECT
public:
    // True when the operator confirmed. The tag interface may be null (no bell then);
    // a bell tag that it does not know disables the bell option. A call made while the
    // dialog is already open is refused (false): one command is confirmed at a time.
    static bool askConfirmation(const QString &actionText, IWemCurrentTag *tags, const QString &bellTagName);

    // The one instance; null before the first askConfirmation.
    static VisMchbControlConfirm *instance();

    static constexpr int bellTickMs = 500;
    // The bell rings at least this many ticks (3 s) ...
    static constexpr int bellMinTicks = 6;
    // ... and is waited for no longer than this many (30 s).
    static constexpr int bellMaxTicks = 60;

    QLabel *questionLabel() const { return m_question; }
    QPushButton *executeButton() const { return m_execute; }
    QPushButton *cancelButton() const { return m_cancel; }
    QCheckBox *bellOption() const { return m_bellOption; }
    QLabel *noteLabel() const { return m_note; }
    bool isBellWaiting() const;
    int bellIndex() const { return m_bellIndex; }

public slots:
    void buttonOkClicked();
    // Any end of a run (execute, cancel, Escape, closing the window) also ends a bell
    // wait that is still running, so it can never accept a later run.
    void done(int result) override;

private slots:
    void bellTick();

private:
    explicit VisMchbControlConfirm(QWidget *parent = nullptr);
    // Asks the question, its frame and the window fitted to its lines.
    void setQuestion(const QString &actionText);
    void stopBellWait();

    QLabel *m_question = nullptr;
    // The frame of the question and the warning: as high as a question of one line needs,
    // higher for a longer one.
    QFrame *m_upper = nullptr;
    QPushButton *m_execute = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_focusHolder = nullptr;
    QCheckBox *m_bellOption = nullptr;
    QLabel *m_note = nullptr;
    // The bell's provider; null once it is gone (the project stopped during the wait).
    IWemCurrentTag *tags() const { return m_tags.get(); }

    // Not owned; the one given by the last call.
    GuardedInterface<IWemCurrentTag> m_tags;
    int m_bellIndex = -1;
    WemTimer *m_bellTimer = nullptr;
    int m_tickCount = 0;
    bool m_running = false;
};
