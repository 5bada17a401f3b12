/*
 * Tests a name against one pattern, built on the first call and reused afterwards.
 */
#include "providers/db/sqlidentifier.h"

#include <QRegularExpression>

bool isPlainSqlIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}
