#pragma once

#include <QList>
#include <QString>

#include <memory>

struct ColumnNode;

// One row of any route table: a route, a group, a group inclusion, a device of a route or
// group, or a mechanism. A field whose column the row lacks keeps 0 or empty text.
struct StructRoots
{
    int id = 0;
    int addr = 0;
    QString Name;
    QString Descr;
    int rootbegin = 0;
    int rootend = 0;
    int root_id = 0;
    int device_id = 0;
    int subroot_id = 0;
    int fl_transparent = 0;
    int FL_CTRLONLY = 0;
    int fl_armo = 0;
    int fl_ctrlprod = 0;
    int fl_prod = 0;
    int fl_soleowner = 0;
    int dly_prodstop = 0;
    int ordernum = 0;
    int timestart = 0;
    int timestop = 0;

    // The record of a fetched row, each field from the column of its name (ignoring
    // case). An owner id other than 0 stands in root_id instead of the row's column.
    static StructRoots fromRow(const ColumnNode *row, int ownerId = 0);
};

// A list of records that owns them: the route tables share it with the device editor,
// and a reload replaces its contents while the list itself stays.
using RouteRecordList = QList<StructRoots *>;
using RouteRecords = std::shared_ptr<RouteRecordList>;

RouteRecords makeRouteRecords();
// Deletes the records of the list, then takes the new ones.
void replaceRouteRecords(RouteRecordList &list, const RouteRecordList &fresh);
// Deletes the records of the list, then takes over the fresh ones, which leave fresh.
void takeRouteRecords(RouteRecordList &list, RouteRecordList &fresh);
// The first record with that id; null.
StructRoots *findRouteRecord(const RouteRecordList &list, int id);
// The first record whose name equals the name ignoring case; its position, or -1.
int findRouteRecordByName(const RouteRecordList &list, const QString &name);
