#pragma once

#include "providers/db/fb/timestamp.h"

#include <QList>
#include <QString>
#include <QVariant>

// One column value of a row fetched from the routes database. A row is a chain of nodes,
// one per column in the order of the select list; deleting the first node deletes the
// chain.
struct ColumnNode
{
    ColumnNode() = default;
    ~ColumnNode();
    ColumnNode(const ColumnNode &) = delete;
    ColumnNode &operator=(const ColumnNode &) = delete;

    // The column's own name as the server reports it (the table column in capitals, not
    // an alias of the select list).
    QString name;
    // Date, time and timestamp columns; otherwise the cleared value.
    IBPP::Timestamp ts;
    // In the first node of a row only: the number of columns of the row.
    int count = 0;
    // The column as IBPP::columnValue converts it: a text or a number (the routes
    // database keeps 32-bit integers); a NULL is 0 or empty text. Null for date, time,
    // blob and array columns.
    QVariant value;
    ColumnNode *next = nullptr;

    // The first node of the chain from this one whose name matches, ignoring case; null.
    const ColumnNode *find(const QString &columnName) const;
};

// Deletes every chain of the list and empties it.
void releaseColumnChains(QList<ColumnNode *> &rows);
