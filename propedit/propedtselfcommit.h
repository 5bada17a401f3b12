#pragma once

#include "propedit/propedt.h"

// Base of the rows whose editor widget says itself when it is done: the widget's
// commitData() makes the delegate store the row's editorData and close the editor, its
// cancel() closes the editor and stores nothing.
class PropEdtSelfCommit : public PropEdt
{
    Q_OBJECT
public:
    PropEdtSelfCommit(QMetaProperty property, PropEdt *parentItem);

    int editorKind() const override;

protected:
    // The widget has the signals commitData() and cancel(), without arguments.
    void connectEditor(QWidget *editor);

protected slots:
    void accept();
    void reject();
};
