#pragma once

#include <QHash>
#include <QMultiHash>
#include <QPointer>
#include <QVector>
#include <QWidget>

class Component;
class EqBase;
class QAbstractItemModel;
class QItemSelectionModel;
class QSettings;
class QTableWidget;
class QTreeWidget;

// "Проверка проекта": every equipment object of the project with the number of
// components that link to it through a single link (list-valued links do not count),
// those without any on yellow; a click lists the linking components and makes the
// clicked object current in the project tree. It follows the tree's structural changes
// by itself: every insert, move or removal empties it and runs the check again.
class ProjectCheck : public QWidget
{
    Q_OBJECT
public:
    ProjectCheck(QWidget *parent, QSettings *settings);

    // Connects to the model behind it (once per model: a new model replaces the old
    // connections), then checks.
    void setSelectionModel(QItemSelectionModel *model);
    void refresh();
    void clear();
    void checkProject(Component *root);

    QTreeWidget *equipmentTree() const { return m_tree; }
    QTableWidget *linkTable() const { return m_table; }
    // The components that link to the object, most recently recorded first.
    QList<QObject *> linksTo(EqBase *object) const;

public slots:
    void treeEqItemClick();
    void linkTableItemClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    using Counts = QHash<EqBase *, int>;
    void loadSettings();
    void saveSettings();
    void collectEquipment(Component *component, Counts &counts);
    void collectLinks(Component *component, Counts &counts);
    // The indexes of the properties of a class that can hold a link.
    const QVector<int> &linkProperties(const QMetaObject *meta);
    void fillEquipmentTree(const Counts &counts);
    void makeCurrent(QObject *object);

    QSettings *m_settings = nullptr;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<QAbstractItemModel> m_model;
    QTableWidget *m_table = nullptr;
    QTreeWidget *m_tree = nullptr;
    // Filled by each check; every change of the tree empties it before anything goes.
    QMultiHash<EqBase *, QObject *> m_links;
    int m_linkType = 0;
    int m_equipmentCount = 0;
    QHash<const QMetaObject *, QVector<int>> m_linkProperties;
};
