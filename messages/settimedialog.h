#pragma once

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QPushButton;

// Choice of one time point, such as the end of a view's interval.
class SetTimeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SetTimeDialog(QWidget *parent = nullptr);

    void setDateTime(const QDateTime &dateTime);
    QDateTime dateTime() const;

    QDateTimeEdit *edit() const { return m_edit; }

public slots:
    void ok();
    void cnsl();
    // The current date and time of the program's clock.
    void SetNow();

private:
    QDateTimeEdit *m_edit = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_nowButton = nullptr;
};
