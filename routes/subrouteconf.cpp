/*
 * Shows the route groups beside the device chain of the chosen group and turns button presses into
 * database jobs. loadGroups fills the groups and the mechanism catalogue; selectGroup reads one
 * chain into m_devices and keeps a snapshot in m_storedDevices, against which edits are later
 * compared. Each successful write is followed by a fresh read instead of patching the lists. The
 * rest hangs on m_curGroupRow and m_curDevRow, which are row positions, not ids. The constructor
 * builds the widgets but reads no data; loadData starts that.
 */
#include "routes/subrouteconf.h"

#include "routes/buttonpanel.h"
#include "routes/devaddui.h"
#include "routes/routedevicetable.h"
#include "routes/routesstatements.h"
#include "routes/routestrace.h"

#include <QCheckBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// The group's id rides in the hidden column's item.
const int subRouteIdRole = Qt::UserRole;

} // namespace

SubRouteConf::SubRouteConf(std::shared_ptr<IDataProvider> provider)
    : UIToDBTable(std::move(provider)),
      m_catalogue(makeRouteRecords()),
      m_groups(makeRouteRecords()),
      m_devices(makeRouteRecords())
{
    m_host = new QLabel;
    // initUI must come first, because initConnections connects the widgets it creates. Called from
    // a constructor, both resolve to this class's versions even if a subclass overrides them.
    initUI();
    initConnections();
}

SubRouteConf::~SubRouteConf()
{
    if (m_editor) {
        // Disconnected first, so that signals the editor sends while being deleted do not reach
        // this half-destroyed object.
        m_editor->disconnect(this);
        delete m_editor;
    }
    if (m_host)
        m_host->deleteLater();
}

void SubRouteConf::initUI()
{
    m_grid = new QGridLayout(m_host);
    m_grid->setRowStretch(0, 0);
    // The tables' row takes the spare height; the button row above has stretch 0.
    m_grid->setRowStretch(1, 3);
    m_groupButtonsHost = new QWidget(m_host);
    m_groupButtons = new ButtonPanel(m_groupButtonsHost);
    m_deviceButtonsHost = new QWidget(m_host);
    m_deviceButtons = new ButtonPanel(m_deviceButtonsHost);
    m_grid->addWidget(m_groupButtonsHost, 0, 0);
    m_grid->addWidget(m_deviceButtonsHost, 0, 1);

    m_groupsTable = new QTableWidget(m_host);
    m_groupsTable->setColumnCount(5);
    m_groupsTable->setShowGrid(true);
    m_groupsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_groupsTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_groupsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groupsTable->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Имя группы"),
                                              QStringLiteral("Начало"), QStringLiteral("Конец"),
                                              QStringLiteral("Цепочка")});
    m_groupsTable->hideColumn(0);
    m_groupsTable->horizontalHeader()->setStretchLastSection(true);

    m_devicesTable = new QTableWidget(m_host);
    RouteDeviceTable::setUp(m_devicesTable);
    m_devicesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->addWidget(m_groupsTable, 1, 0);
    m_grid->addWidget(m_devicesTable, 1, 1);
}

void SubRouteConf::initConnections()
{
    connect(m_devicesTable, &QTableWidget::currentCellChanged, this, &SubRouteConf::all_devs_cur_cell);
    // A lambda, because cellActivated carries two arguments and a pointer to the slot would lose
    // its default values.
    connect(m_devicesTable, &QTableWidget::cellActivated, this, [this](int r, int c) { all_devs_cur_cell(r, c); });
    connect(m_groupsTable, &QTableWidget::cellClicked, this, &SubRouteConf::subs_cellClicked);
    connect(m_devicesTable, &QTableWidget::cellClicked, this, &SubRouteConf::dev_cellClicked);
    connect(m_deviceButtons->btnAdd, &QPushButton::pressed, this, &SubRouteConf::add_devs_init);
    connect(m_deviceButtons->btnAccept, &QPushButton::pressed, this, &SubRouteConf::devs_fromUI_update);
    connect(m_deviceButtons->btnDel, &QPushButton::pressed, this, &SubRouteConf::dev_del);
    connect(m_groupButtons->btnAdd, &QPushButton::pressed, this, &SubRouteConf::add_subroute);
    connect(m_groupButtons->btnDel, &QPushButton::pressed, this, &SubRouteConf::del_subroute);
    connect(m_groupButtons->btnRefr, &QPushButton::pressed, this, &SubRouteConf::refr_subroute);
    connect(m_groupButtons->btnAccept, &QPushButton::pressed, this, &SubRouteConf::acc_subroute);
}

