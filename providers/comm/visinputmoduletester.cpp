/*
 * Drives the inputs of a module under test from a second module and judges what comes back.
 * startTests resolves both linked modules and opens the line. From then on a tick is a chain: tick
 * posts the poll to the bench thread, afterPoll compares the channels, moves the pattern on and
 * posts the output write, and the callback of that job calls tickDone. A reading is therefore
 * compared with the pattern sent by an earlier tick, which m_pattern and m_frequency still hold
 * until the channels are checked.
 */
#include "providers/comm/visinputmoduletester.h"

#include "core/wemclock.h"
#include "providers/comm/cpmdouttester.h"
#include "providers/comm/cpminputmodule.h"
#include "providers/comm/serialbenchthread.h"
#include "providers/comm/testrkswdg.h"

#include <QCheckBox>
#include <QDebug>
#include <QSpinBox>

// Grid rows are fixed here: spin boxes in 0 to 2, test steps in 3, frequencies in 4, groups in 5,
// buttons in 6. The indicator is created without a parent and gets one when addBelow puts it into
// the frame's layout.
VisInputModuleTester::VisInputModuleTester(const Design &design, QObject *parent)
    : VisModuleTester(parent)
    , m_design(design)
    , m_indicator(new TestRksWdg)
    , m_check(design.comparison)
{
    m_pollSpin = addSpin(0, 0, QStringLiteral("Опрос (время цикла) "), 100000, design.pollMs);
    m_testCycleSpin = addSpin(0, 1, QStringLiteral("Тест (время цикла) "), 100000, design.testCycleMs);
    m_logicalSpin = addSpin(1, 0, QStringLiteral("Изменение логического "), 100000, 200);
    m_frequencySpin = addSpin(1, 1, QStringLiteral("Изменения частотного "), 100000, design.frequencySettleMs);
    m_toleranceSpin = addSpin(2, 1, QStringLiteral("Допустимое отклонение "), 10, 1);
    addTestChecks(3);
    QStringList frequencies;
    for (int f : design.ring)
        frequencies.append(QString::number(f));
    m_frequencyBoxes = addChecks(4, QStringLiteral("Частота "), frequencies);
    // Entries 2 and 3 start unchecked, so a design's ring needs at least four frequencies.
    m_frequencyBoxes.at(2)->setChecked(false);
    m_frequencyBoxes.at(3)->setChecked(false);
    addGroupsAndButtons(5);
    addBelow(m_indicator);
}

VisInputModuleTester::~VisInputModuleTester() = default;

void VisInputModuleTester::setModuleTest(const WemLink &link)
{
    if (m_moduleTest.object() != link.object())
        m_moduleTest = link;
    emit moduleTestChanged();
}

void VisInputModuleTester::startTests()
{
    showStatus(QStringLiteral("Старт..."));
    auto *tester = qobject_cast<CpmDOUTTester *>(m_moduleTest.object());
    if (!tester) {
        showStatus(QStringLiteral("Ошибка определения тестирующего модуля!"));
        return;
    }
    m_tester = tester;
    showStatus(QStringLiteral("Тестирующий модуль определён..."));
    CpmInputModule *module = linkedModule();
    if (!module) {
        showStatus(m_design.moduleError);
        return;
    }
    m_module = module;
    showStatus(m_design.moduleFound);
    portConnect();
}

bool VisInputModuleTester::portConnect()
{
    // The bench jobs capture plain pointers to both modules, so the departure of either one has to
    // cancel them.
    watchModule(m_tester);
    watchModule(m_module);
    return openLine(m_tester);
}

void VisInputModuleTester::resetRun()
{
    m_frequency = -1;
    getTestFreq();
    m_check.reset(WemClock::elapsedMs());
}

// Walks the ring from the current frequency to the next checked entry. A value outside the ring,
// such as the -1 from resetRun, first becomes 0, so the ring has to contain 0 for the walk to get
// in. With five entries that takes one try plus at most five more, within the ten allowed.
int VisInputModuleTester::getTestFreq()
{
    const QList<int> &ring = m_design.ring;
    int tries = 0;
    bool found = false;
    while (tries < 10 && !found) {
        ++tries;
        const int at = ring.indexOf(m_frequency);
        if (at < 0) {
            m_frequency = 0;
            continue;
        }
        const int next = (at + 1) % ring.size();
        m_frequency = ring.at(next);
        found = m_frequencyBoxes.at(next)->isChecked();
    }
    if (!found)
        m_frequency = 0;
    // Restarts even when the frequency stays the same, as it does with a single checked box.
    m_check.restartFrequencyClock(WemClock::elapsedMs());
    qDebug().noquote() << "getTestFreq" << (found ? 1000 : tries) << m_frequency;
    return m_frequency;
}

