/*
 * Runs the feedback test of a DIO module as a chain of ticks. tick() copies the settings and posts
 * three reads to the bench; afterReads() judges the inputs against the patterns already sent,
 * moves the step on, and posts the write of the new outputs. Each path through a tick ends in
 * tickDone(). A failing channel is reported with the recent answers and requests a stop, which
 * takes effect before anything more is written.
 */
#include "providers/comm/vistestermodules.h"

#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "providers/comm/cpmdio4.h"
#include "providers/comm/serialbenchthread.h"
#include "providers/comm/testdiowdg.h"

#include <QCheckBox>
#include <QSpinBox>

#include <memory>

VisTesterModules::VisTesterModules(QObject *parent)
    : VisModuleTester(parent)
    , m_indicator(new TestDioWdg)
{
    m_pollSpin = addSpin(0, 0, QStringLiteral("Опрос (время цикла) "), 100000, 100);
    m_testCycleSpin = addSpin(0, 1, QStringLiteral("Тест (время цикла) "), 100000, 2000);
    m_holdSpin = addSpin(1, 0, QStringLiteral("Время ОС удерживается "), 100000, 2000);
    m_riseSpin = addSpin(1, 1, QStringLiteral("Время ОС появляется "), 100000, 600);
    addTestChecks(3);
    addGroupsAndButtons(4);
    addBelow(m_indicator);
}

VisTesterModules::VisTesterModules()
    : VisTesterModules(nullptr)
{
}

VisTesterModules::~VisTesterModules() = default;

// A run works on m_module, which startTests() takes from the link, so a link changed during a run
// counts from the next start.
void VisTesterModules::setModule(const WemLink &link)
{
    if (m_moduleLink.object() != link.object())
        m_moduleLink = link;
    emit moduleChanged();
}

void VisTesterModules::startTests()
{
    showStatus(QStringLiteral("Старт..."));
    auto *module = qobject_cast<CpmDIO4 *>(m_moduleLink.object());
    if (!module) {
        showStatus(QStringLiteral("Ошибка определения модуля!"));
        return;
    }
    m_module = module;
    showStatus(QStringLiteral("Модуль определён..."));
    portConnect();
}

bool VisTesterModules::portConnect()
{
    watchModule(m_module);
    return openLine(m_module);
}

void VisTesterModules::resetRun()
{
    // The check is reset with the same clock that afterReads() passes to checkGroup(); its times
    // can be compared only if both use one clock.
    m_check.reset(WemClock::elapsedMs());
}

void VisTesterModules::tick()
{
    takeTestCycle();
    // Copied once per tick, because afterReads() runs later: a spin box or check box changed while
    // the reads are under way counts from the next tick.
    m_holdMs = m_holdSpin->value();
    m_riseMs = m_riseSpin->value();
    m_groups = checkedGroups();
    CpmDIO4 *module = m_module;
    if (!module) {
        tickDone();
        return;
    }
    // The three requests of a tick in their order; the screen reads what each left.
    auto answers = std::make_shared<Answers>();
    bench()->post(
        [module, answers](QSerialPort *port) {
            if (!port)
                return false;
            answers->state = module->readState(port);
            answers->stable = module->readStable(port);
            answers->inputs = module->readInputs(port);
            return true;
        },
        this, [this, answers](bool) { afterReads(*answers); });
}

void VisTesterModules::afterReads(const Answers &answers)
{
    // The module may have been deleted while the reads were waiting; the QPointer is then null and
    // the tick ends here.
    if (!m_module) {
        tickDone();
        return;
    }
    if (!answers.state)
        appendLog(QStringLiteral("Ошибка связи! 0x60"));
    const quint8 state = m_module->stateByte();
    showStatus(QStringLiteral("Тест: %1. Цикл: %2. Цикл контр.: %3").arg(m_step).arg(m_count).arg(state), state < 2);
    if (!answers.stable)
        appendLog(QStringLiteral("Ошибка связи! 0x80"));
    appendHistory(m_history80, m_module->lastStable());
    // Without fresh inputs there is neither a check nor a history entry, so a lost answer is
    // logged as a link error and not as a failing channel.
    if (answers.inputs) {
        appendHistory(m_history40, m_module->lastInputs());
        const qint64 now = WemClock::elapsedMs();
        for (int e = 0; e < 8; ++e) {
            if (m_groups[size_t(e)]) {
                // Judged before the step moves on, while m_pattern still holds what the previous
                // tick sent: these inputs are the reply to that pattern, not to the next one.
                const QList<FeedbackCheck::Failure> failures =
                    m_check.checkGroup(e, m_pattern[size_t(e)], m_module->input(quint8(e)), m_holdMs, m_riseMs, now);
                for (const FeedbackCheck::Failure &failure : failures)
                    report(e, failure);
                // Only requested here, so the remaining groups of this tick are still checked and
                // reported.
                if (!failures.isEmpty())
                    m_stopRequested = true;
            }
            m_indicator->showOutputs(uint(e), m_pattern[size_t(e)]);
            m_indicator->showInputs(uint(e), m_module->input(quint8(e)));
        }
    } else {
        appendLog(QStringLiteral("Ошибка связи!"));
    }
    if (finishIfStopped()) {
        tickDone();
        return;
    }
    bool ended;
    if (m_step > 2) {
        nextStep(1);
        ended = false;
    } else {
        ended = runStep(m_step);
    }
    // Steps run 0, 1, 2 and then 0 again: after step 2, 2 + 1 exceeds 2 and gives 0.
    if (ended)
        nextStep(m_step + 1 > 2 ? 0 : m_step + 1);
    for (int e = 0; e < 8; ++e) {
        // A group that is not ticked is driven to zero rather than left at its last pattern.
        if (!m_groups[size_t(e)])
            m_pattern[size_t(e)] = 0;
        m_module->setOutput(quint8(e), m_pattern[size_t(e)]);
    }
    CpmDIO4 *module = m_module;
    bench()->post(
        [module](QSerialPort *port) {
            if (port)
                module->writeOutputs(port);
            return true;
        },
        this, [this](bool) { tickDone(); });
}

