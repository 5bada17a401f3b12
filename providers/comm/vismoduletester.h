#pragma once

#include "providers/comm/visserviceframe.h"

#include <QPointer>
#include <QString>

#include <array>

class ComPortModule;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;
class SerialBenchThread;
class WemTimer;

// What the module test screens share: a grid of settings above an indicator, a log and a
// status line; Start and Stop; the serial port of the tested module's line, opened by the
// screen itself; a timer at the poll period whose ticks exchange with the modules on a
// thread of their own (a tick that finds the last one's exchanges still running is
// skipped); and the test steps (on/off, running light, count), each a run of patterns
// held for one test cycle.
class VisModuleTester : public VisServiceFrame
{
    Q_OBJECT
public:
    static constexpr int minimumPollMs = 50;

    ~VisModuleTester() override;

    // For tests and the demo.
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QSpinBox *pollSpin() const { return m_pollSpin; }
    QSpinBox *testCycleSpin() const { return m_testCycleSpin; }
    QCheckBox *testBox(int step) const { return m_testBoxes[size_t(step)]; }
    QCheckBox *groupBox(int g) const { return m_groupBoxes[size_t(g)]; }
    QTextEdit *log() const { return m_log; }
    QLabel *statusLabel() const { return m_status; }
    // Ticks whose exchanges have finished; tests wait for it to move.
    int ticksDone() const { return m_ticksDone; }
    bool isRunning() const;
    int step() const { return m_step; }
    int count() const { return m_count; }

public slots:
    virtual void startTests() = 0;
    void stopTests();
    virtual bool portConnect() = 0;
    bool portDisconnect();

protected:
    explicit VisModuleTester(QObject *parent);

    // Grid helpers: a right-aligned label and a spin box in one cell.
    QSpinBox *addSpin(int row, int column, const QString &label, int maximum, int value);
    // A row across both columns: a label, check boxes (all checked), a stretch.
    QList<QCheckBox *> addChecks(int row, const QString &label, const QStringList &texts);
    // The row of the three test steps' boxes.
    void addTestChecks(int row);
    // The row of the group boxes "1" to "8", then Start and Stop in the next row.
    void addGroupsAndButtons(int groupRow);
    // Under the grid: the indicator, the log, the status line.
    void addBelow(QWidget *indicator);

    void showStatus(const QString &text, bool noLog = false);
    void appendLog(const QString &text);

    // Opens the line of the module: finds its ComPort, opens the port on the bench
    // thread, resets the run and starts the timer. False with the message shown.
    bool openLine(ComPortModule *module);
    // The run's own reset, when the port is open.
    virtual void resetRun() = 0;
    // One tick; tickDone() ends it.
    virtual void tick() = 0;
    void tickDone();
    // With a stop requested: the timer stops and the port closes. True when so.
    bool finishIfStopped();
    // The group boxes as they stand.
    std::array<bool, 8> checkedGroups() const;

    // The steps: one of them runs per tick. True when the step has ended.
    bool runStep(int step);
    virtual int stepLimit(int step) const = 0;
    // The byte of group g in pattern n of the step.
    virtual quint8 stepPattern(int step, int n, int g) const = 0;
    // The step ended: the next one (or the first again) with count 0.
    void nextStep(int step);

    // Copies the test cycle from its box; the subclasses copy their own settings.
    void takeTestCycle();

    SerialBenchThread *bench() const { return m_bench; }
    // A tested module is going: its exchanges are cut short and the run ends.
    void watchModule(ComPortModule *module);

    QGridLayout *m_grid;
    QSpinBox *m_pollSpin = nullptr;
    QSpinBox *m_testCycleSpin = nullptr;
    std::array<QCheckBox *, 3> m_testBoxes{};
    std::array<QCheckBox *, 8> m_groupBoxes{};
    std::array<quint8, 8> m_pattern{};
    bool m_stopRequested = false;
    int m_step = 0;
    int m_count = 0;
    qint64 m_stepClock = 0;
    int m_testCycle = 0;

private:
    void onTick();
    void moduleGoing();

    QVBoxLayout *m_box;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QTextEdit *m_log = nullptr;
    QLabel *m_status = nullptr;
    WemTimer *m_timer;
    SerialBenchThread *m_bench;
    bool m_portOpen = false;
    bool m_busy = false;
    int m_ticksDone = 0;
};
