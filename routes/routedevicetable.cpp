/*
 * Builds and reads the tables in which route devices are edited, and turns the edits into database
 * updates. insertRow gives a row its widgets, showRecord puts a record into them and readRow gets
 * one back. To save, a caller takes a snapshot of the stored records, lets changes compare the
 * rows with it, and hands the resulting parameter lists to storeChanges, which writes them in one
 * unit of work. The column lists and routeDeviceFlag tie columns to record fields, so the loops
 * treat similar columns alike. Plain name lists for other screens are made here too.
 */
#include "routes/routedevicetable.h"

#include "core/filetext.h"
#include "routes/columnnode.h"
#include "routes/idataprovider.h"
#include "routes/routesstatements.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// These columns hold check boxes and those of the next list hold spin boxes. The transparency
// column is in neither, as it alone has a combo box and is handled by itself.
const int routeDeviceFlagColumns[] = {RouteDeviceTable::CtrlOnlyColumn, RouteDeviceTable::ArmoColumn,
                                      RouteDeviceTable::CtrlProdColumn, RouteDeviceTable::ProdColumn,
                                      RouteDeviceTable::SoleOwnerColumn};
const int routeDeviceDelayColumns[] = {RouteDeviceTable::ProdStopColumn, RouteDeviceTable::StartColumn,
                                       RouteDeviceTable::StopColumn};

// Gives the record field behind a column. The Id and name columns have none and yield null, which
// the callers do not test for, so they may pass value columns only.
int *routeDeviceFlag(StructRoots &r, int column)
{
    switch (column) {
    case RouteDeviceTable::CtrlOnlyColumn:
        return &r.FL_CTRLONLY;
    case RouteDeviceTable::ArmoColumn:
        return &r.fl_armo;
    case RouteDeviceTable::CtrlProdColumn:
        return &r.fl_ctrlprod;
    case RouteDeviceTable::ProdColumn:
        return &r.fl_prod;
    case RouteDeviceTable::SoleOwnerColumn:
        return &r.fl_soleowner;
    case RouteDeviceTable::ProdStopColumn:
        return &r.dly_prodstop;
    case RouteDeviceTable::StartColumn:
        return &r.timestart;
    case RouteDeviceTable::StopColumn:
        return &r.timestop;
    case RouteDeviceTable::TransparentColumn:
        return &r.fl_transparent;
    default:
        return nullptr;
    }
}

int routeDeviceValue(const StructRoots &r, int column)
{
    // The cast only lets a const record use the same mapping; nothing is written through the
    // pointer.
    return *routeDeviceFlag(const_cast<StructRoots &>(r), column);
}

// What a widget shows of a stored value.
int routeDeviceShown(int column, int stored)
{
    // Yields the value readRow would find in an untouched widget. A transparency of 7 becomes -1,
    // a combo box with nothing selected; a delay is clamped to 0 through maxDelay; a flag of 2
    // becomes 0, since only 1 ticks the box.
    switch (column) {
    case RouteDeviceTable::TransparentColumn:
        return stored >= 0 && stored < 4 ? stored : -1;
    case RouteDeviceTable::ProdStopColumn:
    case RouteDeviceTable::StartColumn:
    case RouteDeviceTable::StopColumn:
        return qBound(0, stored, RouteDeviceTable::maxDelay);
    default:
        return stored == 1 ? 1 : 0;
    }
}

// The columns that changes compares. A value column left out here could be edited on the screen
// without ever being saved.
const int routeDeviceValueColumns[] = {
    RouteDeviceTable::CtrlOnlyColumn,  RouteDeviceTable::ArmoColumn,        RouteDeviceTable::CtrlProdColumn,
    RouteDeviceTable::ProdColumn,      RouteDeviceTable::SoleOwnerColumn,   RouteDeviceTable::TransparentColumn,
    RouteDeviceTable::ProdStopColumn,  RouteDeviceTable::StartColumn,       RouteDeviceTable::StopColumn};

// A name from the database in a cell that only shows it: the cell lays out what the
// display bound lets through and holds the whole name, which a row read back keeps.
void showName(QTableWidgetItem *item, const QString &name)
{
    item->setText(filetext::caption(name));
    item->setData(Qt::UserRole, name);
}

} // namespace

QStringList RouteDeviceTable::transparencyNames()
{
    // The position in this list is the stored number: fl_transparent 2 selects "ПрР", as in
    // RouteConf::flagsText. The order therefore must not change.
    return {QStringLiteral("Нет"), QStringLiteral("ПрЗ"), QStringLiteral("ПрР"), QStringLiteral("Пр")};
}

