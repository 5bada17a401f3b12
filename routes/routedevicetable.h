#pragma once

#include "routes/structroots.h"

#include <QHash>
#include <QStringList>

class IDataProvider;
class QTableWidget;

// The device table shared by the routes table and the groups table: one row per device
// of a chain with its id (hidden column 0), its name, the five flags, the transparency
// type and the three delays, and the road of its values back into the database.
//
// Columns: 0 "Id", 1 "Устройства", 2 "К", 3 "Н", 4 "Кп", 5 "Пд", 6 "И", 7 "Пр", 8 "ПдЗ",
// 9 "Старт", 10 "Стоп".
namespace RouteDeviceTable {

enum Column {
    IdColumn = 0,
    NameColumn = 1,
    CtrlOnlyColumn = 2,
    ArmoColumn = 3,
    CtrlProdColumn = 4,
    ProdColumn = 5,
    SoleOwnerColumn = 6,
    TransparentColumn = 7,
    ProdStopColumn = 8,
    StartColumn = 9,
    StopColumn = 10,
    ColumnCount = 11,
};

// The delays that the spin boxes hold.
inline constexpr int maxDelay = 99;

// The texts of the transparency types 0 to 3.
QStringList transparencyNames();

// Columns, headers and widths of an empty device table.
void setUp(QTableWidget *table);

enum NameCell {
    NameItem,         // a plain item
    ReadOnlyNameEdit, // a read-only line edit
    NameEdit,         // an editable line edit
};

// Inserts a row at the position with the record's values; the widgets of a table that may
// not be edited are disabled.
void insertRow(QTableWidget *table, int row, const StructRoots &record, NameCell nameCell, bool editable);
// Removes every row and fills one per record (signals blocked).
void fill(QTableWidget *table, const RouteRecordList &records, NameCell nameCell, bool editable);
// Shows the record in an existing row: its id, its name and its values.
void showRecord(QTableWidget *table, int row, const StructRoots &record);
// The row's values as the widgets hold them: a checked box 1, else 0.
StructRoots readRow(const QTableWidget *table, int row);
int rowId(const QTableWidget *table, int row);
QString rowName(const QTableWidget *table, int row);

// The stored values of the records by id, as loaded: what Apply compares against.
QHash<int, StructRoots> snapshot(const RouteRecordList &records);

// Writes back every row whose values or position the operator changed, with its position
// (counted from 0 over all rows) as its order number, all in one unit of work. A value
// the operator did not touch keeps its stored value, also one the widget cannot show (a
// delay above 99, a flag of 2). Rows whose id is not among the stored records are
// skipped. False when a statement failed (nothing is then stored); written counts the
// rows written.
bool apply(IDataProvider *provider, const QTableWidget *table, const QHash<int, StructRoots> &stored, int *written);

} // namespace RouteDeviceTable
