#pragma once

#include <QTreeView>

// The component tree's view: the keypad's Enter asks for the property editor instead of
// going to the tree, and every change of the selection reports the current row.
class WemTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit WemTreeView(QWidget *parent = nullptr);

signals:
    void currentItemChanged(const QModelIndex &current, const QModelIndex &previous);
    void showEditor();
    // Declared for the view's users; the view itself emits only the two above.
    void showPopUpMenu(const QModelIndex &current, QPoint aPos);
    void moveUp();
    void moveDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
};
