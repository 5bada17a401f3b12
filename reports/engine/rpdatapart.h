#pragma once

#include "reports/engine/rpdataabstract.h"

#include <QList>

// A memo's whole text: without brackets it prints as written; otherwise it is cut into
// plain parts and bracketed expressions ("[" to the next "]", no nesting, no escape), and
// each second pass joins their texts.
class RpDataPart : public RpDataAbstract
{
    Q_OBJECT
public:
    explicit RpDataPart(QObject *parent = nullptr);

    // False with "Некорректное выражение." for a "[" without a later "]" or for "[]",
    // else with the text of the expression that does not parse.
    bool parse(const QString &text, int &cacheCounter, ICaclStorage *storage, QString &errorText,
               const QString &displayFormat);
    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) override;
    QString text(ICaclStorage *storage) override;
    void clearParts();

    int partCount() const { return m_parts.size(); }
    RpDataAbstract *part(int index) const { return m_parts.value(index); }

private:
    QString m_text;
    QList<RpDataAbstract *> m_parts; // Qt children
};
