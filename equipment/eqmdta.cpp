/*
 * Presents one sensor channel through bindings for its state, value and blocking, which the
 * constructor declares and which the getters read. The run state combines the state code with the
 * sensor type, and blocking is queued as a write. The settings table is built apart from these
 * bindings, its rows holding their own tag names; the sensor's decimal places decide how
 * fixed-point registers are scaled and whether their raw rows appear.
 */
#include "equipment/eqmdta.h"

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqregisterfielddp.h"
#include "equipment/equipmentunit.h"

EqMDTA::EqMDTA(QObject *parent)
    : EqSensor(parent)
{
    declareSuffixTag(&m_sost, QStringLiteral("_Sost"), ReadTag);
    declareSuffixTag(&m_value, QStringLiteral("_Value"), ReadTag);
    declareSuffixTag(&m_blok, QStringLiteral("_Blok"), CommandTag);
}

int EqMDTA::runState() const
{
    // Without the alarm type a given signal is ignored: codes 2 and 3 then return 0 and 1, the
    // same as codes 0 and 1.
    const bool alarmSensor = sensorType() == alarm;
    switch (m_sost.value) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return alarmSensor ? 2 : 0;
    case 3:
        return alarmSensor ? 3 : 1;
    case 4:
        return 4;
    default:
        return 5;
    }
}

bool EqMDTA::isBlocked() const
{
    return m_blok.value != 0;
}

void EqMDTA::sendBlock(int Value)
{
    m_blok.queueWrite(Value);
}

QString EqMDTA::tagBase() const
{
    return composeTagBase(QStringLiteral(".MDTA_"));
}

void EqMDTA::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    QString heading = m_strAlias.isEmpty() ? title() : m_strAlias;
    if (EquipmentUnit *unit = parentUnit())
        heading = unit->title() + QLatin1Char(' ') + heading;
    // Reached only without a parent unit, because the joining space already makes the heading
    // non-empty; alias and title must both be empty as well.
    if (heading.isEmpty())
        heading = QStringLiteral("---");

    const QString base = cachedTagBase();
    // The rows take the stored number: a negative one leaves the fixed-point rows showing
    // the raw integer. The raw-tag rows follow the property, which reads it as 0.
    const int decimals = storedValuePointPos();
    const bool withRawRows = valuePointPos() > 0;
    auto row = [&](const QString &caption, int kind, const char *suffix) {
        auto *r = new EqDynamicParameter(caption, kind, base + QLatin1String(suffix));
        // With 2 decimals a tag value of 1250 stands for 12.5. Other kinds keep 0 decimals, as
        // their tags hold plain numbers.
        if (kind == EqDynamicParameter::DecimalRow)
            r->setDecimals(decimals);
        table->append(r);
    };
    // A fixed-point register, and with decimal places its raw tag value too.
    auto decimalRows = [&](const QString &caption, const QString &rawCaption, const char *suffix) {
        // Both rows name the same tag, so an edit in either reaches the same register: with 2
        // decimals, 12.5 in the first equals 1250 in the second.
        row(caption, EqDynamicParameter::DecimalRow, suffix);
        if (withRawRows)
            row(rawCaption, EqDynamicParameter::IntegerRow, suffix);
    };
    const int integer = EqDynamicParameter::IntegerRow;

    // The five decimalRows calls below account for the step from 14 to 19 rows; a new fixed-point
    // register adds one row or two.
    table->append(new EqDynamicParameter(heading, EqDynamicParameter::HeadingRow, QString()));
    row(QStringLiteral("Канал"), EqDynamicParameter::ChannelRow, "_Channel");
    decimalRows(QStringLiteral("Текущее значение (только чтение)"),
                QStringLiteral("Текущее значение (только чтение / тег)"), "_Value");
    decimalRows(QStringLiteral("Нижний предел"), QStringLiteral("Нижний предел (тег)"), "_Low");
    decimalRows(QStringLiteral("Верхний предел"), QStringLiteral("Верхний предел (тег)"), "_High");
    row(QStringLiteral("Задержка срабатывания, с"), integer, "_DlyOutput");
    row(QStringLiteral("Антидребезг, с"), integer, "_DlyDrebezg");
    table->append(new EqMdtaRegimeTrgDP(QStringLiteral("Триггер датчика"), EqDynamicParameter::EnumerationRow,
                                        base + QStringLiteral("_Flags")));
    table->append(new EqMdtaRegimeOutputDP(QStringLiteral("Когда срабатывать"),
                                           EqDynamicParameter::EnumerationRow, base + QStringLiteral("_Flags")));
    row(QStringLiteral("Не преобразованное значение (только чтение)"), integer, "_Primeval");
    // In each calibration pair X is an integer row and Y a fixed-point one, so only Y is scaled:
    // with 2 decimals a wanted 5 is stored as 500, while an X of 500 stays 500.
    row(QStringLiteral("Исходное значение, нижняя точка (X1)"), integer, "_PointP");
    decimalRows(QStringLiteral("Требуемое значение, нижняя точка (Y1)"),
                QStringLiteral("Требуемое значение, нижняя точка (Y1 / тег)"), "_PointV");
    row(QStringLiteral("Исходное значение, верхняя точка (X2)"), integer, "_PointP1");
    decimalRows(QStringLiteral("Требуемое значение, верхняя точка (Y2)"),
                QStringLiteral("Требуемое значение, верхняя точка (Y2 / тег)"), "_PointV1");
}
