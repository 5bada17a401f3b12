/*
 * Runs the bench that the test screens share: it builds the widgets, owns the poll timer and the
 * bench thread, and steps the patterns. openLine opens the port, clears the run's state and starts
 * the timer. onTick then sets m_busy and hands over to the subclass's tick, which has to end in
 * tickDone before another tick gets through. Within a tick the subclass calls runStep, and
 * nextStep once that returns true. A run ends through finishIfStopped or moduleGoing, which both
 * stop the timer before closing the port.
 */
#include "providers/comm/vismoduletester.h"

#include "core/wemclock.h"
#include "core/wemtimer.h"
#include "providers/comm/comport.h"
#include "providers/comm/comportmodule.h"
#include "providers/comm/serialbenchthread.h"
#include "visual/devicecommandcheck.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

// m_box is laid on m_frame, which the base class must have created by then. The bench thread gets
// no parent, so the destructor deletes it.
VisModuleTester::VisModuleTester(QObject *parent)
    : VisServiceFrame(parent)
    , m_grid(new QGridLayout)
    , m_box(new QVBoxLayout(m_frame))
    , m_timer(new WemTimer(this))
    , m_bench(new SerialBenchThread)
{
    // No fixed minimum on the content: its layout's own keeps every row whole, and where
    // the page leaves less room the frame scrolls.
    m_box->addLayout(m_grid);
    QObject::connect(m_timer, &WemTimer::timeout, this, &VisModuleTester::onTick);
}

VisModuleTester::~VisModuleTester()
{
    m_timer->stop();
    // Ends a running exchange at once; the port goes with the thread.
    delete m_bench;
}

bool VisModuleTester::isRunning() const
{
    return m_timer->isActive();
}

// The arrow step follows the range: a maximum above 10 moves by 50, a smaller one by 1.
QSpinBox *VisModuleTester::addSpin(int row, int column, const QString &label, int maximum, int value)
{
    auto *cell = new QHBoxLayout;
    auto *text = new QLabel(label, m_frame);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *spin = new QSpinBox(m_frame);
    spin->setRange(0, maximum);
    spin->setSingleStep(maximum > 10 ? 50 : 1);
    spin->setValue(value);
    // The wheel scrolls the screen where it is taller than its page, not the settings.
    DeviceCommandCheck::refuseWheel(spin);
    cell->addWidget(text);
    cell->addWidget(spin);
    m_grid->addLayout(cell, row, column);
    return spin;
}

QList<QCheckBox *> VisModuleTester::addChecks(int row, const QString &label, const QStringList &texts)
{
    auto *cell = new QHBoxLayout;
    cell->addWidget(new QLabel(label, m_frame));
    QList<QCheckBox *> boxes;
    for (const QString &text : texts) {
        auto *box = new QCheckBox(text, m_frame);
        box->setChecked(true);
        cell->addWidget(box);
        boxes.append(box);
    }
    cell->addStretch();
    m_grid->addLayout(cell, row, 0, 1, 2);
    return boxes;
}

// The order of the boxes is the step number: runStep looks up m_testBoxes by step, so a new order
// here would switch the wrong test.
void VisModuleTester::addTestChecks(int row)
{
    const QList<QCheckBox *> tests = addChecks(
        row, QStringLiteral("Тест "), {QStringLiteral("Вкл/Выкл"), QStringLiteral("Бег"), QStringLiteral("Счёт")});
    for (int i = 0; i < 3; ++i)
        m_testBoxes[size_t(i)] = tests.at(i);
}

