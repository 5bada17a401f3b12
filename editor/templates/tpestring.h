#pragma once

#include "editor/templates/templateparametereditor.h"

class QLineEdit;

// Free text: the line edit's text becomes the value when editing finishes.
class TPEString : public TemplateParameterEditor
{
    Q_OBJECT
public:
    explicit TPEString(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    void open() override;

public slots:
    void editFinished();

private:
    QLineEdit *m_edit;
};
