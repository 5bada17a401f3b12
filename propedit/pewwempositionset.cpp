/*
 * Keeps the position set of one cell: the dialog is filled from the stored set, and takeList
 * replaces that set with what the dialog holds.
 */
#include "propedit/pewwempositionset.h"

#include "propedit/extwempositionsetdlg.h"

PewWemPositionSet::PewWemPositionSet(QWidget *parent)
    : PewListButton(parent)
{
}

void PewWemPositionSet::setPositions(const WemPositionSet &positions)
{
    m_positions = positions;
}

QDialog *PewWemPositionSet::createDialog()
{
    auto *dialog = new ExtWemPositionSetDlg(this);
    dialog->setPositions(m_positions);
    return dialog;
}

void PewWemPositionSet::takeList(QDialog *dialog)
{
    // The cast is unchecked, so the dialog must be one made by createDialog.
    m_positions = static_cast<ExtWemPositionSetDlg *>(dialog)->positions();
}
