/*
 * Parses a bracketed expression into a calculation and up to two display formats, then evaluates
 * it in two passes and renders the value. parse must succeed first: without a calculation both
 * passes fail and text is empty. Formats are checked while parsing, so an excessive one is refused
 * before anything is printed. Rendering tries the expression's own format, then the memo's, then
 * the plain value.
 */
#include "reports/engine/rpdataexpression.h"

#include "core/filetext.h"
#include "core/wemclock.h"
#include "reports/engine/reportdateformat.h"
#include "reports/engine/rpcalcexpression.h"

#include <QDateTime>
#include <QRegularExpression>

#include <limits>

namespace {

// A blank before every group of three digits left of the point; a sign stays with the
// digits (-1 234.50).
QString expressionGroupDigits(QString number)
{
    // The sign is left out of the count, so -123 gets no blank after the minus.
    const int start = number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+')) ? 1 : 0;
    int point = number.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = number.size();
    // For 1234567.89 the point is at 7: blanks go in at 4 and then at 1, giving 1 234 567.89.
    // Working leftwards keeps the positions still to be used valid.
    while (point - start > 3) {
        point -= 3;
        number.insert(point, QLatin1Char(' '));
    }
    return number;
}

// The places after the point that an argument asks for: 0 for a text that is no number,
// the int's end for a number beyond the int range, so that it is refused as too many.
int expressionPrecision(const QString &argument)
{
    bool isNumber = false;
    const int precision = argument.toInt(&isNumber);
    if (isNumber)
        return precision;
    // toInt fails alike for a word and for a number too large, and this pattern tells them apart.
    // For 99999999999 the result is the largest int, which isShowable refuses, while "abc" gives 0
    // places.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*([+-]?)\\d+\\s*$"));
    const QRegularExpressionMatch match = wholeNumber.match(argument);
    if (!match.hasMatch())
        return 0;
    return match.captured(1) == QLatin1String("-") ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

} // namespace

RpDataExpression::RpDataExpression(QObject *parent) : RpDataAbstract(parent) {}

bool RpDataExpression::parse(const QString &text, int &cacheCounter, ICaclStorage *storage, QString &errorText,
                             const QString &displayFormat)
{
    // The old calculation goes first, so a failed parse leaves none behind and the passes return
    // false.
    delete m_calc;
    m_calc = nullptr;
    parseFormat(displayFormat, m_memoFormat);
    if (!isShowable(m_memoFormat)) {
        errorText = formatError(QStringLiteral("Некорректный формат ячейки \"%1\""), displayFormat, m_memoFormat);
        return false;
    }
    QString calculation = text;
    // A " #" at the very start is no separator: the text is all calculation.
    const int separator = calculation.indexOf(QStringLiteral(" #"));
    if (separator > 0) {
        // In "Sum #n 2" the separator is at 3, so the format is "n 2" and the calculation "Sum".
        // The tail is cut off even when it names no known kind.
        parseFormat(calculation.mid(separator + 2), m_ownFormat);
        if (!isShowable(m_ownFormat)) {
            errorText = formatError(QStringLiteral("Некорректный формат \"%1\""), text, m_ownFormat);
            return false;
        }
        calculation.truncate(separator);
    }
    m_calc = RpCalcExpression::create(calculation, cacheCounter, storage);
    if (!m_calc) {
        errorText = RpCalcExpression::lastError();
        return false;
    }
    // create returns the calculation without a parent; from here it is deleted with this object.
    m_calc->setParent(this);
    return true;
}

bool RpDataExpression::firstPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText)
{
    // errorText is left as it was in this case, since no calculation ran that could give a reason.
    if (!m_calc)
        return false;
    if (!m_calc->firstPass(storage, cache)) {
        if (errorText)
            *errorText = RpCalcExpression::lastError();
        return false;
    }
    // Nothing is kept for later without a cache, so the value is completed at once.
    if (!cache)
        return secondPass(storage, cache, errorText);
    return true;
}

bool RpDataExpression::secondPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText)
{
    if (!m_calc)
        return false;
    if (!m_calc->secondPass(storage, cache)) {
        if (errorText)
            *errorText = RpCalcExpression::lastError();
        return false;
    }
    return true;
}

QString RpDataExpression::text(ICaclStorage *)
{
    QString out;
    // The order gives the expression's own format precedence. A format that does not apply, such
    // as "n 2" on a word, falls through to the next.
    if (formatValue(m_ownFormat, out) || formatValue(m_memoFormat, out))
        return out;
    return m_calc ? m_calc->value().toString() : QString();
}

bool RpDataExpression::parseFormat(const QString &text, Format &record)
{
    if (text.size() < 2)
        return false;
    // The character after the kind is skipped unread, so "n 2" and "n:2" mean the same. With
    // nothing after it, as in "f ", the precision is 0.
    const QString argument = text.mid(2);
    switch (text.at(0).unicode()) {
    case 'n':
        record.kind = Format::Number;
        record.precision = expressionPrecision(argument);
        return true;
    case 'f':
        record.kind = Format::Fixed;
        record.precision = expressionPrecision(argument);
        return true;
    case 'd':
        record.kind = Format::Date;
        record.text = argument;
        return true;
    default:
        return false;
    }
}

bool RpDataExpression::isShowable(const Format &record)
{
    switch (record.kind) {
    case Format::Number:
    case Format::Fixed:
        return record.precision >= 0 && record.precision <= maxPrecision;
    case Format::Date:
        return record.text.size() <= maxReportDateFormatLength;
    // No format at all is showable: the value then appears as plain text.
    case Format::None:
        break;
    }
    return true;
}

QString RpDataExpression::formatError(const QString &what, const QString &text, const Format &record)
{
    // This is called only for a record that isShowable refused, so a kind other than Date has its
    // places out of range.
    const QString reason = record.kind == Format::Date
                               ? reportDateFormatTooLong()
                               : QStringLiteral("после точки от 0 до %1 знаков").arg(maxPrecision);
    return what.arg(filetext::cut(text)) + QStringLiteral(": ") + reason;
}

bool RpDataExpression::formatValue(const Format &record, QString &out) const
{
    // The bounds are tested again because this method is public and may get a record that parse
    // never checked.
    if (!m_calc || !isShowable(record))
        return false;
    const QVariant v = m_calc->value();
    switch (record.kind) {
    case Format::Date: {
        // A time alone does not convert to a date and time, so it is joined with the current date
        // of WemClock.
        const QDateTime moment = v.userType() == QMetaType::QTime
                                     ? QDateTime(WemClock::now().date(), v.toTime())
                                     : v.toDateTime();
        out = moment.toString(record.text);
        // A value that yields no valid moment gives an empty text and still counts as formatted,
        // so text tries nothing further.
        return true;
    }
    case Format::Number:
    case Format::Fixed: {
        bool isNumber = false;
        const double number = v.toDouble(&isNumber);
        if (!isNumber)
            return false;
        out = numbertext::fixed(number, record.precision);
        // Number and Fixed differ only in this grouping: 1234.5 with 2 places is 1 234.50 or
        // 1234.50.
        if (record.kind == Format::Number)
            out = expressionGroupDigits(out);
        return true;
    }
    case Format::None:
        break;
    }
    return false;
}
