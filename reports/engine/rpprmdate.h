#pragma once

#include "reports/engine/rpparameter.h"

#include <QDate>
#include <QString>

// A date parameter: expressions see the QDate, query texts its text in format.
class RpPrmDate : public RpParameter
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate)
    Q_PROPERTY(QString format READ format WRITE setFormat)
public:
    Q_INVOKABLE explicit RpPrmDate(QObject *parent = nullptr);

    QDate date() const { return m_date; }
    QString format() const { return m_format; }

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QString valueText() const override;
    // False for a format longer than maxReportDateFormatLength.
    bool prepare(RpDataStorage *storage, QString &errorString) override;

public slots:
    void setDate(const QDate &date) { m_date = date; }
    void setFormat(const QString &format) { m_format = format; }

private:
    QDate m_date{2016, 1, 1};
    QString m_format{QStringLiteral("dd.MM.yyyy")};
};
