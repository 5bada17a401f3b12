#pragma once

#include "editor/templates/templateparametereditor.h"

#include <QPointer>

class Component;
class QLineEdit;
class QPushButton;

// A component path of the project, chosen with the component chooser under the project
// root; the line edit only shows it.
class TPEParent : public TemplateParameterEditor
{
    Q_OBJECT
public:
    explicit TPEParent(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QPushButton *chooseButton() const { return m_button; }
    Component *chooseRoot() const;
    void open() override;

public slots:
    void changeParentName();
    void editFinished();

private:
    QLineEdit *m_edit;
    QPushButton *m_button;
    QPointer<Component> m_root;
};
