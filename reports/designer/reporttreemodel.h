#pragma once

#include <QAbstractItemModel>

class ReportModelObject;
class RMOReport;

// The report designer's tree: one row per node of the template's node tree, the report
// at the single top-level row. Every structural edit goes through insertObject,
// moveObject and removeObject, so that the views stay in step; checkModel compares the
// nodes with the report and rebuilds them when they no longer match.
class ReportTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ReportTreeModel(QObject *parent = nullptr);
    ~ReportTreeModel() override;

    // A model reset: a new root for a Report, none for anything else.
    void setReport(QObject *report);
    RMOReport *root() const { return m_root; }

    QModelIndex indexOfObject(ReportModelObject *object) const;
    // The node inserted at position under parent (negative: at the end); null when
    // the parent has no row.
    ReportModelObject *insertObject(ReportModelObject *object, ReportModelObject *parent, int position);
    // The node moved to position under newParent (negative: at the end); null when
    // nothing moved.
    ReportModelObject *moveObject(ReportModelObject *object, ReportModelObject *newParent, int position);
    // The node's report object is deleted and the node taken out of the tree; the node
    // then belongs to the caller.
    bool removeObject(ReportModelObject *object);
    // Whether the nodes still match the report; when not and rebuild is set, the tree is
    // built anew.
    bool checkModel(bool rebuild);
    void dumpRMO(ReportModelObject *object) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static ReportModelObject *objectOf(const QModelIndex &index);

public slots:
    // Builds the root's rows anew from the report (a model reset).
    void refreshInfo();

signals:
    void changed();

private:
    RMOReport *m_root = nullptr;
};
