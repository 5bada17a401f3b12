#pragma once

#include "reports/engine/rpdataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The lines of a text file of ";"-separated values (UTF-8, no quoting): the first line
// names the fields, each further line is a row. The file is read whole at first.
class RpDataSetCsv : public RpDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
public:
    explicit RpDataSetCsv(QObject *parent = nullptr);

    void first(RpDataStorage *storage, QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    // The text at the field's column; int 0 where the row is shorter; invalid for an
    // unknown field or at the end.
    QVariant value(const QString &fieldName, QString &errorString) override;

    QString fileName() const { return m_fileName; }

    QStringList fieldNames() const { return m_fieldNames; }
    int rowCount() const { return m_rows.size(); }

public slots:
    void setFileName(const QString &fileName) { m_fileName = fileName; }

private:
    void loadFile(QString &errorString);

    QString m_fileName;
    QStringList m_fieldNames;
    QList<QList<QVariant>> m_rows;
    int m_row = 0;
};
