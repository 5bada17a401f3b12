#pragma once

#include "core/wemparameter.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "Редактор параметров" for one parameter: its description, tag, conversion steps,
// enumeration lines and decimals. The lines are stored as typed, empty ones kept.
class ExtParameterDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExtParameterDlg(QWidget *parent = nullptr);

    WemParameter parameter() const;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *tagEdit() const { return m_tagName; }
    QPlainTextEdit *transformEdit() const { return m_transform; }
    QPlainTextEdit *valuesEdit() const { return m_values; }
    QSpinBox *decimalsBox() const { return m_decimals; }

public slots:
    void setParameter(WemParameter parameter);

private:
    QLineEdit *m_name;
    QLineEdit *m_tagName;
    QPlainTextEdit *m_transform;
    QPlainTextEdit *m_values;
    QSpinBox *m_decimals;
};
