#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class ReportModelObject;

// Asks which class of report object to add under a node of the designer's tree.
class ReportGetChildClassDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ReportGetChildClassDlg(QWidget *parent = nullptr);

    // Lists the classes the node takes, the first one current; false (and the list
    // untouched) when it takes none.
    bool fillClassList(ReportModelObject *node);
    QString className() const { return m_className; }
    QListWidget *list() const { return m_list; }

private slots:
    void btnOkClicked();
    void btnCancelClicked();
    void listItemActivated(QListWidgetItem *item);

private:
    QString m_className;
    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
