#pragma once

#include "equipment/eqmachine.h"
#include "equipment/eqtagbinding.h"

#include <QString>

// A drive with a frequency converter on a field-bus address; its registers reach the
// station as tags named by the tag base (path + "." + tagName) followed directly by:
//   "Reg.R2000"  command word: bits 0-1 run request (1 stop, 2 run), bits 4-5 direction
//                request (1 forward, 2 reverse)
//   "Reg.R2001"  frequency set point
//   "Reg.R2002"  fault command: 1 external fault, 2 reset
//   "Reg.R2100"  fault code, 0 without a fault
//   "Reg.R2101"  status word: bits 0-1 run status, bits 3-4 direction status
//   "Reg.R2103"  output frequency, "Reg.R2104" output current,
//   "Reg.R2109"  voltage, "Reg.R210A" temperature, "SYSTEM.NetAddr" network address
// All values are the converter's plain integers.
//
// A command is written once, at the first refresh that finds its register with the
// provider ready, and then forgotten: a command rewritten at every refresh would
// restart a drive stopped on the spot or from another station. The run and direction
// categories follow the status word at every refresh, so the scheme picture follows the
// drive with no panel open.
class EqFreqDlt : public EqMachine
{
    Q_OBJECT
public:
    // Run categories: 0 stopped, 1 running, 2 waiting. Direction categories: 0 forward,
    // 1 reverse side, 2 changing to reverse.
    Q_INVOKABLE explicit EqFreqDlt(QObject *parent = nullptr);

    // 4 (fault) with a fault code; else 1 while running; else 0.
    int runState() const override;
    int runCategory() const { return m_runCategory; }
    int directionCategory() const { return m_directionCategory; }

    // The text of the run status; of the direction status while bit 0 of the status
    // word is set (else empty); of the fault code by the converter's table (else empty).
    QString statusText() const;
    QString directionText() const;
    QString faultText() const;
    static QString faultText(int code);
    // The decimal texts of the last register values.
    QString referenceFrequencyText() const;
    QString outputFrequencyText() const;
    QString currentText() const;
    QString voltageText() const;
    QString temperatureText() const;
    QString netAddressText() const;

    int commandWord() const { return m_tags[R2000].value; }
    int statusWord() const { return m_tags[R2101].value; }
    int faultCode() const { return m_tags[R2100].value; }
    // The command word the run, stop, forward and reverse commands are computed from: they
    // go out only when it was read since the link came back.
    const EqTagBinding &commandWordTag() const { return m_tags[R2000]; }
    // Full tag names of the command registers (from the tag base of the last start).
    QString commandWordTagName() const;
    QString faultCommandTagName() const;
    QString frequencyTagName() const;

    // Run and stop keep the direction bits 4-5 of the last command word read and clear
    // the rest; forward and reverse keep the run bits 0-1. A later command on the same
    // register before the next refresh replaces the queued one.
    void commandRun();
    void commandStop();
    void commandForward();
    void commandReverse();
    void commandExternalFault();
    void commandReset();
    void setFrequency(int value);

    bool isBlocked() const override;
    QString tagBase() const override;
    // The base of the archived tags: path and name with no "." between them.
    QString historyTagBase() const { return composeTagBase(QString()); }
    // A heading and the ten register rows, the last captioned "R210a".
    void declareParameters(EqDynamicParameters *table) override;
    // Kinds 0 and 3: the command word and the network address when absent (as "_Reg2000"
    // and "_NetAddr"); kinds 0 and 2: a missing provider.
    QList<ComponentProblem> problems(int kind) override;

public slots:
    // The network address first (read from the refresh after it was found), then the
    // values, the fault command, the set point and the command word, each looked up again
    // while not found and written right after its read.
    void refreshState() override;

private:
    enum Tag { NetAddr, R2103, R2104, R210A, R2109, R2100, R2101, R2002, R2001, R2000, TagCount };

    QString tagName(Tag tag) const;
    void updateCategories();

    EqTagBinding m_tags[TagCount];
    int m_runCategory = 0;
    int m_directionCategory = 0;
};
