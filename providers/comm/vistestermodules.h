#pragma once

#include "core/wemlink.h"
#include "providers/comm/feedbackcheck.h"
#include "providers/comm/vismoduletester.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

class CpmDIO4;
class TestDioWdg;

// Tests a DIO module whose 64 outputs are wired back to its own inputs: drives test
// patterns, reads the inputs back and checks that each follows its output within the
// feedback times. At the first tick with a failing channel it logs a full report, with
// the module's recent answers, and stops.
class VisTesterModules : public VisModuleTester
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(WemLink module READ module WRITE setModule)
public:
    // Answers kept per request for the report.
    static constexpr int historySize = 31;

    Q_INVOKABLE explicit VisTesterModules(QObject *parent);
    Q_INVOKABLE VisTesterModules();
    ~VisTesterModules() override;

    WemLink module() const { return m_moduleLink; }
    // Emits moduleChanged on every call, as the other testers do with their links.
    void setModule(const WemLink &link);

    TestDioWdg *indicator() const { return m_indicator; }
    QSpinBox *holdSpin() const { return m_holdSpin; }
    QSpinBox *riseSpin() const { return m_riseSpin; }
    const QList<QByteArray> &inputHistory() const { return m_history40; }
    const QList<QByteArray> &stableHistory() const { return m_history80; }

public slots:
    void startTests() override;
    bool portConnect() override;

signals:
    void moduleChanged();

protected:
    void resetRun() override;
    void tick() override;
    int stepLimit(int step) const override;
    quint8 stepPattern(int step, int n, int g) const override;

private:
    struct Answers
    {
        bool state = false;
        bool stable = false;
        bool inputs = false;
    };
    void afterReads(const Answers &answers);
    void report(int e, const FeedbackCheck::Failure &failure);
    static void appendHistory(QList<QByteArray> &history, const QByteArray &answer);

    WemLink m_moduleLink;
    QPointer<CpmDIO4> m_module;
    TestDioWdg *m_indicator;
    QSpinBox *m_holdSpin;
    QSpinBox *m_riseSpin;
    FeedbackCheck m_check;
    int m_holdMs = 0;
    int m_riseMs = 0;
    std::array<bool, 8> m_groups{};
    QList<QByteArray> m_history40;
    QList<QByteArray> m_history80;
};
