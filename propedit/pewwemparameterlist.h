#pragma once

#include "core/wemparameter.h"
#include "propedit/pewlistbutton.h"

// Cell editor of a parameter-list row: "Редактировать" opens the parameter dialog on a copy.
class PewWemParameterList : public PewListButton
{
    Q_OBJECT
public:
    explicit PewWemParameterList(QWidget *parent = nullptr);

    void setParameters(const WemParameterList &parameters);
    WemParameterList parameters() const { return m_parameters; }

protected:
    QDialog *createDialog() override;
    void takeList(QDialog *dialog) override;

private:
    WemParameterList m_parameters;
};
