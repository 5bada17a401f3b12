#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QPoint>

class Component;
class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class QLabel;
class QSettings;
class QToolBar;
class WemTreeView;

// A dialog form of the project tree: the current component's name, a tool bar and the
// tree with a context menu of the basic operations. It carries out none of them: it
// emits a signal for each, and its owner answers. It shares the project inspector's
// settings group.
class CompTreeDialog : public QDialog
{
    Q_OBJECT
public:
    CompTreeDialog(QWidget *parent, QSettings *settings);

    void setModel(QAbstractItemModel *model, QItemSelectionModel *selectionModel);
    // The first two also go to the tool bar.
    void setEditAction1(QAction *action);
    void setEditAction2(QAction *action);
    void setEditAction3(QAction *action);
    void setVisualAction1(QAction *action);
    void setVisualAction2(QAction *action);

    WemTreeView *treeView() const { return m_tree; }
    QLabel *currentLabel() const { return m_current; }
    QToolBar *toolBar() const { return m_toolBar; }

signals:
    // Declared for the owner; the dialog itself never emits it.
    void activatedComponent(Component *comp);
    void showEditor();
    void componentAdd();
    void componentDelete();
    void showVisual();
    void moveComponent(bool toUp);

public slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void createPopUpMenu(QPoint aPos);
    void createActions();
    void moveComponentUp();
    void moveComponentDown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QSettings *m_settings;
    QLabel *m_current = nullptr;
    WemTreeView *m_tree = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_add = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_properties = nullptr;
    QAction *m_show = nullptr;
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    QAction *m_edit1 = nullptr;
    QAction *m_edit2 = nullptr;
    QAction *m_edit3 = nullptr;
    QAction *m_visual1 = nullptr;
    QAction *m_visual2 = nullptr;
};
