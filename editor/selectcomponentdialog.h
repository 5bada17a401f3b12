#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPushButton;
struct QMetaObject;

// The class chooser "Выбор элементов": the registered classes that may be placed under a
// component of a given class, in registry order, for one choice.
class SelectComponentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectComponentDialog(QWidget *parent = nullptr);

    // Lists the classes whose fresh instance and a fresh instance of parentClass accept
    // each other (the placement rules asked with mode 1). The scratch instances are
    // deleted before it returns.
    void fillClasses(const QMetaObject *parentClass);
    // The registered class of the chosen name; null when none was chosen or it is unknown.
    const QMetaObject *selectedClass() const;
    QString chosenClassName() const { return m_chosen; }
    QListWidget *listWidget() const { return m_list; }

    // A parentless chooser run modally; null unless it was accepted with a known class.
    static const QMetaObject *selectComponentClass(const QMetaObject *parentClass);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_listWidget_itemActivated(QListWidgetItem *item);

private:
    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QString m_chosen;
};
