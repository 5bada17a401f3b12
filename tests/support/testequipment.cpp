/*
 * A test machine and a test sensor that name their tags in two parts. The constructors tie each
 * binding member, by its address, to a suffix and an access mode, while tagBase composes the
 * leading part from the kind prefix. declareParameters appends the settings rows to the table it
 * is given, heading first.
 */
#include "tests/support/testequipment.h"

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"

TestMachine::TestMachine(QObject *parent)
    : EqMachine(parent)
{
    declareSuffixTag(&sost, QStringLiteral("_Sost"), ReadTag);
    declareSuffixTag(&control, QStringLiteral("_Control"), ReadWriteTag);
    declareSuffixTag(&channel, QStringLiteral("_Channel1"), LookUpTag);
}

QString TestMachine::tagBase() const
{
    return composeTagBase(QStringLiteral(".TEST_"));
}

void TestMachine::declareParameters(EqDynamicParameters *table)
{
    table->append(new EqDynamicParameter(title(), EqDynamicParameter::HeadingRow, QString()));
    // The row carries a full tag name: a cached base of "X" gives "X_Time". The heading above
    // passes an empty string there.
    table->append(new EqDynamicParameter(QStringLiteral("Time"), EqDynamicParameter::IntegerRow,
                                         cachedTagBase() + QStringLiteral("_Time")));
}

TestSensor::TestSensor(QObject *parent)
    : EqSensor(parent)
{
    declareSuffixTag(&sost, QStringLiteral("_Sost"), ReadTag);
}

QString TestSensor::tagBase() const
{
    return composeTagBase(QStringLiteral(".TESTS_"));
}

void TestSensor::declareParameters(EqDynamicParameters *table)
{
    table->append(new EqDynamicParameter(title(), EqDynamicParameter::HeadingRow, QString()));
    table->append(new EqDynamicParameter(QStringLiteral("Low"), EqDynamicParameter::DecimalRow,
                                         cachedTagBase() + QStringLiteral("_Low")));
}
