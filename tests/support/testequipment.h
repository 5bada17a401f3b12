#pragma once

#include "equipment/eqmachine.h"
#include "equipment/eqsensor.h"
#include "core/wemparameter.h"
#include "equipment/eqtagbinding.h"

#include <QStringList>

// A machine for tests, named by the kind prefix ".TEST_": it reads "_Sost", reads and
// writes "_Control", and only looks "_Channel1" up, like the real machines. Its run state
// is the "_Sost" value; blocked and manual are set by the test. Its settings rows are a
// heading with its title and one integer row "_Time".
class TestMachine : public EqMachine
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestMachine(QObject *parent = nullptr);

    EqTagBinding sost;
    EqTagBinding control;
    EqTagBinding channel;

    bool blocked = false;
    bool manual = false;

    QString tagBase() const override;
    int runState() const override { return sost.value; }
    bool isBlocked() const override { return blocked; }
    bool isManual() const override { return manual; }
    void declareParameters(EqDynamicParameters *table) override;

    void queueControl(int value) { control.queueWrite(value); }
};

// A sensor for tests, named by the kind prefix ".TESTS_"; reads "_Sost".
class TestSensor : public EqSensor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestSensor(QObject *parent = nullptr);

    EqTagBinding sost;

    QString tagBase() const override;
    int runState() const override { return sost.value; }
    void declareParameters(EqDynamicParameters *table) override;
};

// One row of a parameter list.
inline WemParameter testParameter(const QString &name, const QString &tagName, const QStringList &values = {},
                                  const QStringList &transform = {}, int decimals = 0)
{
    WemParameter p;
    p.name = name;
    p.tagName = tagName;
    p.values = values;
    p.transform = transform;
    p.decimals = decimals;
    return p;
}
