/*
 * Holds one fixed text and returns it unchanged; both passes succeed at once without touching
 * storage, cache or error text.
 */
#include "reports/engine/rpdatatext.h"

RpDataText::RpDataText(const QString &text, QObject *parent) : RpDataAbstract(parent), m_text(text) {}

bool RpDataText::firstPass(ICaclStorage *, QVector<QVariant> *, QString *)
{
    return true;
}

bool RpDataText::secondPass(ICaclStorage *, QVector<QVariant> *, QString *)
{
    return true;
}

QString RpDataText::text(ICaclStorage *)
{
    return m_text;
}
