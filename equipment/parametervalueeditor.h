#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class EqParameters;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small modal entry of one parameter's value, used by the parameter table panel and
// by the parameters-and-messages pop-up of the indicators: a line entry, or a choice
// from the parameter's value texts (entries "code=text"). In a choice OK stays disabled
// until an entry is chosen.
class ParameterValueEditor : public QDialog
{
    Q_OBJECT
public:
    enum Mode {
        LineEntry = 0,
        ListChoice = 1,
    };

    Q_INVOKABLE explicit ParameterValueEditor(QWidget *parent = nullptr);

    // A string list makes a choice of the texts after the first "=" of each entry; any
    // other value (an invalid one reads as "0") is put into the line entry. The dialog is
    // then as high as it needs, 300 wide, and centred over the anchor (the parent widget
    // when none is given; left where it is without either).
    void setup(const QVariant &valueList, const QString &caption, QWidget *anchor = nullptr);
    // Choice: the entry whose text equals the text exactly, or none; line: the text.
    void setValue(const QString &text);
    // Choice: the code before the first "=" of the chosen entry (empty when none is
    // chosen); line: the text typed.
    QString value() const;
    // What the operator chose as he read it: between the first and the second "=" of the
    // chosen entry, or the text typed.
    QString displayValue() const;
    Mode mode() const { return m_mode; }

    // Runs the entry for parameter n of the list (title, texts and current value from
    // the list) and writes the value on OK. A value the list refuses (no number for a
    // numeric tag, an offline parameter) is told to the operator. Returns the change text
    // "name = value" after a write; empty after a cancel, a refusal, or when the list or
    // this dialog went away, or the entry was abandoned, while it was open.
    QString editParameter(EqParameters *parameters, int n, QWidget *anchor);
    // Ends an open entry as cancelled: the work is stopping.
    void abandon();

private slots:
    void updateOk();

private:
    QString chosenEntry() const;

    QLabel *m_caption;
    QLineEdit *m_line;
    QComboBox *m_combo;
    QPushButton *m_ok;
    QStringList m_values;
    Mode m_mode = LineEntry;
    bool m_abandoned = false;
};
