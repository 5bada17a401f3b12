#pragma once

#include "editor/templates/templateparametereditor.h"

class QComboBox;

// One of the parameter's options, separated by ";" (empty options are choices too).
class TPEComboBox : public TemplateParameterEditor
{
    Q_OBJECT
public:
    explicit TPEComboBox(QWidget *parent = nullptr);

    QComboBox *comboBox() const { return m_combo; }
    void open() override;

public slots:
    void changeValue();

private:
    QComboBox *m_combo;
};
