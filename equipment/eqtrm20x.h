#pragma once

#include "equipment/eqmachine.h"
#include "equipment/eqtagbinding.h"

// A TRM20x process regulator on a network address: two measured points (PV1 and PV2),
// an error flag, and an upper and a lower limit held in two tags the project names in
// full. Its tags are the tag path, ".", its tagName and a suffix ("LvoP.PV1", ...), the
// tagRootId character standing for the tag root.
//
// The process values are shown divided by iDecPnt (10 for one decimal place), in whole
// numbers; the limits are compared with the divided values as they are read.
class EqTRM20x : public EqMachine
{
    Q_OBJECT
    Q_PROPERTY(QString vOverName READ vOverName WRITE setVOverName)
    Q_PROPERTY(QString vBellowName READ vBellowName WRITE setVBellowName)
    Q_PROPERTY(int iDecPnt READ iDecPnt WRITE setIDecPnt)
public:
    Q_INVOKABLE explicit EqTRM20x(QObject *parent = nullptr);

    QString vOverName() const { return m_vOverName; }
    void setVOverName(const QString &name) { m_vOverName = name; }
    QString vBellowName() const { return m_vBellowName; }
    void setVBellowName(const QString &name) { m_vBellowName = name; }
    int iDecPnt() const { return m_divisor; }
    // A divisor below 1 is refused; the old one stays.
    void setIDecPnt(int divisor);

    // 4 (fault) while the error flag is set; else emits both scaled process values and
    // answers 1 (running). The scheme visual asks it on every refresh.
    int runState() const override;
    // The scaled value of point 1 (PV1) or of any other point (PV2) lies below the lower
    // limit / at or above the upper limit; false while that limit has not been read.
    bool isBelowMin(int point) const;
    bool isAboveMax(int point) const;
    // A heading with the unit's title, then the instrument's rows.
    void declareParameters(EqDynamicParameters *table) override;
    QString tagBase() const override;

    void start(ProcessController *controller) override;
    // Kinds 0 and 3: the lost tags (the network address excepted); kind 0 also a missing
    // provider; other kinds: nothing.
    QList<ComponentProblem> problems(int kind) override;

    // Last values read; 0 until read.
    const EqTagBinding &pv1Tag() const { return m_pv1; }
    const EqTagBinding &pv2Tag() const { return m_pv2; }
    const EqTagBinding &errorFlagTag() const { return m_errorFlag; }
    const EqTagBinding &netAddrTag() const { return m_netAddr; }
    const EqTagBinding &upperLimitTag() const { return m_upperLimit; }
    const EqTagBinding &lowerLimitTag() const { return m_lowerLimit; }

signals:
    void updateValuePnt1(int iVal);
    void updateValuePnt2(int iVal);

public slots:
    // Looks up the tags not found yet (an absent one again every time) and reads those
    // found before this refresh; writes nothing.
    void refreshState() override;

private:
    int scaled(int point) const;
    QString suffixName(const char *suffix) const;

    EqTagBinding m_pv1;
    EqTagBinding m_pv2;
    EqTagBinding m_errorFlag;
    EqTagBinding m_netAddr;
    EqTagBinding m_upperLimit;
    EqTagBinding m_lowerLimit;
    QString m_vOverName;
    QString m_vBellowName;
    int m_divisor = 1;
};
