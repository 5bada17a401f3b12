#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

// The sizes and positions a report template may hold, checked in this one place when the
// report is prepared. Every floating value of a template is a length in centimetres (a
// size, a position, a margin, a band height, a line width): each must be a number within
// maxLength either way. Beyond that, a length turned into pixels overflows the int of the
// layout. A band may take no room (a report of totals only prints its rows so), though it
// then puts every row of its data set on one page, where the page limit never stops the
// run: what stops such a run is the memory it may hold (maxRunBytes).
class ReportBounds
{
public:
    // Ten metres: a sheet of any printer, and 37,000 pixels at the layout's scale.
    static constexpr double maxLength = 1000.0;
    // Half a millimetre: the smallest side of a page that still takes a band. A band's
    // height may be nought, none below.
    static constexpr double minHeight = 0.05;
    // Fonts of the memos, in points: a glyph of more is larger than any sheet.
    static constexpr int maxFontPointSize = 1000;
    // The pages one run may make. A template may set a higher page limit: it is kept, and
    // runs as this one (pageLimit).
    static constexpr int maxPageLimit = 10000;
    // What the generated pages of one run may hold (RpPageFix::heldBytes), in the station's
    // own memory for as long as they are shown: a listing of one memo a row over the whole
    // page limit holds about 130 MB; a table of ten memos in rows of half a centimetre
    // reaches the bound after some two thousand pages.
    static constexpr qint64 maxRunBytes = qint64(512) << 20;

    // The page limit a run goes by: the template's, no higher than maxPageLimit, or than
    // the lower limit set for tests (setRunLimits).
    static int pageLimit(int templateLimit);
    // What the pages of a run may hold: maxRunBytes, or the lower bound set for tests.
    static qint64 runBytes();
    // Lower bounds for the runs to come, which keep a test's runs to the bounds short on
    // a slow machine; 0 (or a value above the station's bound) puts the station's back.
    static void setRunLimits(int pages, qint64 bytes);

    // Empty when every length, font size and the page limit of the template under root
    // (its objects as the template file stores them) lie within bounds; otherwise the
    // refusal, which names the first object out of bounds, its class and the property.
    static QString refusal(QObject *root);
};
