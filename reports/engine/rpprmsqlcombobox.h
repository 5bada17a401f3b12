#pragma once

#include "reports/engine/rpparameter.h"

#include <QString>
#include <QStringList>

struct RpSqlRows;

// A choice from a list read from a report database when the report is prepared: the
// query's first column gives the values, its second their descriptions, which the
// operator picks from. The value is the chosen value's text.
class RpPrmSqlComboBox : public RpParameter
{
    Q_OBJECT
    Q_PROPERTY(QString dbName READ dbName WRITE setDbName NOTIFY dbNameChanged)
    Q_PROPERTY(QStringList query READ query WRITE setQuery NOTIFY queryChanged)
public:
    Q_INVOKABLE explicit RpPrmSqlComboBox(QObject *parent = nullptr);
    ~RpPrmSqlComboBox() override;

    QString dbName() const { return m_dbName; }
    void setDbName(const QString &dbName);
    QStringList query() const { return m_query; }
    void setQuery(const QStringList &query);

    // Loads the values and descriptions anew through the report database named dbName
    // (it has no connection of its own) and selects the first. Reads on the calling
    // thread, through the database's connectDb.
    bool prepare(RpDataStorage *storage, QString &errorString) override;
    // The same, read on the worker of a database connected by connectOffThread; the list
    // changes when the answer comes.
    void prepareOffThread(RpDataStorage *storage, QObject *context, Answer answer) override;
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QString valueText() const override;

    QStringList values() const { return m_values; }
    QStringList descriptions() const { return m_descriptions; }
    // The description of the first equal value; empty when none.
    QString descriptionOf(const QString &value) const;

public slots:
    // The value of the first equal description; empty when none.
    void setValueByText(const QString &itemText);

signals:
    void dbNameChanged(QString dbName);
    void queryChanged(QStringList query);

private:
    // Takes the list from the query's rows, the first value chosen; false with the
    // reason in errorString.
    bool takeItems(const RpSqlRows &rows, QString &errorString);

    QString m_dbName;
    QStringList m_query;
    QString m_value;
    QStringList m_values;
    QStringList m_descriptions;
    // Counts the preparations: the answer of one that a later one replaced is not taken.
    quint64 m_preparations = 0;
};
