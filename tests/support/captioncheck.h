#pragma once

#include <QString>
#include <QStringList>

class QHeaderView;
class QWidget;

namespace wemtest {

// Runs the pending layout work of a widget tree, so that every child has the geometry an
// operator would see.
void settleLayout(QWidget *root);

// The captions under `root` that an operator cannot read whole at the present geometry:
// the text of a label or a button that needs more room than its widget gives it (a
// wrapped label: more height), or a captioned widget that reaches outside `root`. One
// line per fault, naming the text, what it needs and what it has. Hidden widgets are
// skipped.
QStringList clippedCaptions(QWidget *root);

// The headings of a horizontal table header that are cut at its present section widths,
// in the header's own font: one line per heading, with what it needs and what it has.
QStringList clippedHeadings(const QHeaderView *header);

// The push buttons under `root` that tell the operator nothing: no text, and a picture
// that covers less than a tenth of the icon size (a picture not found draws nothing). One
// line per fault, naming the button's tooltip.
QStringList blankButtons(QWidget *root);

// How many characters of text a paint of `widget` lays out and draws, its children's
// included: every text that reaches the paint engine, counted whole wherever it falls.
// A paint that lays out a caption of a megabyte draws about a million; one that shows
// captions within filetext::maxCaption draws a few thousand for each. The widget paints
// its first 4096 x 4096 pixels, as large as a station's screen, onto a device that only
// counts: a widget sized to a megabyte text is painted too, no picture made of it.
qint64 paintedTextLength(QWidget *widget);

// The longest text that a widget under `root` (root included, hidden ones too) holds to
// lay out: a label's, a button's, a tab's, a combo box item's, a group box's title, an
// item view's cell's or heading's (the first 20000 cells of a view). A word-wrapped label
// draws only the lines it has room for, but lays out the whole text; a cell draws its
// text elided, but lays it out whole to elide it.
struct HeldText
{
    int length = 0;
    QString holder; // class and object name of the widget that holds it
};
HeldText longestHeldText(QWidget *root);

} // namespace wemtest
