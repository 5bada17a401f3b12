#pragma once

#include "core/wemmessagedescription.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// Editor of one message description: its text, tag name, condition and value.
class ExtMessageDescrDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExtMessageDescrDlg(QWidget *parent = nullptr);

    // A condition outside the list selects none, which gives kind -1 back.
    WemMessageDescription messageDescription() const;

public slots:
    void setMessageDescription(WemMessageDescription msgd);

private:
    QLineEdit *m_text;
    QLineEdit *m_tagName;
    QComboBox *m_rule;
    QSpinBox *m_value;
};
