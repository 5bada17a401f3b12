#pragma once

#include "core/numbertext.h"
#include "reports/engine/rpdataabstract.h"

class RpCalcExpression;

// A bracketed expression of a memo text: a calculation, optionally followed by " #" and a
// display format of its own, which wins over the memo's display format.
//
// A display format is at least two characters: the kind, a separator that is not read,
// and an argument: "n 2" a number with 2 decimals and a blank between groups of three
// digits (1 234 567.89), "f 0" a fixed-point number, "d dd.MM.yyyy" a date and time
// format. Any other text leaves the value in its plain text form. A number of places
// outside 0 to maxPrecision, or a date format longer than maxReportDateFormatLength,
// refuses the expression.
class RpDataExpression : public RpDataAbstract
{
    Q_OBJECT
public:
    struct Format
    {
        enum Kind { None = 0, Number = 1, Fixed = 2, Date = 3 };
        Kind kind = None;
        QString text;      // date and time format
        int precision = 6; // digits after the point
    };

    // The formatter's bound: more places would only add zeros, and at a few hundred
    // million they cost a minute and gigabytes for one cell.
    static constexpr int maxPrecision = numbertext::maxPlaces;

    explicit RpDataExpression(QObject *parent = nullptr);

    // text is the content of the brackets; displayFormat the memo's own. False with
    // errorText for a text that does not parse, or for a format (the memo's or the
    // expression's) whose places are out of bounds.
    bool parse(const QString &text, int &cacheCounter, ICaclStorage *storage, QString &errorText,
               const QString &displayFormat);
    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) override;
    QString text(ICaclStorage *storage) override;

    // False, with the record untouched, for a text that names no kind.
    static bool parseFormat(const QString &text, Format &record);
    // The expression's value in that format; false when the format does not apply.
    bool formatValue(const Format &record, QString &out) const;
    // Whether formatValue can show the record: a number's places and a date format's
    // length within bounds.
    static bool isShowable(const Format &record);

    const Format &ownFormat() const { return m_ownFormat; }
    const Format &memoFormat() const { return m_memoFormat; }
    RpCalcExpression *calc() const { return m_calc; }

private:
    static QString formatError(const QString &what, const QString &text, const Format &record);

    RpCalcExpression *m_calc = nullptr; // a Qt child
    Format m_ownFormat;
    Format m_memoFormat;
};