QWidget *SubRouteConf::widget()
{
    return m_host;
}

bool SubRouteConf::loadData()
{
    loadGroups({});
    // Tells only whether there is a provider. Whether the reads succeeded comes with the loaded
    // signal.
    return m_provider != nullptr;
}

void SubRouteConf::loadGroups(std::function<void()> then)
{
    RouteRecords groups = makeRouteRecords();
    RouteRecords catalogue = makeRouteRecords();
    // The two reads succeed or fail separately, while the job returns one result for both. Shared
    // pointers let the job pass each outcome on and keep it alive however late the answer comes.
    auto groupsRead = std::make_shared<bool>(false);
    auto catalogueRead = std::make_shared<bool>(false);
    runJob(
        [groups, catalogue, groupsRead, catalogueRead](IDataProvider &db) {
            *groupsRead = loadRouteRecords(&db, *groups, RoutesSql::GroupList);
            *catalogueRead = loadRouteRecords(&db, *catalogue, RoutesSql::MechanismList);
            return *groupsRead && *catalogueRead;
        },
        [this, groups, catalogue, groupsRead, catalogueRead, then](bool answered, bool ok) {
            // Without an answer neither loaded nor then follows, and the tables stay as they were.
            if (!answered)
                return;
            // A failed read keeps the old records. If the groups come but the catalogue does not,
            // the groups are refilled, the old names and completer stay, and loaded(false) is
            // sent; then still runs.
            if (*groupsRead) {
                takeRouteRecords(*m_groups, *groups);
                fillGroups();
            }
            if (*catalogueRead) {
                takeRouteRecords(*m_catalogue, *catalogue);
                m_catalogueNames.clear();
                for (const StructRoots *m : qAsConst(*m_catalogue))
                    m_catalogueNames << m->Name;
                // A completer built from a string list does not follow later changes to that list,
                // so each catalogue read needs a new one.
                delete m_completer;
                m_completer = new QCompleter(m_catalogueNames, this);
            } else {
                RoutesTrace::err(QStringLiteral("Impossible to get device list"));
            }
            emit loaded(ok);
            if (then)
                then();
        });
}

void SubRouteConf::fillGroups()
{
    const QSignalBlocker blocker(m_groupsTable);
    m_groupsTable->setRowCount(0);
    for (int i = 0; i < m_groups->size(); ++i) {
        // Table row i must stay m_groups entry i: selectGroup and del_subroute use the row as an
        // index into the list.
        const StructRoots *group = m_groups->at(i);
        m_groupsTable->insertRow(i);
        auto *id = new QTableWidgetItem;
        id->setData(subRouteIdRole, group->id);
        m_groupsTable->setItem(i, 0, id);
        m_groupsTable->setItem(i, 1, RouteDeviceTable::readOnlyItem(group->Name));
        // Shown only: nothing stores the two flags or the text of a group.
        int column = 2;
        // Column 2 shows rootbegin and column 3 rootend; 1 ticks the box, and other values leave
        // it clear.
        for (int flag : {group->rootbegin, group->rootend}) {
            auto *box = new QCheckBox;
            box->setChecked(flag == 1);
            box->setEnabled(false);
            m_groupsTable->setCellWidget(i, column++, box);
        }
        m_groupsTable->setItem(i, 4, RouteDeviceTable::readOnlyItem(group->Descr));
    }
}

void SubRouteConf::fillDevices()
{
    RouteDeviceTable::fill(m_devicesTable, *m_devices, RouteDeviceTable::NameItem, true);
}

void SubRouteConf::all_devs_cur_cell(int irow, int icol, int iprevrow, int iprevcol)
{
    Q_UNUSED(iprevrow)
    Q_UNUSED(iprevcol)
    m_curDevRow = irow;
    m_curDevCol = icol;
}

