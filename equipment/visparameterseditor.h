#pragma once

#include "equipment/eqparameters.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "visual/visbaseeditor.h"

#include <QPointer>


// The parameter table panel of a running project: it takes every scheme label that
// links a parameter set, and when such a label is activated (a stored action or its
// script emits activated()) it shows the set's whole table, or the value entry of the
// one parameter the label names. Without a controller on the label, the logged-in user
// needs the right to set parameters (after the card the user's rules may ask for).
class VisParametersEditor : public VisBaseEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisParametersEditor(QObject *parent = nullptr);
    ~VisParametersEditor() override;

    // Takes a VisLabel whose parameter link names a parameter set.
    bool bindVisual(QObject *component) override;
    // Forgets the set and hides the table; an open value entry ends as cancelled.
    void closeEditor() override;
    // The base start, then the refresh.
    void start(ProcessController *controller) override;
    void workStop() override;

    ParameterTableWindow *tableWindow() const { return m_tableDialog; }
    EqParameters *currentParameters() const { return m_currentParameters; }

public slots:
    // Live values of the shown table.
    void refreshState();
    // The activated label (the sender) asks for its parameters.
    void showEditor();

private slots:
    void prmEdit();
    void prmEdit(int n);
    void close();

private:
    void showTable();

    QPointer<ParameterTableWindow> m_tableDialog;
    QPointer<ParameterValueEditor> m_valueEditor;
    QPointer<EqParameters> m_currentParameters;
};
