#pragma once

#include "core/wemparameter.h"
#include "propedit/extlistdialog.h"

// "Редактор параметров": the parameters of a parameter table, one row each; a row is
// added and edited in an ExtParameterDlg.
class ExtWemParameterListDlg : public ExtListDialog
{
    Q_OBJECT
public:
    explicit ExtWemParameterListDlg(QWidget *parent = nullptr);

    void setParameters(const WemParameterList &parameters);
    WemParameterList parameters() const { return m_parameters; }

public slots:
    void prmAdd() override;
    void prmCopy() override;
    void prmEdit() override;

protected:
    int itemCount() const override;
    QString cellText(int row, int column) const override;
    void swapItems(int first, int second) override;
    void removeItem(int row) override;

private:
    // Runs the form on the parameter; true with the form's parameter when accepted.
    bool editParameter(WemParameter &parameter);

    WemParameterList m_parameters;
};