void SubRouteConf::selectGroup(int row, std::function<void()> then)
{
    // Raised before the range check, so that clearing the devices also voids an answer still on
    // its way. If row 1 is chosen with serial 5 and row 2 with serial 6, the answer for 5 is
    // dropped and its then is not called.
    const quint64 serial = ++m_selectSerial;
    // Rows outside the list mean no group, such as -1 after the last group is deleted: the devices
    // are emptied at once, without a job.
    if (row < 0 || row >= m_groups->size()) {
        replaceRouteRecords(*m_devices, {});
        m_storedDevices.clear();
        fillDevices();
        m_curGroupRow = -1;
        if (then)
            then();
        return;
    }
    m_curGroupRow = row;
    RouteRecords devices = makeRouteRecords();
    runJob(
        [devices, id = m_groups->at(row)->id](IDataProvider &db) {
            return loadRouteRecords(&db, *devices, RoutesSql::ChainWithAddresses, {id});
        },
        [this, devices, serial, then](bool, bool ok) {
            // Another group was chosen meanwhile: its answer shows.
            if (serial != m_selectSerial)
                return;
            if (ok) {
                takeRouteRecords(*m_devices, *devices);
                // Taken from the same records the table shows, so that devs_fromUI_update finds
                // only what was edited since this read.
                m_storedDevices = RouteDeviceTable::snapshot(*m_devices);
                fillDevices();
            }
            if (then)
                then();
        });
}

void SubRouteConf::subs_cellClicked(int irow, int icol)
{
    m_curGroupCol = icol;
    selectGroup(irow, {});
}

void SubRouteConf::dev_cellClicked(int irow, int icol)
{
    RoutesTrace::out(QStringLiteral("void SubRouteConf::dev_cellClicked(int, int) | %1 | %2").arg(irow).arg(icol));
}

void SubRouteConf::dev_cellChanged(QString name)
{
    // Only remembered here; dev_add resolves it to a device id through validate_curDevName.
    m_pendingName = name;
}

void SubRouteConf::add_devs_init()
{
    // A group must be chosen, and one editor is open at a time. m_editor is a QPointer, so it
    // turns null when the editor is destroyed and a new one can open.
    if (m_curGroupRow < 0 || m_editor)
        return;
    m_editor = RouteDeviceTable::openDeviceEditor(this, m_devices.get(), m_curDevRow, m_completer,
                                                  &SubRouteConf::devs_props_update, &SubRouteConf::dev_cellChanged,
                                                  &SubRouteConf::dev_visual_add, &SubRouteConf::dev_visual_rem,
                                                  &SubRouteConf::dev_add);
}

void SubRouteConf::dev_visual_add(int position)
{
    // The record must already be in m_devices at this position; the table row is built from it.
    if (position < 0 || position >= m_devices->size())
        return;
    RouteDeviceTable::insertRow(m_devicesTable, position, *m_devices->at(position), RouteDeviceTable::NameEdit, true);
}

void SubRouteConf::dev_visual_rem(int position)
{
    // dev_del works on the current row, so the position is made current first. It also decides
    // whether the database is involved.
    m_curDevRow = position;
    dev_del();
    RoutesTrace::out(QStringLiteral("void SubRouteConf::dev_visual_rem(int)"));
}

void SubRouteConf::devs_props_update(int row, const StructRoots *device)
{
    if (!device || row < 0 || row >= m_devicesTable->rowCount() || !m_devicesTable->cellWidget(row, RouteDeviceTable::ArmoColumn))
        return;
    // The id goes with the record, so that a swap moves it with its row.
    RouteDeviceTable::showRecord(m_devicesTable, row, *device);
}

void SubRouteConf::devs_fromUI_update()
{
    if (m_curGroupRow < 0)
        return;
    // The edits are collected before the job starts, since the job works on its captured copy and
    // not on the widgets.
    const QList<QVariantList> updates = RouteDeviceTable::changes(m_devicesTable, m_storedDevices);
    if (updates.isEmpty())
        return;
    runJob([updates](IDataProvider &db) { return RouteDeviceTable::storeChanges(&db, updates); },
           [this](bool answered, bool ok) {
               if (answered && !ok)
                   RoutesTrace::errPart(QStringLiteral("couldn`t process update devs in route "));
               // The reload renews the snapshot, so the same edits are not written twice, and
               // sorts the rows by their new order numbers.
               if (ok)
                   selectGroup(m_curGroupRow, {});
           });
}

int SubRouteConf::validate_curDevName(int &index)
{
    RoutesTrace::out(QStringLiteral("int SubRouteConf::validate_curDevName(int&)"));
    if (m_pendingName.isEmpty())
        return -1;
    const int at = findRouteRecordByName(*m_catalogue, m_pendingName);
    if (at < 0)
        return -1;
    // Cleared only on a match: an unknown name stays pending, and index is left untouched.
    m_pendingName.clear();
    index = at;
    const int id = m_catalogue->at(at)->id;
    RoutesTrace::out(QStringLiteral("found id in all devs %1").arg(id));
    return id;
}

