#pragma once

#include "core/wemlink.h"
#include "providers/comm/inputchannelcheck.h"
#include "providers/comm/vismoduletester.h"

#include <QPointer>

class CpmDOUTTester;
class CpmInputModule;
class TestRksWdg;

// The DAT and RKS testers: the bench's output module (moduleTest) drives the 64 inputs of
// the module under test with test patterns and a test frequency; every tick reads the
// module under test back, compares channel by channel and logs every channel that starts
// to fail. The frequencies form a ring, walked once per round of the three steps.
class VisInputModuleTester : public VisModuleTester
{
    Q_OBJECT
public:
    // What sets the DAT and RKS testers apart.
    struct Design
    {
        QString moduleFound;  // "DAT модуль определён..."
        QString moduleError;  // "Ошибка определения модуля DAT!"
        QString linkError;    // "Ошибка связи! DAT"
        QList<int> ring;      // the five test frequencies
        int pollMs;
        int testCycleMs;
        int frequencySettleMs;
        InputChannelCheck::Comparison comparison;
    };

    ~VisInputModuleTester() override;

    WemLink moduleTest() const { return m_moduleTest; }
    void setModuleTest(const WemLink &link);

    TestRksWdg *indicator() const { return m_indicator; }
    QCheckBox *frequencyBox(int i) const { return m_frequencyBoxes.value(i); }
    QSpinBox *toleranceSpin() const { return m_toleranceSpin; }
    QSpinBox *logicalSettleSpin() const { return m_logicalSpin; }
    QSpinBox *frequencySettleSpin() const { return m_frequencySpin; }
    int frequency() const { return m_frequency; }

public slots:
    void startTests() override;
    bool portConnect() override;
    // Moves on to the next checked frequency of the ring (0 when none is checked).
    int getTestFreq();

signals:
    void moduleTestChanged();


protected:
    VisInputModuleTester(const Design &design, QObject *parent);

    // The target of the module-under-test link when it is of the tested class.
    virtual CpmInputModule *linkedModule() const = 0;

    void resetRun() override;
    void tick() override;
    int stepLimit(int step) const override;
    quint8 stepPattern(int step, int n, int g) const override;

private:
    void afterPoll(bool ok);
    void checkChannel(int c, qint64 now);

    Design m_design;
    WemLink m_moduleTest;
    QPointer<CpmDOUTTester> m_tester;
    QPointer<CpmInputModule> m_module;
    TestRksWdg *m_indicator;
    QSpinBox *m_logicalSpin;
    QSpinBox *m_frequencySpin;
    QSpinBox *m_toleranceSpin;
    QList<QCheckBox *> m_frequencyBoxes;
    InputChannelCheck m_check;
    InputChannelCheck::Settings m_settings;
    std::array<bool, 8> m_groups{};
    int m_frequency = -1;
};
