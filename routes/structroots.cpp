/*
 * Turns fetched rows into StructRoots records and manages the lists that own them. Lists come from
 * makeRouteRecords; a reload fills a fresh one and moves its records into the list already in use.
 * The find functions scan from the front, so the first match wins.
 */
#include "routes/structroots.h"

#include "routes/columnnode.h"

namespace {

// The fallback applies when the row is null or lacks the column, not when the value found is 0.
int structRootsInt(const ColumnNode *row, const char *column, int fallback)
{
    const ColumnNode *node = row ? row->find(QLatin1String(column)) : nullptr;
    return node ? node->value.toInt() : fallback;
}

QString structRootsText(const ColumnNode *row, const char *column)
{
    const ColumnNode *node = row ? row->find(QLatin1String(column)) : nullptr;
    return node ? node->value.toString() : QString();
}

} // namespace

StructRoots StructRoots::fromRow(const ColumnNode *row, int ownerId)
{
    StructRoots r;
    r.id = structRootsInt(row, "id", 0);
    r.addr = structRootsInt(row, "addr", 0);
    r.Name = structRootsText(row, "Name");
    r.Descr = structRootsText(row, "Descr");
    r.rootbegin = structRootsInt(row, "rootbegin", 0);
    r.rootend = structRootsInt(row, "rootend", 0);
    // With ownerId 7, root_id is 7 whatever the row says; with 0 the row's column is read.
    r.root_id = ownerId != 0 ? ownerId : structRootsInt(row, "root_id", 0);
    r.device_id = structRootsInt(row, "device_id", 0);
    r.subroot_id = structRootsInt(row, "subroot_id", 0);
    r.fl_transparent = structRootsInt(row, "fl_transparent", 0);
    r.FL_CTRLONLY = structRootsInt(row, "FL_CTRLONLY", 0);
    r.fl_armo = structRootsInt(row, "fl_armo", 0);
    r.fl_ctrlprod = structRootsInt(row, "fl_ctrlprod", 0);
    r.fl_prod = structRootsInt(row, "fl_prod", 0);
    r.fl_soleowner = structRootsInt(row, "fl_soleowner", 0);
    r.dly_prodstop = structRootsInt(row, "dly_prodstop", 0);
    r.ordernum = structRootsInt(row, "ordernum", 0);
    r.timestart = structRootsInt(row, "timestart", 0);
    r.timestop = structRootsInt(row, "timestop", 0);
    return r;
}

RouteRecords makeRouteRecords()
{
    // QList does not delete what its pointers refer to, so the last holder's release must delete
    // the records before the list.
    return RouteRecords(new RouteRecordList, [](RouteRecordList *list) {
        qDeleteAll(*list);
        delete list;
    });
}

void replaceRouteRecords(RouteRecordList &list, const RouteRecordList &fresh)
{
    // The list is switched before the old records go, so it does not hold deleted pointers. The
    // two lists must share no record, or a kept one would be deleted.
    const RouteRecordList old = list;
    list = fresh;
    qDeleteAll(old);
}

void takeRouteRecords(RouteRecordList &list, RouteRecordList &fresh)
{
    replaceRouteRecords(list, fresh);
    // Without this both lists would own the same records, and the deleter of fresh would delete
    // them again.
    fresh.clear();
}

StructRoots *findRouteRecord(const RouteRecordList &list, int id)
{
    for (StructRoots *r : list) {
        if (r->id == id)
            return r;
    }
    return nullptr;
}

int findRouteRecordByName(const RouteRecordList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
