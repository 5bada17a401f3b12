#pragma once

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

} // namespace wemtest