void VisTesterModules::report(int e, const FeedbackCheck::Failure &failure)
{
    const auto hex = [](quint8 byte) {
        // Only the digits are upper-cased, so 10 gives 0x0A with a small x.
        return QStringLiteral("0x") + QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    };
    const quint8 out = m_pattern[size_t(e)];
    const quint8 in = m_module->input(quint8(e));
    appendLog(QString());
    // Groups and channels count from 0 in the code and from 1 in the text. The two bytes in the
    // first brackets are the pattern wanted and the output the module object holds.
    appendLog(QStringLiteral("Ошибка! Восьмерка: %1. Канал: %2. Выход: %3 (%4/%5). Входа: %6 (%7). [%8]")
                  .arg(e + 1)
                  .arg(failure.channel + 1)
                  .arg(failure.output)
                  .arg(hex(out), hex(m_module->output(quint8(e))))
                  .arg(failure.input)
                  .arg(hex(in), WemClock::now().toString(QStringLiteral("HH:mm:ss:zzz"))));
    appendLog(QStringLiteral("%1:%2 off:%3 on:%4 ctrlMaxTime: %5")
                  .arg(m_step, 5)
                  .arg(m_count, 5)
                  .arg(failure.offMs, 8)
                  .arg(failure.onMs, 8)
                  .arg(m_module->stateByte(), 4));
    appendLog(QStringLiteral("  Out: ") + byteArrayToHexText(m_module->lastFrame()));
    appendLog(QStringLiteral("  80: ") + byteArrayToBinText(m_module->lastStable())
              + QStringLiteral("%1").arg(m_module->stableCount(), 8));
    appendLog(QStringLiteral("  In: ") + byteArrayToBinText(m_module->lastInputs()));
    appendLog(QStringLiteral("  req: ") + QStringLiteral("%1").arg(0, 8));
    QString header(74, QLatin1Char(' '));
    // Puts digit d at index 10 + 9 * (d - 1): 1 at index 10 and 8 at index 73, the last of the 74
    // characters. A wider spacing needs a longer header.
    for (int d = 1; d <= 8; ++d)
        header[11 + 9 * (d - 1) - 1] = QChar(QLatin1Char(char('0' + d)));
    appendLog(header);
    for (int j = 0; j < m_history40.size(); ++j) {
        if (j < m_history80.size())
            appendLog(QStringLiteral("  H: ") + byteArrayToBinText(m_history80.at(j)));
        appendLog(QStringLiteral("  H: ") + byteArrayToBinText(m_history40.at(j)));
        appendLog(QString());
    }
}

void VisTesterModules::appendHistory(QList<QByteArray> &history, const QByteArray &answer)
{
    // Trimmed to 30 entries before the append, so the list never exceeds historySize and the
    // oldest answer goes first.
    while (history.size() > historySize - 1)
        history.removeFirst();
    history.append(answer);
}

int VisTesterModules::stepLimit(int step) const
{
    // Indexed without a check, so step must be 0 to 2. The limits fit stepPattern(): 30 is three
    // runs of ten, 40 is five passes over eight bits, 256 is each byte value once.
    static const int limits[3] = {30, 40, 256};
    return limits[step];
}

quint8 VisTesterModules::stepPattern(int step, int n, int) const
{
    switch (step) {
    case 0: {
        // Every odd n inverts the base, so each bit flips between neighbours: n = 0 gives 0xF0, 1
        // gives 0x0F, 11 gives 0x7F, 20 gives 0x55 and 21 gives 0xAA.
        const quint8 base = n < 10 ? 0xF0 : (n < 20 ? 0x80 : 0x55);
        return n % 2 == 0 ? base : quint8(~base);
    }
    case 1:
        // A single set bit that walks through the byte: n = 11 gives bit 3, which is 0x08.
        return quint8(1u << (n % 8));
    default:
        return quint8(n);
    }
}
