/*
 * Turns the data of one paged answer into names or into pairs of index and value, or into a failed
 * page with a reason. Both parsers begin with nextIndex equal to the index asked for, fill the
 * page as they read, and leave through fail or checkProgress; only the latter sets m_ok. A reader
 * can therefore test ok, store the content and ask again from nextIndex until lastPage.
 */
#include "providers/comm/tnsvrpage.h"

#include "providers/comm/tnsvrprotocol.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('!') || c == QLatin1Char(';');
}

// A field of a values page: an empty field, or one that is no 32-bit hexadecimal number,
// stands for 0.
int fieldValue(QStringView field)
{
    int value = 0;
    return TnSvrProtocol::parseHex(field, &value) ? value : 0;
}

} // namespace

TnSvrPage::TnSvrPage(bool lastPage, int askedIndex)
    : m_lastPage(lastPage)
    , m_askedIndex(askedIndex)
    , m_nextIndex(askedIndex)
{
}

// parseValues may have stored values before it finds the count wrong, so they are cleared here and
// the next index goes back to the one asked for. Returning the page lets a parser fail within its
// return statement.
TnSvrPage &TnSvrPage::fail(const QString &error)
{
    m_ok = false;
    m_error = error;
    m_names.clear();
    m_values.clear();
    m_nextIndex = m_askedIndex;
    return *this;
}

TnSvrPage &TnSvrPage::checkProgress()
{
    // Each page before the last stores something and moves on, so a reading ends after
    // at most one page per tag.
    const bool brought = !m_names.isEmpty() || !m_values.isEmpty();
    // Asked for index 5 with more to follow, a page ending at 8 passes; one whose values jump back
    // and end at 4 fails. A last page may be empty.
    if (!m_lastPage && (!brought || m_nextIndex <= m_askedIndex))
        return fail(QStringLiteral("a page with more to follow brought nothing past index %1")
                        .arg(TnSvrProtocol::hexText(m_askedIndex)));
    m_ok = true;
    return *this;
}

// Example: "3#A!x;y;z" asked for at index 10 in a list of 20 tags has count 3, start 10 and room
// for 10, so three names are stored and nextIndex is 13.
TnSvrPage TnSvrPage::parseNames(const QString &data, bool lastPage, int askedIndex, int tagCount)
{
    TnSvrPage page(lastPage, askedIndex);
    const int hash = data.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return page.fail(QStringLiteral("names page without \"#\""));
    // Searching behind the "#" keeps the length of the start field from being negative; a later
    // "!" is left to the names.
    const int bang = data.indexOf(QLatin1Char('!'), hash + 1);
    if (bang < 0)
        return page.fail(QStringLiteral("names page without \"!\" after \"#\""));

    const QStringView countField = QStringView(data).left(hash);
    const QStringView startField = QStringView(data).mid(hash + 1, bang - hash - 1);
    int count = 0;
    int start = 0;
    if (!TnSvrProtocol::parseHex(countField, &count))
        return page.fail(QStringLiteral("names count \"%1\" is not hexadecimal").arg(countField.toString()));
    if (count < 0)
        return page.fail(QStringLiteral("negative names count %1").arg(countField.toString()));
    if (!TnSvrProtocol::parseHex(startField, &start))
        return page.fail(QStringLiteral("names start \"%1\" is not hexadecimal").arg(startField.toString()));
    // Compared as numbers, so "0A" matches an asked index of 10.
    if (start != askedIndex)
        return page.fail(QStringLiteral("names page starts at %1, asked for %2")
                             .arg(startField.toString(), TnSvrProtocol::hexText(askedIndex)));

    if (count > 0) {
        // Outside the list the room is 0, so a positive count fails there.
        const int room = askedIndex >= 0 && askedIndex < tagCount ? tagCount - askedIndex : 0;
        // The split keeps empty parts: "x;y;" gives three names. With a count of 2 the empty third
        // is ignored, as only too few names are an error.
        const QStringList names = data.mid(bang + 1).split(QLatin1Char(';'));
        const int stored = qMin(count, qMin(room, names.size()));
        if (stored != count)
            return page.fail(QStringLiteral("names page counts %1 names, %2 of them fit: %3 carried "
                                            "for %4 tags from index %5")
                                 .arg(count).arg(stored).arg(names.size()).arg(room)
                                 .arg(TnSvrProtocol::hexText(askedIndex)));
        page.m_names = names.mid(0, stored);
        page.m_nextIndex = askedIndex + stored;
    }
    return page.checkProgress();
}

// Example: "3#5!A;B#9!2" in a list of 20 tags gives tag 5 the value 10, tag 6 the value 11 and tag
// 9 the value 2; nextIndex is 10.
TnSvrPage TnSvrPage::parseValues(const QString &data, bool lastPage, int askedIndex, int tagCount)
{
    TnSvrPage page(lastPage, askedIndex);
    const int hash = data.indexOf(QLatin1Char('#'));
    // Without "#" the whole data is the count. A count above 0 then fails, as the text scanned
    // below holds no value.
    const QStringView countField = hash < 0 ? QStringView(data) : QStringView(data).left(hash);
    int count = 0;
    if (!TnSvrProtocol::parseHex(countField, &count))
        return page.fail(QStringLiteral("values count \"%1\" is not hexadecimal").arg(countField.toString()));
    if (count < 0)
        return page.fail(QStringLiteral("negative values count %1").arg(countField.toString()));
    if (count == 0)
        return page.checkProgress();

    // Fields lie between two separators; what a field is depends on the pair around it:
    // "#" and "!" enclose an index, "!" or ";" then ";" or "#" enclose a value of the tag
    // after the previous one. Any other field is not used.
    const QString text = hash < 0 ? QStringLiteral(";") : data.mid(hash) + QLatin1Char(';');
    int index = askedIndex;
    int carried = 0;
    int before = 0; // position of the separator before the current field
    // The ";" appended to the text closes the last value. Data that already ends in ";" therefore
    // carries one more value, an empty one.
    for (int after = 1; after < text.size(); ++after) {
        const QChar closing = text.at(after);
        if (!isSeparator(closing))
            continue;
        const QChar opening = text.at(before);
        const QStringView field = QStringView(text).mid(before + 1, after - before - 1);
        if (opening == QLatin1Char('#') && closing == QLatin1Char('!')) {
            index = fieldValue(field);
        } else if ((opening == QLatin1Char('!') || opening == QLatin1Char(';'))
                   && (closing == QLatin1Char(';') || closing == QLatin1Char('#'))) {
            // Counted before the range check: the count covers what the page carries, while a
            // value outside the list is dropped without failing the page. The index then stands
            // still until a new "#" group sets it.
            ++carried;
            if (index >= 0 && index < tagCount) {
                page.m_values.append({index, fieldValue(field)});
                ++index;
            }
        }
        before = after;
    }
    if (carried != count)
        return page.fail(QStringLiteral("values page counts %1 values and carries %2")
                             .arg(count).arg(carried));
    page.m_nextIndex = index;
    return page.checkProgress();
}
