#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class CalcMain;
class ICaclStorage;

// One bracketed calculation of a memo text, over the calculation tree it owns.
class RpCalcExpression : public QObject
{
    Q_OBJECT
public:
    // A new expression without parent, or nullptr when the text does not parse
    // (lastError tells why). Each kept name takes the next index of cacheCounter.
    static RpCalcExpression *create(const QString &text, int &cacheCounter, ICaclStorage *storage);

    // False with lastError when a value cannot be taken.
    virtual bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache);
    // False with lastError when the values cannot be combined (a misplaced operator, a
    // kept value gone bad); the value then stays that of the last success.
    virtual bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache);
    QVariant value() const;

    static QString lastError();

private:
    explicit RpCalcExpression(CalcMain *calc);

    CalcMain *m_calc; // a Qt child
};