void SubRouteConf::dev_add()
{
    const int last = m_devicesTable->rowCount() - 1;
    if (last < 0)
        return;
    int index = -1;
    const int deviceId = validate_curDevName(index);
    RoutesTrace::out(QStringLiteral("void SubRouteConf::dev_add() id fo device %1").arg(deviceId));
    // Only the row the editor added is stored; it has no id yet.
    if (deviceId == -1 || m_curGroupRow < 0 || RouteDeviceTable::rowId(m_devicesTable, last) != 0)
        return;
    const StructRoots r = RouteDeviceTable::readRow(m_devicesTable, last);
    // AddDevice stores no order number and ChainWithAddresses puts such rows last. After devices
    // ordered 1, 2 and 3, the new one is read back as the fourth row.
    const QVariantList parameters =
        RouteDeviceTable::addDeviceParameters(m_groups->at(m_curGroupRow)->id, deviceId, r);
    runJob([parameters](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::AddDevice, parameters); },
           [this](bool, bool ok) {
               if (ok)
                   selectGroup(m_curGroupRow, {});
           });
}

void SubRouteConf::makeDeviceCurrent(int row)
{
    m_curDevRow = row;
    m_curDevCol = RouteDeviceTable::NameColumn;
    RouteDeviceTable::makeCurrent(m_devicesTable, row);
}

void SubRouteConf::dev_del()
{
    if (m_curDevRow < 0 || m_curDevRow >= m_devicesTable->rowCount())
        return;
    const int row = m_curDevRow;
    // Run after the row has gone. With m_curDevRow at 3 and three rows left it becomes 2; at 1 it
    // stays and points to the device that moved up; with no rows left, 0 becomes -1.
    const auto moveUp = [this] {
        if (m_curDevRow >= m_devicesTable->rowCount())
            --m_curDevRow;
        makeDeviceCurrent(m_curDevRow);
    };
    // A row not yet stored has nothing to delete in the database, so no job runs for it.
    if (RouteDeviceTable::dropUnsavedRow(m_devicesTable, *m_devices, row)) {
        moveUp();
        return;
    }
    const int id = RouteDeviceTable::rowId(m_devicesTable, row);
    runJob([id](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::RemoveDeviceRow, {id}); },
           [this, moveUp](bool, bool ok) {
               // moveUp goes along as then, because it needs the row count of the table after the
               // chain is read again.
               if (ok)
                   selectGroup(m_curGroupRow, moveUp);
           });
}

void SubRouteConf::add_subroute()
{
    const QString name = askRouteName(QStringLiteral("Новая группа"));
    if (name.isEmpty())
        return;
    // Compares with the groups loaded here, ignoring case: "mix" is refused when "MIX" is listed.
    if (findRouteRecordByName(*m_groups, name) >= 0) {
        RoutesTrace::err(QStringLiteral("already exists ") + name);
        return;
    }
    runJob([name](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::NewGroup, {name}); },
           [this](bool, bool ok) {
               if (!ok)
                   return;
               loadGroups([this] {
                   // GroupList sorts by id, so the new group is looked for in the last row, which
                   // counts on new ids being the highest.
                   const int last = m_groupsTable->rowCount() - 1;
                   {
                       const QSignalBlocker quiet(m_groupsTable);
                       m_groupsTable->setCurrentCell(last, 1);
                   }
                   // setCurrentCell does not raise cellClicked, so the devices must be requested
                   // explicitly.
                   selectGroup(last, {});
               });
           });
}

void SubRouteConf::del_subroute()
{
    // Takes the table's own current row, which can differ from m_curGroupRow when the cell was
    // moved by keyboard.
    const int row = m_groupsTable->currentRow();
    if (row < 0 || row >= m_groups->size())
        return;
    const int id = m_groups->at(row)->id;
    runJob([id](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::DeleteRoot, {id}); },
           [this, row](bool, bool ok) {
               if (!ok)
                   return;
               loadGroups([this, row] {
                   // With three groups, deleting row 2 leaves two, so row 1 is chosen; deleting
                   // row 0 keeps row 0, now the next group. Deleting the only group gives -1, for
                   // which selectGroup empties the devices.
                   const int next = row >= m_groupsTable->rowCount() ? row - 1 : row;
                   {
                       const QSignalBlocker quiet(m_groupsTable);
                       m_groupsTable->setCurrentCell(next, 1);
                   }
                   selectGroup(next, {});
               });
           });
}

void SubRouteConf::refr_subroute()
{
    RoutesTrace::out(QStringLiteral("void SubRouteConf::refr_subroute()"));
}

void SubRouteConf::acc_subroute()
{
    RoutesTrace::out(QStringLiteral("void SubRouteConf::acc_subroute()"));
}
