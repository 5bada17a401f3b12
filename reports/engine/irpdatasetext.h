#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Rows that a program object hands to a report's outside data set (the thermometry
// reports pass their readings this way). The operations mean what RpDataSet's do.
class IRpDataSetExt
{
public:
    virtual ~IRpDataSetExt() = default;
    virtual void first(QString &errorString) = 0;
    virtual bool next(QString &errorString) = 0;
    virtual bool eof(QString &errorString) = 0;
    virtual QVariant value(const QString &fieldName, QString &errorString) = 0;
    // A run has ended, also one that stopped in the middle of the rows: a source that
    // holds a cursor lets it go.
    virtual void close() {}
    // What the rows it holds for the run take in memory, by an estimate that errs high
    // (RpDataSet::heldBytes): a source that holds them counts them in the run's memory.
    virtual qint64 heldBytes() const { return 0; }
};

Q_DECLARE_INTERFACE(IRpDataSetExt, "wem.report.IRpDataSetExt")
