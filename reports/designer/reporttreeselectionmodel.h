#pragma once

#include <QItemSelectionModel>
#include <QList>

class ReportModelObject;
class ReportTreeModel;

// The selection of the designer's tree, by node: the canvas and the controller select
// nodes and read the selected report objects through it. Every lookup does nothing on
// a model that is not a ReportTreeModel.
class ReportTreeSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    explicit ReportTreeSelectionModel(QAbstractItemModel *model);

    ReportModelObject *currentObject() const;
    void setCurrentObject(ReportModelObject *object, QItemSelectionModel::SelectionFlags flags);
    void selectObject(ReportModelObject *object, QItemSelectionModel::SelectionFlags flags);
    void selectObjects(const QList<ReportModelObject *> &objects, QItemSelectionModel::SelectionFlags flags);
    bool isObjectSelected(ReportModelObject *object) const;
    QList<ReportModelObject *> selectedObjects() const;
    // Each selected node's report object; null for a row that has none (a group).
    QList<QObject *> selectedReportObjects() const;

private:
    ReportTreeModel *treeModel() const;
    QModelIndex indexOf(ReportModelObject *object) const;
};
