#pragma once

#include <QList>
#include <QString>

// One row of the tag table: a place of an I/O board and the device using it. A row whose
// board text is null is a numbered row; one with a board text (even an empty one) comes
// from a text-valued channel tag.
struct TagPlateRow
{
    // -1 in the server section's heading row.
    int module = 0;
    // -2 in a board's separator row, -1 in the server section's heading row.
    int channel = 0;
    QString boardText;
    QString channelText;
    QString device;
    QString description;
    QString tagName;

    bool isNumbered() const { return boardText.isNull(); }
    bool isSeparator() const { return channel == -2; }
    bool isServerHeading() const { return module == -1 || channel == -1; }
    // The same place: board and channel texts for text rows, module and channel else.
    bool samePlace(const TagPlateRow &other) const;
};

// Numbered rows first, by module, channel and device; then text rows by board text,
// channel text and device; texts without regard to case.
bool tagPlateRowLess(const TagPlateRow &a, const TagPlateRow &b);
void sortTagPlateRows(QList<TagPlateRow> &rows);
// Each board's separator row, and rows for the unused places before a used one (never
// beyond 63), added to sorted equipment rows, which are then sorted again.
void addBoardSeparatorsAndGaps(QList<TagPlateRow> &rows);
