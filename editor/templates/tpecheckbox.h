/*
 * Edits a two-state template parameter: open() loads the box and starts listening, then
 * changeValue() stores each toggle and announces it.
 */
#pragma once

#include "editor/templates/templateparametereditor.h"

class QCheckBox;

// A flag: "1" when ticked, "0" when not.
class TPECheckBox : public TemplateParameterEditor
{
    Q_OBJECT
public:
    explicit TPECheckBox(QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_check; }
    void open() override;

public slots:
    void changeValue();

private:
    QCheckBox *m_check;
};