void RouteDeviceTable::setUp(QTableWidget *table)
{
    // Comes first, because labels and widths take effect only on columns that exist.
    table->setColumnCount(ColumnCount);
    table->setShowGrid(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Устройства"), QStringLiteral("К"),
                                      QStringLiteral("Н"), QStringLiteral("Кп"), QStringLiteral("Пд"),
                                      QStringLiteral("И"), QStringLiteral("Пр"), QStringLiteral("ПдЗ"),
                                      QStringLiteral("Старт"), QStringLiteral("Стоп")});
    table->hideColumn(IdColumn);
    table->setColumnWidth(NameColumn, 90);
    // Reaches the flag columns only as long as they stand side by side in the column enumeration.
    for (int c = CtrlOnlyColumn; c <= SoleOwnerColumn; ++c)
        table->setColumnWidth(c, 40);
    table->setColumnWidth(TransparentColumn, 50);
    table->setColumnWidth(ProdStopColumn, 40);
    table->setColumnWidth(StartColumn, 50);
    table->setColumnWidth(StopColumn, 50);
}

void RouteDeviceTable::insertRow(QTableWidget *table, int row, const StructRoots &record, NameCell nameCell,
                                 bool editable)
{
    table->insertRow(row);
    table->setItem(row, IdColumn, new QTableWidgetItem(QString::number(record.id)));
    if (nameCell == NameItem) {
        table->setItem(row, NameColumn, readOnlyItem(record.Name));
    } else {
        auto *edit = new QLineEdit(record.Name);
        // Typing needs both an editable table and a name cell that is not the read-only kind.
        edit->setReadOnly(nameCell == ReadOnlyNameEdit || !editable);
        table->setCellWidget(row, NameColumn, edit);
    }
    for (int c : routeDeviceFlagColumns) {
        auto *box = new QCheckBox;
        box->setEnabled(editable);
        table->setCellWidget(row, c, box);
    }
    auto *combo = new QComboBox;
    combo->addItems(transparencyNames());
    combo->setEnabled(editable);
    table->setCellWidget(row, TransparentColumn, combo);
    for (int c : routeDeviceDelayColumns) {
        auto *spin = new QSpinBox;
        // Set before showRecord assigns the value, which would otherwise be clamped to the spin
        // box's default range of 0 to 99.
        spin->setRange(0, maxDelay);
        spin->setEnabled(editable);
        table->setCellWidget(row, c, spin);
    }
    // The widgets are still blank here; filling them is left to the one routine that also
    // refreshes existing rows.
    showRecord(table, row, record);
}

void RouteDeviceTable::fill(QTableWidget *table, const RouteRecordList &records, NameCell nameCell, bool editable)
{
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    for (int i = 0; i < records.size(); ++i)
        insertRow(table, i, *records.at(i), nameCell, editable);
}

void RouteDeviceTable::showRecord(QTableWidget *table, int row, const StructRoots &record)
{
    if (row < 0 || row >= table->rowCount())
        return;
    if (QTableWidgetItem *id = table->item(row, IdColumn))
        id->setText(QString::number(record.id));
    if (auto *edit = qobject_cast<QLineEdit *>(table->cellWidget(row, NameColumn))) {
        // Setting the text from a record must not reach listeners as if someone had edited the
        // name.
        const QSignalBlocker quiet(edit);
        edit->setText(record.Name);
    } else if (QTableWidgetItem *name = table->item(row, NameColumn)) {
        showName(name, record.Name);
    }
    for (int c : routeDeviceFlagColumns) {
        if (auto *box = qobject_cast<QCheckBox *>(table->cellWidget(row, c)))
            box->setChecked(routeDeviceValue(record, c) == 1);
    }
    if (auto *combo = qobject_cast<QComboBox *>(table->cellWidget(row, TransparentColumn)))
        combo->setCurrentIndex(routeDeviceShown(TransparentColumn, record.fl_transparent));
    for (int c : routeDeviceDelayColumns) {
        if (auto *spin = qobject_cast<QSpinBox *>(table->cellWidget(row, c)))
            spin->setValue(routeDeviceShown(c, routeDeviceValue(record, c)));
    }
}

StructRoots RouteDeviceTable::readRow(const QTableWidget *table, int row)
{
    // Fields without a column, such as ordernum and device_id, are not filled from the row. A
    // missing widget reads as 0, while a combo box with nothing selected gives -1.
    StructRoots r;
    r.id = rowId(table, row);
    r.Name = rowName(table, row);
    for (int c : routeDeviceFlagColumns) {
        auto *box = qobject_cast<QCheckBox *>(table->cellWidget(row, c));
        *routeDeviceFlag(r, c) = box && box->isChecked() ? 1 : 0;
    }
    auto *combo = qobject_cast<QComboBox *>(table->cellWidget(row, TransparentColumn));
    r.fl_transparent = combo ? combo->currentIndex() : 0;
    for (int c : routeDeviceDelayColumns) {
        auto *spin = qobject_cast<QSpinBox *>(table->cellWidget(row, c));
        *routeDeviceFlag(r, c) = spin ? spin->value() : 0;
    }
    return r;
}

