/*
 * Adds up a field row by row. prepare() splits the text and registers the node with the storage
 * under its data-set name; from then on calcRow() adds the current row's value. The two passes
 * have nothing to do, since the total is already in m_sum when it is read.
 */
#include "reports/engine/calcaggsum.h"

#include "core/filetext.h"
#include "reports/engine/icaclstorage.h"

CalcAggSum::CalcAggSum(QObject *parent) : CalcAbstract(parent) {}

bool CalcAggSum::prepare(const QString &text, ICaclStorage *storage, int &)
{
    const int comma = text.indexOf(QLatin1Char(','));
    // Only the first comma splits: "Price, Orders" gives "Price" and "Orders". simplified() trims
    // the ends and also shrinks inner runs of blanks to one space.
    m_fieldName = (comma < 0 ? text : text.left(comma)).simplified();
    m_dataSetName = comma < 0 ? QString() : text.mid(comma + 1).simplified();
    m_sum = 0.0;
    // A data set the storage lacks leaves the sum at 0; that is no failure of the text.
    if (storage)
        storage->registerCache(this, m_dataSetName);
    return true;
}

void CalcAggSum::clear()
{
    m_sum = 0.0;
}

bool CalcAggSum::firstPass(ICaclStorage *, QVector<QVariant> *)
{
    return true;
}

bool CalcAggSum::secondPass(ICaclStorage *, QVector<QVariant> *)
{
    return true;
}

QString CalcAggSum::description() const
{
    return QStringLiteral("SUM(%1) : %2").arg(m_fieldName, QString::number(m_sum, 'g'));
}

bool CalcAggSum::calcRow(ICaclStorage *storage)
{
    if (!storage) {
        setLastError(QStringLiteral("Необходим источник данных: %1").arg(filetext::cut(m_fieldName)));
        return false;
    }
    QString errorText = lastError();
    const QVariant v = storage->value(m_fieldName, errorText);
    // An invalid value fails the row and leaves the sum as it was; a valid but null one converts
    // to 0 and passes.
    if (!v.isValid()) {
        setLastError(QStringLiteral("Ошибка преобразования \"%1\"").arg(filetext::cut(m_fieldName)));
        return false;
    }
    m_sum += v.toDouble();
    return true;
}

CalcAggSum *createCalcAggSum(const QString &functionName, QObject *parent)
{
    if (functionName != QLatin1String("SUM"))
        return nullptr;
    return new CalcAggSum(parent);
}
