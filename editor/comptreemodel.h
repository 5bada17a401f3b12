#pragma once

#include <QAbstractItemModel>

class Component;

// The project's components as a tree with one top-level row, the root. The rows under a
// component are its component children in list order (not its Qt children). Every
// structural change of the tree the editor makes goes through here, so that the views
// stay in step; each successful one ends with changed().
class CompTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CompTreeModel(QObject *parent = nullptr);

    Component *root() const { return m_root; }
    // Not owned; null empties the tree.
    void setRoot(Component *root);

    bool showClassNames() const { return m_showClassNames; }
    void setShowClassNames(bool on);

    // Appends child to parent (its name made unique there) and fills it from source when
    // one is given. False, and no row announced, when either placement rule refuses or
    // parent is not in this tree.
    bool addComponent(Component *child, Component *parent, Component *source = nullptr);
    // Deletes the component and everything below it. The root is not removed here: its
    // owner deletes it after setting another root.
    bool removeComponent(Component *component);
    // Moves child `first` of srcParent to dstRow of dstParent (one row; last equals first).
    // Under another parent the child goes to the end of its list. False, and nothing
    // moved, when a placement rule refuses or dstParent lies inside the moved child.
    bool moveComponent(Component *srcParent, int first, int last, Component *dstParent, int dstRow);
    // Takes the component out of the tree without deleting it; returns its former parent.
    Component *takeComponent(Component *component);

    // The component of an index; null for the invalid index.
    static Component *componentOf(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Views re-read the names of the component and of everything below it, the rows and
    // the selection staying as they are.
    void refreshNames(Component *top);

public slots:
    // Views re-read names and structure (after a project was loaded or renamed).
    void refreshInfo();

signals:
    void changed();

private:
    Component *m_root = nullptr;
    bool m_showClassNames = false;
};

// The index of the component in the model; invalid when it is not in the tree. In a
// CompTreeModel the component's parents are climbed up to the root, which finds the
// same row as a search of the whole tree at the cost of the component's depth; other
// models are searched.
QModelIndex componentIndex(const QAbstractItemModel *model, Component *component);
