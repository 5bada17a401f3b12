#pragma once

#include <QDate>

namespace IBPP {

// A DATE value of the database: a calendar day with no time and no time zone.
class Date
{
public:
    Date() = default;
    Date(int year, int month, int day);

    static Date fromQDate(const QDate &date);
    QDate toQDate() const;

    int year() const;
    int month() const;
    int day() const;
    // A day of the calendar Firebird stores (years 1 to 9999).
    bool isValid() const;

    bool operator==(const Date &other) const;
    bool operator!=(const Date &other) const;

private:
    QDate value;
};

} // namespace IBPP
