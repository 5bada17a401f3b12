/*
 * Orders tag rows and adds the separator and unused-place rows of each board. The additions are
 * found in one pass over rows that must already be sorted, gathered in a list of their own because
 * the input is being iterated, then appended and brought into position by a second sort.
 */
#include "admin/tagplaterow.h"

#include <algorithm>

namespace {
constexpr int lastPlace = 63;

int compareTexts(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}
} // namespace

bool TagPlateRow::samePlace(const TagPlateRow &other) const
{
    // A text row's module and channel do not describe its place, so they must not be compared with
    // those of a numbered row.
    if (isNumbered() != other.isNumbered())
        return false;
    if (isNumbered())
        return module == other.module && channel == other.channel;
    // This comparison is exact while the sort ignores case: "A1" and "a1" sort as equals but are
    // different places.
    return boardText == other.boardText && channelText == other.channelText;
}

bool tagPlateRowLess(const TagPlateRow &a, const TagPlateRow &b)
{
    if (a.isNumbered() != b.isNumbered())
        return a.isNumbered();
    if (a.isNumbered()) {
        if (a.module != b.module)
            return a.module < b.module;
        if (a.channel != b.channel)
            return a.channel < b.channel;
        return compareTexts(a.device, b.device) < 0;
    }
    if (const int c = compareTexts(a.boardText, b.boardText))
        return c < 0;
    if (const int c = compareTexts(a.channelText, b.channelText))
        return c < 0;
    return compareTexts(a.device, b.device) < 0;
}

void sortTagPlateRows(QList<TagPlateRow> &rows)
{
    std::sort(rows.begin(), rows.end(), tagPlateRowLess);
}

void addBoardSeparatorsAndGaps(QList<TagPlateRow> &rows)
{
    QList<TagPlateRow> added;
    int previousModule = -1;
    int previousChannel = -1;
    QString previousBoard;
    for (const TagPlateRow &row : qAsConst(rows)) {
        if (row.isNumbered()) {
            if (row.module != previousModule) {
                TagPlateRow separator;
                separator.module = row.module;
                // -2 sorts below place 0, which puts the separator ahead of its board's places.
                separator.channel = -2;
                added.append(separator);
                previousModule = row.module;
                previousChannel = -1;
            }
            // With places 2 and 5 used, this adds 0 and 1, then 3 and 4. A used place 70 after 60
            // adds only 61 to 63.
            for (int place = previousChannel + 1; place < row.channel && place <= lastPlace; ++place) {
                TagPlateRow gap;
                gap.module = row.module;
                gap.channel = place;
                added.append(gap);
            }
            // The maximum keeps the counter at -1 or above, so a negative channel cannot make the
            // next gap start below 0.
            previousChannel = qMax(previousChannel, row.channel);
        } else if (previousBoard.isNull() || row.boardText != previousBoard) {
            // The null test lets a first board with an empty text in: QString treats null and
            // empty as equal, so the inequality alone would give it no separator.
            TagPlateRow separator;
            separator.module = 0;
            separator.channel = -2;
            separator.boardText = row.boardText;
            separator.channelText = QStringLiteral("");
            added.append(separator);
            previousBoard = row.boardText;
        }
    }
    rows.append(added);
    sortTagPlateRows(rows);
}
