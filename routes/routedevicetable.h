#pragma once

#include "routes/devaddui.h"
#include "routes/structroots.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>

class IDataProvider;
class QCompleter;
class QTableWidget;
class QTableWidgetItem;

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

// The rows whose values or position the operator changed, each the parameters of "update
// device row" with its position (counted from 0 over all rows) as its order number. A
// value the operator did not touch keeps its stored value, also one the widget cannot
// show (a delay above 99, a flag of 2). Rows whose id is not among the stored records are
// skipped.
QList<QVariantList> changes(const QTableWidget *table, const QHash<int, StructRoots> &stored);
// Writes the changes back in one unit of work: false when a statement failed (nothing is
// then stored).
bool storeChanges(IDataProvider *provider, const QList<QVariantList> &updates);

// A table of names: whole rows selected, one at a time, nothing edited in place, the
// last column as wide as the table.
QTableWidget *makeListTable(QWidget *parent, const QStringList &headers);
// An item that can be selected and not edited. It shows the text within the display bound
// and holds it whole as its Qt::UserRole data.
QTableWidgetItem *readOnlyItem(const QString &text);

// Makes the row current in the name column (when it is a row of the table).
void makeCurrent(QTableWidget *table, int row);
// Takes back a row that the device editor added and nobody stored (id 0): its record
// leaves the list and its row the table. False when the row is a stored device.
bool dropUnsavedRow(QTableWidget *table, RouteRecordList &list, int row);
// The parameters of "add device" for the owner and the mechanism, from a row's values.
QVariantList addDeviceParameters(int ownerId, int deviceId, const StructRoots &row);

// Opens the device editor on the host's list at the row, application-modal and deleted
// when closed, with the catalogue of names, and connects its five signals to the host.
template <class Host, class Updated>
DevAddUI *openDeviceEditor(Host *host, RouteRecordList *list, int row, QCompleter *completer, Updated updated,
                           void (Host::*nameChanged)(QString), void (Host::*added)(int), void (Host::*removed)(int),
                           void (Host::*store)())
{
    auto *editor = new DevAddUI;
    editor->setWindowModality(Qt::ApplicationModal);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->load_devs(list, row);
    editor->setCompleter(completer);
    QObject::connect(editor, &DevAddUI::updated_device, host, updated);
    QObject::connect(editor, &DevAddUI::dev_nameChanged, host, nameChanged);
    QObject::connect(editor, &DevAddUI::add_devAt, host, added);
    QObject::connect(editor, &DevAddUI::del_devAt, host, removed);
    QObject::connect(editor, &DevAddUI::add_toDataBase, host, store);
    editor->show();
    return editor;
}

} // namespace RouteDeviceTable
