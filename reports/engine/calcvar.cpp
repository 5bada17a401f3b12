/*
 * Reads one named value from the storage for a two-pass calculation. prepare decides whether the
 * name gets a cache slot; the first pass then fetches the value and fills the slot, and the second
 * takes it from there without asking the storage. Names without a slot are fetched in both passes,
 * so prepare must come first and both passes need the same cache.
 */
#include "reports/engine/calcvar.h"

#include "core/filetext.h"
#include "reports/engine/icaclstorage.h"

CalcVar::CalcVar(QObject *parent) : CalcAbstract(parent) {}

bool CalcVar::prepare(const QString &text, ICaclStorage *storage, int &cacheCounter)
{
    m_name = text;
    // Without a storage there is nothing to keep: the passes fail for want of one.
    m_cacheIndex = -1;
    // The counter holds the last slot given out: at 4, this name gets slot 5 and the cache needs
    // at least 6 entries.
    if (storage && storage->isFirstPassValue(m_name))
        m_cacheIndex = ++cacheCounter;
    return true;
}

void CalcVar::clear()
{
    m_value = 0;
}

bool CalcVar::fetch(ICaclStorage *storage, QVector<QVariant> *cache)
{
    if (!storage) {
        setLastError(QStringLiteral("Необходим источник данных: %1").arg(filetext::cut(m_name)));
        return false;
    }
    QString errorText = lastError();
    const QVariant v = storage->value(m_name, errorText);
    if (!v.isValid()) {
        setLastError(QStringLiteral("Ошибка преобразования \"%1\"").arg(filetext::cut(m_name)));
        return false;
    }
    if (!cache || m_cacheIndex == -1) {
        m_value = v;
        return true;
    }
    if (m_cacheIndex < 0 || m_cacheIndex >= cache->size()) {
        setLastError(QStringLiteral("Ошибка кеширования данных \"%1\"").arg(filetext::cut(m_name)));
        return false;
    }
    (*cache)[m_cacheIndex] = v;
    m_value = v;
    return true;
}

bool CalcVar::firstPass(ICaclStorage *storage, QVector<QVariant> *cache)
{
    return fetch(storage, cache);
}

bool CalcVar::secondPass(ICaclStorage *storage, QVector<QVariant> *cache)
{
    // Without a cache even a name with a slot is read again, and then a storage is required.
    if (!cache || m_cacheIndex == -1)
        return fetch(storage, cache);
    if (m_cacheIndex < 0 || m_cacheIndex >= cache->size()) {
        setLastError(QStringLiteral("Ошибка кеширования данных \"%1\"").arg(filetext::cut(m_name)));
        return false;
    }
    const QVariant &kept = cache->at(m_cacheIndex);
    // An invalid entry means that the first pass did not fill this slot.
    if (!kept.isValid()) {
        setLastError(QStringLiteral("Ошибка преобразования \"%1\"").arg(filetext::cut(m_name)));
        return false;
    }
    m_value = kept;
    return true;
}

QString CalcVar::description() const
{
    return QStringLiteral("var(%1) : %2").arg(m_name, m_value.toString());
}

bool CalcVar::calcRow(ICaclStorage *)
{
    return false;
}
