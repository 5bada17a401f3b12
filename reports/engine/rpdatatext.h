#pragma once

#include "reports/engine/rpdataabstract.h"

// A plain piece of a memo's text, printed as it stands.
class RpDataText : public RpDataAbstract
{
    Q_OBJECT
public:
    explicit RpDataText(const QString &text, QObject *parent = nullptr);

    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) override;
    QString text(ICaclStorage *storage) override;

private:
    QString m_text;
};
