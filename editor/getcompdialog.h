#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class CompTreeModel;
class Component;
class QPushButton;
class QShortcut;
class WemTreeView;

// The component chooser "Выбор компонента": a tree of the project from which the user
// picks one component. The path of the last component read out of any chooser is kept
// for the whole process, and the next chooser opens on it. Alt+F searches the equipment
// tree by name, F3 walks the partial hits.
class GetCompDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetCompDialog(QWidget *parent = nullptr);
    ~GetCompDialog() override;

    // The tree shows root; the remembered component, when it resolves from root, is current.
    void setRoot(Component *root);
    // Makes the component's row current; nothing when it is not in the tree.
    void selectComponent(Component *component);
    // The component of the current row (null for none); remembers its path from the root.
    Component *selectedComponent();

    WemTreeView *treeView() const { return m_view; }
    CompTreeModel *treeModel() const { return m_model; }
    QPushButton *zeroButton() const { return m_zero; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The path relative to the chooser's root of the last component read out; one text
    // for every chooser of the process. Empty when that path could not be told apart
    // from another (a name on the way holds "/").
    static QString &lastChosenPath();

public slots:
    void btnZeroClicked();
    void btnOkClicked();
    void btnCancelClicked();
    void tvDoubleClicked(const QModelIndex &index);
    void on_search_called();
    void next_found();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void searchEquipment(QObject *object, const QString &text);

    CompTreeModel *m_model;
    WemTreeView *m_view;
    QPushButton *m_zero;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QShortcut *m_search;
    QShortcut *m_next;
    bool m_firstShow = true;
    QList<QPointer<Component>> m_found;
};
