/*
 * Lets a user build a parameter list row by row on top of the list dialog base. The add, copy and
 * edit commands change m_parameters and then call fillTable, so the table follows the list. Adding
 * and editing go through editParameter, which works on a separate parameter until its form is
 * accepted. The row overrides give the base its access to the list; swapItems and removeItem
 * change the list alone and do not refill the table.
 */
#include "propedit/extwemparameterlistdlg.h"

#include "core/wemmodal.h"
#include "propedit/extparameterdlg.h"

#include <QPointer>

ExtWemParameterListDlg::ExtWemParameterListDlg(QWidget *parent)
    : ExtListDialog(parent, QStringLiteral("Редактор параметров"),
                    {QStringLiteral("Описание параметра"), QStringLiteral("Имя тега"), QStringLiteral("Преобразование"),
                     QStringLiteral("Перечисление"), QStringLiteral("Дес. з")},
                    {0, 200, 130, 130, 60}, true)
{
}

void ExtWemParameterListDlg::setParameters(const WemParameterList &parameters)
{
    m_parameters = parameters;
    fillTable();
}

bool ExtWemParameterListDlg::editParameter(WemParameter &parameter)
{
    QPointer<ExtWemParameterListDlg> self(this);
    ExtParameterDlg form;
    form.setParameter(parameter);
    const bool accepted = WemModal::exec(&form) == QDialog::Accepted;
    // This dialog may be destroyed while the form runs. Returning false then makes prmAdd and
    // prmEdit leave at once, before they touch m_parameters.
    if (!self || !accepted)
        return false;
    parameter = form.parameter();
    return true;
}

void ExtWemParameterListDlg::prmAdd()
{
    WemParameter parameter;
    if (!editParameter(parameter))
        return;
    m_parameters.append(parameter);
    fillTable();
}

void ExtWemParameterListDlg::prmCopy()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The copy goes to the end, not below its original: copying row 0 of three gives row 3.
    m_parameters.append(m_parameters.at(row));
    fillTable();
}

void ExtWemParameterListDlg::prmEdit()
{
    const int row = currentRow();
    if (row < 0)
        return;
    WemParameter parameter = m_parameters.at(row);
    if (!editParameter(parameter))
        return;
    m_parameters[row] = parameter;
    fillTable();
}

int ExtWemParameterListDlg::itemCount() const
{
    return m_parameters.size();
}

QString ExtWemParameterListDlg::cellText(int row, int column) const
{
    const WemParameter &parameter = m_parameters.at(row);
    // The cases follow the order of the captions in the constructor, so a new column changes
    // captions, widths and this switch together; default serves column 4.
    switch (column) {
    case 0:
        return parameter.name;
    case 1:
        return parameter.tagName;
    case 2:
        return parameter.transform.join(QStringLiteral("; "));
    case 3:
        return parameter.values.join(QStringLiteral("; "));
    default:
        return QString::number(parameter.decimals);
    }
}

void ExtWemParameterListDlg::swapItems(int first, int second)
{
    m_parameters.swapItemsAt(first, second);
}

void ExtWemParameterListDlg::removeItem(int row)
{
    m_parameters.removeAt(row);
}
