/*
 * Supplies the parameter dialog and its data to the list button that runs it.
 */
#include "propedit/pewwemparameterlist.h"

#include "propedit/extwemparameterlistdlg.h"

PewWemParameterList::PewWemParameterList(QWidget *parent)
    : PewListButton(parent)
{
}

void PewWemParameterList::setParameters(const WemParameterList &parameters)
{
    m_parameters = parameters;
}

QDialog *PewWemParameterList::createDialog()
{
    // Without a parent, the dialog does not go with the cell editor; execExtEditor deletes it.
    auto *dialog = new ExtWemParameterListDlg(nullptr);
    dialog->setParameters(m_parameters);
    return dialog;
}

void PewWemParameterList::takeList(QDialog *dialog)
{
    m_parameters = static_cast<ExtWemParameterListDlg *>(dialog)->parameters();
}
