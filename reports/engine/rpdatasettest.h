#pragma once

#include "reports/engine/rpdataset.h"

// count rows for trying a layout without data: a field named like a number reads as that
// number, any other field as its own name, on every row.
class RpDataSetTest : public RpDataSet
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
public:
    Q_INVOKABLE explicit RpDataSetTest(QObject *parent = nullptr);

    int count() const { return m_count; }

    void first(RpDataStorage *storage, QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;

public slots:
    void setCount(int count) { m_count = count; }

private:
    int m_count = 10;
    int m_row = 0;
};
