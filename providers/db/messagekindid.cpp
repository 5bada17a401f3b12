#include "providers/db/messagekindid.h"

namespace {

const QString messageKindGenerator = QStringLiteral("GEN_MESLIST_KIND");

} // namespace

qint64 MessageKindId::allocate(const SelectOne &select)
{
    // The lowest id a new kind may take: above every row, and in the kinds' range.
    qint64 floor = firstId;
    const Value max = select(QStringLiteral("SELECT MAX(IDMSG) AS M FROM MESLIST"), QString());
    if (!max.ok)
        return -1;
    if (max.found && max.value >= firstId)
        floor = max.value + 1;

    const Value generators = select(
        QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), messageKindGenerator);
    if (!generators.ok)
        return -1;
    if (generators.value <= 0)
        return floor;
    Value next = select(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(messageKindGenerator),
                        QString());
    if (!next.ok)
        return -1;
    // Kinds made by hand or by an older program may lie ahead of the generator.
    if (next.value < floor) {
        next = select(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                          .arg(messageKindGenerator)
                          .arg(floor - next.value),
                      QString());
        if (!next.ok)
            return -1;
    }
    return next.value;
}

QString MessageKindId::insertStatement()
{
    return QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM, CLB_INP, CLF_INP, CLB_OUT, CLF_OUT, CLB_ACK, "
                          "CLF_ACK, EVENTTYPE, EVENTVAL) VALUES (?, ?, 0, ?, ?, 16777215, 0, 16777215, 0, 0, 0)");
}