void VisModuleTester::addGroupsAndButtons(int groupRow)
{
    const QList<QCheckBox *> groups = addChecks(
        groupRow, QStringLiteral("Проверять "),
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
         QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    for (int g = 0; g < 8; ++g)
        m_groupBoxes[size_t(g)] = groups.at(g);
    m_start = new QPushButton(QStringLiteral("Start"), m_frame);
    m_stop = new QPushButton(QStringLiteral("Stop"), m_frame);
    m_stop->setEnabled(false);
    m_grid->addWidget(m_start, groupRow + 1, 0);
    m_grid->addWidget(m_stop, groupRow + 1, 1);
    QObject::connect(m_start, &QPushButton::clicked, this, &VisModuleTester::startTests);
    QObject::connect(m_stop, &QPushButton::clicked, this, &VisModuleTester::stopTests);
}

void VisModuleTester::addBelow(QWidget *indicator)
{
    m_log = new QTextEdit(m_frame);
    QFont font(QStringLiteral("Ubuntu Mono"));
    font.setWeight(75);
    m_log->setFont(font);
    m_status = new QLabel(m_frame);
    // The log takes the height the screen has to spare: a failure report runs long.
    m_box->addWidget(indicator);
    m_box->addWidget(m_log, 1);
    m_box->addWidget(m_status);
}

// noLog is for text that changes with every tick, which would otherwise flood the log.
void VisModuleTester::showStatus(const QString &text, bool noLog)
{
    m_status->setText(text);
    if (!noLog)
        appendLog(text);
}

void VisModuleTester::appendLog(const QString &text)
{
    m_log->append(text);
}

void VisModuleTester::watchModule(ComPortModule *module)
{
    // Every start watches the modules again; the unique connection keeps moduleGoing from being
    // called several times for one signal.
    if (module)
        QObject::connect(module, &ComPortModule::aboutToGo, this, &VisModuleTester::moduleGoing,
                         Qt::UniqueConnection);
}

// Clears m_busy itself instead of counting on the tickDone of a cancelled job; a flag left set
// would block the ticks of the next run.
void VisModuleTester::moduleGoing()
{
    m_bench->cancelJobs();
    m_busy = false;
    if (m_timer->isActive()) {
        m_timer->stop();
        portDisconnect();
    }
}

// Nothing of the run is touched until the port is open, so a failed start leaves the buttons and
// the last state as they were. The subclass's resetRun comes after the shared state is cleared and
// before the first tick.
bool VisModuleTester::openLine(ComPortModule *module)
{
    ComPort *line = module ? module->comPort() : nullptr;
    if (!line) {
        showStatus(QStringLiteral("Ошибка определения порта!"));
        return false;
    }
    showStatus(QStringLiteral("Порт определён..."));
    if (!m_bench->openPort(line->portName())) {
        showStatus(QStringLiteral("Ошибка открытия порта!"));
        return false;
    }
    m_portOpen = true;
    showStatus(QStringLiteral("Порт открыт..."));
    // Drops a stop requested while no run was active, which would otherwise end this run at its
    // first tick.
    m_stopRequested = false;
    m_count = 0;
    m_step = 0;
    m_pattern.fill(0);
    resetRun();
    int period = m_pollSpin->value();
    // The raised value is written back to the box, so the screen shows the period really used: 20
    // becomes 50.
    if (period < minimumPollMs) {
        m_pollSpin->setValue(minimumPollMs);
        period = minimumPollMs;
    }
    m_busy = false;
    m_timer->start(period);
    // The timer took its period at the start, so the box is locked until the port closes.
    m_pollSpin->setEnabled(false);
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    return true;
}

// Returns false when no port is open, so a second call changes nothing. The timer is left alone;
// callers inside the run stop it first.
bool VisModuleTester::portDisconnect()
{
    if (!m_portOpen)
        return false;
    m_bench->closePort();
    m_portOpen = false;
    showStatus(QStringLiteral("Порт закрыт..."));
    m_pollSpin->setEnabled(true);
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    return true;
}

// Only sets a flag. The port stays open until a tick reaches finishIfStopped, so a running
// exchange can finish.
void VisModuleTester::stopTests()
{
    m_stopRequested = true;
}

void VisModuleTester::onTick()
{
    if (m_busy)
        return;
    m_busy = true;
    tick();
}

void VisModuleTester::tickDone()
{
    m_busy = false;
    ++m_ticksDone;
}

bool VisModuleTester::finishIfStopped()
{
    if (!m_stopRequested)
        return false;
    m_timer->stop();
    portDisconnect();
    return true;
}

std::array<bool, 8> VisModuleTester::checkedGroups() const
{
    std::array<bool, 8> checked{};
    for (int g = 0; g < 8; ++g)
        checked[size_t(g)] = m_groupBoxes[size_t(g)]->isChecked();
    return checked;
}

void VisModuleTester::takeTestCycle()
{
    m_testCycle = m_testCycleSpin->value();
}

// Puts out pattern m_count, holds it for the test cycle, then moves on. Time is looked at only on
// ticks: with ticks 50 ms apart and a cycle of 120 ms, a pattern lasts 150 ms. An unchecked step
// ends at once.
bool VisModuleTester::runStep(int step)
{
    if (!m_testBoxes[size_t(step)]->isChecked())
        return true;
    const qint64 now = WemClock::elapsedMs();
    // The first pattern goes out without waiting. The limit is tested after the hold, so the last
    // pattern gets its full cycle too: with a limit of 30, patterns 0 to 29 are shown and the step
    // ends one cycle after pattern 29.
    if (m_count > 0) {
        if (now - m_stepClock < m_testCycle)
            return false;
        if (m_count >= stepLimit(step))
            return true;
    }
    for (int g = 0; g < 8; ++g)
        m_pattern[size_t(g)] = stepPattern(step, m_count, g);
    m_stepClock = now;
    ++m_count;
    return false;
}

// m_pattern is left as it is, so the old step's last pattern stands until runStep next fills it.
void VisModuleTester::nextStep(int step)
{
    m_step = step;
    m_count = 0;
    m_stepClock = WemClock::elapsedMs();
}