// Settings and group boxes are read anew here, so a change made during a run counts from the next
// tick, while afterPoll works with one fixed set of groups.
void VisInputModuleTester::tick()
{
    takeTestCycle();
    m_settings.logicalSettleMs = m_logicalSpin->value();
    m_settings.frequencySettleMs = m_frequencySpin->value();
    m_settings.tolerance = m_toleranceSpin->value();
    m_groups = checkedGroups();
    CpmInputModule *module = m_module;
    if (!module || !m_tester) {
        tickDone();
        return;
    }
    bench()->post([module](QSerialPort *port) { return module->poll(port, false); }, this,
                  [this](bool ok) { afterPoll(ok); });
}

void VisInputModuleTester::afterPoll(bool ok)
{
    // Tested again because a module may have gone while the poll was under way.
    if (!m_module || !m_tester) {
        tickDone();
        return;
    }
    // A failed poll does not end the tick: the channels are still checked, with their valid flags,
    // and the steps go on.
    if (!ok)
        showStatus(m_design.linkError);
    for (int g = 0; g < 8; ++g)
        m_indicator->showOutputs(uint(g), m_pattern[size_t(g)]);
    const qint64 now = WemClock::elapsedMs();
    for (int c = 0; c < CpmInputModule::channelCount; ++c) {
        if (m_groups[size_t(c / 8)])
            checkChannel(c, now);
        m_indicator->showInput(uint(c), m_module->channelValid(quint8(c)) ? 1 : 0);
    }
    showStatus(QStringLiteral("Тест: %1. Цикл: %2. Частота: %3").arg(m_step).arg(m_count).arg(m_frequency), true);
    // A stop is honoured here, between the poll and the write, so the port is not closed with an
    // exchange of this tick outstanding.
    if (finishIfStopped()) {
        tickDone();
        return;
    }
    bool ended;
    if (m_step > 2) {
        m_step = 0;
        getTestFreq();
        ended = true;
    } else {
        ended = runStep(m_step);
    }
    if (ended) {
        // After step 2 the round starts again at step 0 with the next frequency, so one frequency
        // lasts for three steps.
        int next = m_step + 1;
        if (next > 2) {
            next = 0;
            getTestFreq();
        }
        nextStep(next);
    }
    // Unchecked groups are driven to 0, and m_pattern keeps that 0 so that a group checked later
    // is compared with what was really sent.
    for (int g = 0; g < 8; ++g) {
        if (!m_groups[size_t(g)])
            m_pattern[size_t(g)] = 0;
        m_tester->setOutputByte(quint8(g), m_pattern[size_t(g)]);
    }
    m_tester->setFrequency(quint16(m_frequency));
    CpmDOUTTester *tester = m_tester;
    bench()->post(
        [tester](QSerialPort *port) {
            if (port)
                tester->writeOutputs(port);
            return true;
        },
        this, [this](bool) { tickDone(); });
}

// Channel 19 is bit 3 of group 2 (19 / 8 and 19 % 8) and is logged as 20.
void VisInputModuleTester::checkChannel(int c, qint64 now)
{
    const bool bit = m_pattern[size_t(c / 8)] & (1u << (c % 8));
    const InputChannelCheck::Outcome outcome =
        m_check.check(c, bit, m_frequency, m_module->channelValue(quint8(c)), m_module->channelValid(quint8(c)),
                      m_settings, now);
    if (!outcome.newFailure)
        return;
    appendLog(QString());
    appendLog(QStringLiteral("Ошибка! Канал: %1. Выход: %2. Вход: %3  [%4]")
                  .arg(c + 1)
                  .arg(outcome.expected)
                  .arg(outcome.actual)
                  .arg(WemClock::now().toString(QStringLiteral("HH:mm:ss:zzz"))));
}

int VisInputModuleTester::stepLimit(int step) const
{
    static const int limits[3] = {30, 40, 64};
    return limits[step];
}

// Step 0 alternates a base with its complement: n = 10 gives 0xF0, n = 11 gives 0x0F. Step 1 runs
// the same single bit through all groups. Step 2 sets one channel of the 64: n = 19 gives 0x08 in
// group 2 and 0 elsewhere.
quint8 VisInputModuleTester::stepPattern(int step, int n, int g) const
{
    switch (step) {
    case 0: {
        const quint8 base = n < 10 ? 0xFF : (n < 20 ? 0xF0 : 0x55);
        return n % 2 == 0 ? base : quint8(~base);
    }
    case 1:
        return quint8(1u << (n % 8));
    default:
        return (n % 64) / 8 == g ? quint8(1u << (n % 8)) : 0;
    }
}
