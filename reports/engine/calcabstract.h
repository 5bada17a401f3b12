#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class ICaclStorage;
class IReportCalc;

// A node of a report calculation (an expression, a number, a name, a sum). A node is
// prepared once from its text, then evaluated in two passes: the first, while pages are
// laid out, takes the values fixed at that moment into the cell's cache; the second,
// once the page count is known, combines them.
class CalcAbstract : public QObject
{
    Q_OBJECT
public:
    explicit CalcAbstract(QObject *parent = nullptr);

    virtual IReportCalc *reportCalc() = 0;
    // cacheCounter is shared by every expression of one cell, starting at -1: each name
    // whose value is kept takes the next index.
    virtual bool prepare(const QString &text, ICaclStorage *storage, int &cacheCounter) = 0;
    virtual void clear();
    virtual bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache) = 0;
    virtual bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache) = 0;
    virtual QVariant value() const = 0;
    // A readable text of the node and its value, for debugging.
    virtual QString description() const;

    // The text of the last failure of any node; meaningful right after a false result.
    static QString lastError();
    static void setLastError(const QString &text);
};