int RouteDeviceTable::rowId(const QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table->item(row, IdColumn);
    // A missing item or a text that is no number gives 0, the id that dropUnsavedRow takes as the
    // mark of an unsaved row.
    return item ? item->text().toInt() : 0;
}

QString RouteDeviceTable::rowName(const QTableWidget *table, int row)
{
    if (auto *edit = qobject_cast<QLineEdit *>(table->cellWidget(row, NameColumn)))
        return edit->text();
    const QTableWidgetItem *item = table->item(row, NameColumn);
    // Taken from the user data and not from the cell's text, which holds only the caption and may
    // differ from the full name.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QHash<int, StructRoots> RouteDeviceTable::snapshot(const RouteRecordList &records)
{
    QHash<int, StructRoots> stored;
    for (const StructRoots *r : records) {
        // The first record of an id wins. The map holds copies, so later changes to the records
        // leave the basis of the comparison as it was.
        if (!stored.contains(r->id))
            stored.insert(r->id, *r);
    }
    return stored;
}

QList<QVariantList> RouteDeviceTable::changes(const QTableWidget *table, const QHash<int, StructRoots> &stored)
{
    QList<QVariantList> updates;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto found = stored.constFind(rowId(table, row));
        // A row whose id is not in the snapshot gets no update.
        if (found == stored.constEnd())
            continue;
        const StructRoots &before = found.value();
        const StructRoots shown = readRow(table, row);
        StructRoots after = before;
        // The row's position becomes its order number. When row 0 of the rows 0, 1 and 2 is
        // removed, the other two move to 0 and 1 and both are updated, even with untouched
        // widgets.
        bool changed = before.ordernum != row;
        for (int c : routeDeviceValueColumns) {
            const int now = routeDeviceValue(shown, c);
            // Compares with what the widget showed, not with the stored value. A stored flag of 2
            // shows unticked and reads back as 0; that counts as unchanged, so the 2 stays in
            // after and is written back if something else in the row changed.
            if (now == routeDeviceShown(c, routeDeviceValue(before, c)))
                continue;
            *routeDeviceFlag(after, c) = now;
            changed = true;
        }
        if (!changed)
            continue;
        // The parameters go by position, with the id last, so their order has to follow the
        // statement UpdateDeviceRow.
        updates.append({after.timestart, after.timestop, row, after.FL_CTRLONLY, after.fl_armo, after.fl_transparent,
                        after.fl_ctrlprod, after.fl_prod, after.fl_soleowner, after.dly_prodstop, after.id});
    }
    return updates;
}

bool RouteDeviceTable::storeChanges(IDataProvider *provider, const QList<QVariantList> &updates)
{
    RoutesWork work(provider);
    // Also covers a null provider, for which no unit opens, so the loop may use the pointer
    // freely.
    if (!work.isOpen())
        return false;
    for (const QVariantList &update : updates) {
        QList<ColumnNode *> none;
        // A failed update leaves through the destructor of work, which rolls back the updates
        // before it.
        if (!provider->query(QString::fromLatin1(RoutesSql::UpdateDeviceRow), true, none, update))
            return false;
    }
    return work.commit();
}

QTableWidget *RouteDeviceTable::makeListTable(QWidget *parent, const QStringList &headers)
{
    auto *table = new QTableWidget(parent);
    table->setColumnCount(headers.size());
    table->setShowGrid(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // RouteConf::selectedRow depends on this, as it counts only rows selected as a whole.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem *RouteDeviceTable::readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem;
    // Leaves out the editable flag, so the text cannot be changed whatever edit triggers the table
    // has.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    showName(item, text);
    return item;
}

void RouteDeviceTable::makeCurrent(QTableWidget *table, int row)
{
    // A row out of range leaves the current cell alone. The name column is used because setUp
    // hides the Id column.
    if (row >= 0 && row < table->rowCount())
        table->setCurrentCell(row, NameColumn);
}

bool RouteDeviceTable::dropUnsavedRow(QTableWidget *table, RouteRecordList &list, int row)
{
    // A row with an id is in the database and is refused; only rows with id 0 may go this way.
    if (row < 0 || row >= table->rowCount() || rowId(table, row) != 0)
        return false;
    // The list may be shorter than the table, or hold a saved record at this index. The record is
    // deleted only if its own id is 0 as well, while the table row goes in either case.
    if (row < list.size() && list.at(row)->id == 0)
        delete list.takeAt(row);
    table->removeRow(row);
    return true;
}

QVariantList RouteDeviceTable::addDeviceParameters(int ownerId, int deviceId, const StructRoots &r)
{
    // readRow gives -1 for a combo box with nothing selected, and qMax turns that into 0, the
    // entry "Нет". The order number is not among the parameters.
    return {ownerId,        deviceId,   r.timestart, r.timestop,      r.FL_CTRLONLY, r.fl_armo,
            qMax(0, r.fl_transparent), r.fl_ctrlprod, r.fl_prod, r.fl_soleowner, r.dly_prodstop};
}
