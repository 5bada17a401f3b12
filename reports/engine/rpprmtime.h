#pragma once

#include "reports/engine/rpparameter.h"

#include <QString>
#include <QTime>

// A time parameter: expressions see the QTime, query texts its text in format.
class RpPrmTime : public RpParameter
{
    Q_OBJECT
    Q_PROPERTY(QTime time READ time WRITE setTime)
    Q_PROPERTY(QString format READ format WRITE setFormat)
public:
    explicit RpPrmTime(QObject *parent = nullptr);

    QTime time() const { return m_time; }
    QString format() const { return m_format; }

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QString valueText() const override;
    // False for a format longer than maxReportDateFormatLength.
    bool prepare(RpDataStorage *storage, QString &errorString) override;

public slots:
    void setTime(const QTime &time) { m_time = time; }
    void setFormat(const QString &format) { m_format = format; }

private:
    QTime m_time{0, 0, 0, 0};
    QString m_format{QStringLiteral("hh:mm:ss")};
};
