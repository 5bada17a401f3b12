/*
 * Searches and frees the chains of column values that stand for fetched rows.
 */
#include "routes/columnnode.h"

ColumnNode::~ColumnNode()
{
    // Unlinked one by one, so a long row does not recurse.
    ColumnNode *node = next;
    while (node) {
        ColumnNode *after = node->next;
        // Cut off first, or the node's own destructor would delete the rest of the chain again.
        node->next = nullptr;
        delete node;
        node = after;
    }
}

const ColumnNode *ColumnNode::find(const QString &columnName) const
{
    for (const ColumnNode *node = this; node; node = node->next) {
        if (node->name.compare(columnName, Qt::CaseInsensitive) == 0)
            return node;
    }
    return nullptr;
}

void releaseColumnChains(QList<ColumnNode *> &rows)
{
    qDeleteAll(rows);
    rows.clear();
}
