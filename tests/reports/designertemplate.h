#pragma once

// Templates and look-ups shared by the report designer's tests: the listing of
// tests/support/reportbuilder.h with two memos in its data band, three databases, a
// data set and a parameter, and the designer node that shows a report object.

#include "tests/support/reportbuilder.h"

#include "reports/designer/reportmodelobject.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/rmopage.h"
#include "reports/designer/rmoreport.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpprmint.h"

namespace designertest {

inline Report *fullListing()
{
    Report *report = reportbuild::listing();
    RpMainData *rows = report->pageTemplate()->mainData().first();
    rows->addChild(reportbuild::memo(QStringLiteral("RowWeight"), QStringLiteral("[Rows.Weight]"), {10, 0}, {3, 1}));
    for (const QString &name : {QStringLiteral("Db1"), QStringLiteral("Db2"), QStringLiteral("Db3")}) {
        auto *database = new RpDbIBPP;
        database->setObjectName(name);
        report->addChild(database);
    }
    auto *rowsSet = new RpDataSetTest;
    rowsSet->setObjectName(QStringLiteral("Rows"));
    report->addChild(rowsSet);
    auto *day = new RpPrmInt;
    day->setObjectName(QStringLiteral("Day"));
    report->addChild(day);
    return report;
}

// The node under root at the path of display texts ("Лист/RowBand/RowText").
inline ReportModelObject *nodeAt(ReportModelObject *root, const QString &path)
{
    ReportModelObject *node = root;
    for (const QString &text : path.split(QLatin1Char('/'))) {
        ReportModelObject *found = nullptr;
        for (int i = 0; node && i < node->childCount() && !found; ++i) {
            if (node->child(i)->displayText() == text)
                found = node->child(i);
        }
        node = found;
    }
    return node;
}

// The display texts of the tree, depth first, each indented by two spaces per level.
inline QStringList treeTexts(ReportModelObject *node, int depth = 0)
{
    QStringList texts;
    if (!node)
        return texts;
    texts << QString(depth * 2, QLatin1Char(' ')) + node->displayText();
    for (int i = 0; i < node->childCount(); ++i)
        texts << treeTexts(node->child(i), depth + 1);
    return texts;
}

// The same read through the item model, to see that the model shows what the nodes hold.
inline QStringList modelTexts(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex(), int depth = 0)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        texts << QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
        texts << modelTexts(model, index, depth + 1);
    }
    return texts;
}

} // namespace designertest
