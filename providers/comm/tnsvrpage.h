#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A value of a values page for the tag at index.
struct TnSvrPageValue
{
    int index = 0;
    int value = 0;
};

// One page of a paged TnSvr answer, parsed from the data of its protected text and
// checked as a whole: a page that fails carries nothing, so nothing of it is stored.
//
// Names page (answer 104): "<count>#<start>!<name>;<name>;...". The start must be the
// index asked for, and exactly count names must land in the tag list.
// Values page (answers 106, 107, 116): "<count>", then groups "#<index>!<value>;<value>...".
// The count is the number of values the page carries; 0 says it carries none.
//
// A page that is not the last must store something and move the reading on, or the next
// request could ask for the same index again, without end.
class TnSvrPage
{
public:
    static TnSvrPage parseNames(const QString &data, bool lastPage, int askedIndex, int tagCount);
    static TnSvrPage parseValues(const QString &data, bool lastPage, int askedIndex, int tagCount);

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    bool lastPage() const { return m_lastPage; }
    int askedIndex() const { return m_askedIndex; }
    // Where the next page of the reading starts.
    int nextIndex() const { return m_nextIndex; }
    // Names page: the names of the tags from askedIndex on.
    QStringList names() const { return m_names; }
    // Values page: the values for tags inside the list, in page order; values for other
    // indexes are dropped.
    QVector<TnSvrPageValue> values() const { return m_values; }

private:
    TnSvrPage(bool lastPage, int askedIndex);
    TnSvrPage &fail(const QString &error);
    TnSvrPage &checkProgress();

    bool m_ok = false;
    QString m_error;
    bool m_lastPage = false;
    int m_askedIndex = 0;
    int m_nextIndex = 0;
    QStringList m_names;
    QVector<TnSvrPageValue> m_values;
};
