/*
 * Keeps three tables in step with the database: the routes, the groups of the chosen route and its
 * devices. Reads and writes go through runJob, whose first function works on the given provider
 * and fills fresh lists, and whose second moves the result into the members and the widgets. Row i
 * of a table stands for record i of its list, so both must change together. Choosing a route sets
 * m_currentRouteId back to 0 until its devices have arrived, and opening the editor, applying and
 * adding are refused while it is 0. m_storedDevices holds the last known stored values, against
 * which edited widgets are compared.
 */
#include "routes/routesall.h"

#include "routes/buttonpanel.h"
#include "routes/devaddui.h"
#include "routes/routedevicetable.h"
#include "routes/routesstatements.h"
#include "routes/routestrace.h"

#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableWidget>

RoutesAll::RoutesAll(std::shared_ptr<IDataProvider> provider)
    : UIToDBTable(std::move(provider)),
      m_routes(makeRouteRecords()),
      m_groups(makeRouteRecords()),
      m_devices(makeRouteRecords()),
      m_mechanisms(makeRouteRecords())
{
    // Created without a parent, because whoever places widget() decides who owns it. It must exist
    // before initUI(), which hangs the layout and the tables on it.
    m_host = new QLabel;
    initUI();
    initConnections();
}

RoutesAll::~RoutesAll()
{
    // The editor works on this table's list: it goes first, without handing anything over.
    if (m_editor) {
        // Cuts the editor's signals to this object first, so that nothing it emits while being
        // deleted reaches a slot of a half-destroyed table.
        m_editor->disconnect(this);
        delete m_editor;
    }
    RoutesTrace::out(QStringLiteral("virtual RoutesAll::~RoutesAll() NEED TO UNCOMMENT, sigsev "));
    // A host placed in a dialog or tab belongs to it; one never placed goes with the table.
    if (m_host && !m_host->parent())
        delete m_host;
}

void RoutesAll::initUI()
{
    m_grid = new QGridLayout(m_host);
    // The columns share the width 1 to 2. The button row takes no share of spare height, which the
    // rows below split 3 to 2: of 500 spare pixels the routes get about 300 and the groups about
    // 200.
    m_grid->setColumnStretch(0, 10);
    m_grid->setColumnStretch(1, 20);
    m_grid->setRowStretch(0, 0);
    m_grid->setRowStretch(1, 3);
    m_grid->setRowStretch(2, 2);

    m_routeButtonsHost = new QWidget(m_host);
    m_routeButtons = new ButtonPanel(m_routeButtonsHost);
    // This panel's accept button renames a route (route_update), hence its own label; the device
    // panel's one writes the device values back.
    m_routeButtons->btnAccept->setText(QStringLiteral("Изменить"));
    m_deviceButtonsHost = new QWidget(m_host);
    m_deviceButtons = new ButtonPanel(m_deviceButtonsHost);
    m_grid->addWidget(m_routeButtonsHost, 0, 0);
    m_grid->addWidget(m_deviceButtonsHost, 0, 1);
    m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);

    m_routesTable = RouteDeviceTable::makeListTable(m_host, {QStringLiteral("Id"), QStringLiteral("Маршруты")});
    m_routesTable->setObjectName(QStringLiteral("routesTable"));
    m_routesTable->hideColumn(0);
    m_groupsTable = RouteDeviceTable::makeListTable(m_host, {QStringLiteral("Группы маршрута")});
    m_devicesTable = new QTableWidget(m_host);
    RouteDeviceTable::setUp(m_devicesTable);
    m_devicesTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->addWidget(m_routesTable, 1, 0);
    m_grid->addWidget(m_groupsTable, 2, 0);
    // Spans both lower rows, so the devices stand beside the routes and the groups together.
    m_grid->addWidget(m_devicesTable, 1, 1, 2, 1);
}

void RoutesAll::initConnections()
{
    // A click on another row sends currentCellChanged as well as cellClicked, so the route may be
    // chosen twice; the serial in chooseRoute() lets just the later answer show. A click on the
    // row already current sends cellClicked alone and reads the route again.
    connect(m_routesTable, &QTableWidget::cellClicked, this, &RoutesAll::routes_cellClicked);
    connect(m_routesTable, &QTableWidget::currentCellChanged, this, &RoutesAll::avl_routes_cellChanged);
    connect(m_routesTable, &QTableWidget::doubleClicked, this, &RoutesAll::route_update);
    connect(m_routeButtons->btnAdd, &QPushButton::pressed, this, &RoutesAll::route_add);
    connect(m_routeButtons->btnDel, &QPushButton::pressed, this, &RoutesAll::route_del);
    connect(m_routeButtons->btnAccept, &QPushButton::pressed, this, &RoutesAll::route_update);
    connect(m_deviceButtons->btnAdd, &QPushButton::pressed, this, &RoutesAll::add_devs_init);
    connect(m_deviceButtons->btnDel, &QPushButton::pressed, this, &RoutesAll::dev_del);
    connect(m_deviceButtons->btnAccept, &QPushButton::pressed, this, &RoutesAll::devs_fromUI_update);
    // The lambda is needed because these signals carry two arguments and the slot takes four:
    // default arguments do not count when a member function is connected by pointer.
    connect(m_devicesTable, &QTableWidget::cellClicked, this, [this](int r, int c) { all_devs_cur_cell(r, c); });
    connect(m_devicesTable, &QTableWidget::cellActivated, this, [this](int r, int c) { all_devs_cur_cell(r, c); });
    connect(m_devicesTable, &QTableWidget::currentCellChanged, this, &RoutesAll::all_devs_cur_cell);
}

QWidget *RoutesAll::widget()
{
    return m_host;
}

void RoutesAll::setEditable(bool editable)
{
    m_editable = editable;
    for (ButtonPanel *panel : {m_routeButtons, m_deviceButtons}) {
        for (QPushButton *button : {panel->btnAdd, panel->btnDel, panel->btnRefr, panel->btnAccept})
            button->setVisible(editable);
    }
    // Cell widgets are enabled or disabled when their row is inserted, so a change of the right
    // rebuilds the rows. Widget values that have not reached m_devices are lost in this.
    fillDevices();
}

// The result says that there is a provider, not that the routes were read; the loaded signal tells
// that.
bool RoutesAll::loadData()
{
    loadRoutes({});
    return m_provider != nullptr;
}

void RoutesAll::loadRoutes(std::function<void(bool loaded)> then)
{
    // The job fills a list of its own, so m_routes and the table keep their old content when the
    // read fails.
    RouteRecords routes = makeRouteRecords();
    runJob([routes](IDataProvider &db) { return loadRouteRecords(&db, *routes, RoutesSql::RouteList); },
           [this, routes, then](bool answered, bool ok) {
               if (ok) {
                   takeRouteRecords(*m_routes, *routes);
                   fillRoutes();
               }
               // The signal goes out when the job was answered, good or bad, while the follow-up
               // runs in either case and gets the outcome.
               if (answered)
                   emit loaded(ok);
               if (then)
                   then(ok);
           });
}

void RoutesAll::fillRoutes()
{
    // Removing rows can move the current cell, and its signal would choose a route through
    // avl_routes_cellChanged() in the middle of the refill.
    const QSignalBlocker blocker(m_routesTable);
    m_routesTable->setRowCount(0);
    for (int i = 0; i < m_routes->size(); ++i) {
        const StructRoots *route = m_routes->at(i);
        m_routesTable->insertRow(i);
        m_routesTable->setItem(i, 0, new QTableWidgetItem(QString::number(route->id)));
        m_routesTable->setItem(i, 1, RouteDeviceTable::readOnlyItem(route->Name));
    }
}

// Each fill creates new name editors, so the filter and the connection have to be set up again
// every time. The editors cover their cells and take the mouse themselves; cursor moves and double
// clicks inside them therefore stand in for the table's own cell signals.
void RoutesAll::fillDevices()
{
    RouteDeviceTable::fill(m_devicesTable, *m_devices, RouteDeviceTable::ReadOnlyNameEdit, m_editable);
    for (int row = 0; row < m_devicesTable->rowCount(); ++row) {
        if (auto *edit = qobject_cast<QLineEdit *>(m_devicesTable->cellWidget(row, RouteDeviceTable::NameColumn))) {
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::cursorPositionChanged, this, &RoutesAll::cursorPos_at_LineEdit);
        }
    }
}

RouteRecords RoutesAll::currentRoute(QString &routeName) const
{
    // The name is set even when no devices are handed out. The list returned is the live one,
    // refilled in place when another route is chosen, so a caller that needs a fixed state must
    // copy the records.
    routeName = m_currentRouteName;
    return m_currentRouteId != 0 ? m_devices : RouteRecords();
}

void RoutesAll::all_devs_cur_cell(int irow, int icol, int iprevrow, int iprevcol)
{
    Q_UNUSED(iprevrow)
    Q_UNUSED(iprevcol)
    m_curDevRow = irow;
    m_curDevCol = icol;
}

// Looks the widget up by address instead of remembering a row number, which would go stale as rows
// are inserted and removed.
int RoutesAll::rowOfNameEditor(const QObject *editor) const
{
    // A cell without a widget yields null, so a null argument would otherwise match the first such
    // cell.
    if (!editor)
        return -1;
    for (int row = 0; row < m_devicesTable->rowCount(); ++row) {
        if (m_devicesTable->cellWidget(row, RouteDeviceTable::NameColumn) == editor)
            return row;
    }
    return -1;
}

void RoutesAll::makeDeviceCurrent(int row)
{
    // Set by hand first, because the table sends no signal when the cell is already current.
    m_curDevRow = row;
    m_curDevCol = RouteDeviceTable::NameColumn;
    RouteDeviceTable::makeCurrent(m_devicesTable, row);
}

void RoutesAll::cursorPos_at_LineEdit(int oldPos, int newPos)
{
    // sender() is set only while a signal is being delivered; a direct call finds no row and does
    // nothing.
    Q_UNUSED(oldPos)
    Q_UNUSED(newPos)
    const int row = rowOfNameEditor(sender());
    if (row >= 0)
        makeDeviceCurrent(row);
}

void RoutesAll::event_at_LineEdit(QEvent *evnt)
{
    Q_UNUSED(evnt)
    RoutesTrace::out(QStringLiteral("void RoutesAll::event_at_LineEdit(QEvent*)"));
}

bool RoutesAll::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int row = rowOfNameEditor(watched);
        if (row >= 0) {
            makeDeviceCurrent(row);
            add_devs_init();
            // Swallows the double click on a name, also when add_devs_init() refuses to open the
            // editor, so the line edit does not select a word.
            return true;
        }
    }
    return UIToDBTable::eventFilter(watched, event);
}

void RoutesAll::routes_cellClicked(int irow, int icol)
{
    chooseRoute(irow, icol, {});
}

// Reads the groups and devices of one route in a single job. A row outside the list returns early
// without running the follow-up.
void RoutesAll::chooseRoute(int irow, int icol, std::function<void()> then)
{
    if (irow < 0 || irow >= m_routes->size())
        return;
    m_curRouteRow = irow;
    m_curRouteCol = icol;
    const StructRoots route = *m_routes->at(irow);
    m_currentRouteName = route.Name;
    // Until this route's devices come, another route's must not be chosen under its name.
    m_currentRouteId = 0;
    // Numbers this choice. If route A gets 1 and B then gets 2, A's answer finds 1 against 2 and
    // is dropped together with its follow-up.
    const quint64 serial = ++m_chooseSerial;
    RouteRecords groups = makeRouteRecords();
    RouteRecords devices = makeRouteRecords();
    // The job can return one result, which is that of the devices; whether the groups were read
    // travels in this shared flag.
    auto groupsRead = std::make_shared<bool>(false);
    runJob(
        [groups, devices, groupsRead, id = route.id](IDataProvider &db) {
            *groupsRead = loadRouteRecords(&db, *groups, RoutesSql::GroupsOfRoute, {id});
            return loadRouteRecords(&db, *devices, RoutesSql::ChainWithAddresses, {id});
        },
        [this, serial, groups, devices, groupsRead, id = route.id, then](bool answered, bool ok) {
            // Another route was chosen meanwhile: its answer shows.
            if (serial != m_chooseSerial)
                return;
            if (answered && *groupsRead) {
                takeRouteRecords(*m_groups, *groups);
                const QSignalBlocker blocker(m_groupsTable);
                m_groupsTable->setRowCount(0);
                for (int i = 0; i < m_groups->size(); ++i) {
                    m_groupsTable->insertRow(i);
                    m_groupsTable->setItem(i, 0, RouteDeviceTable::readOnlyItem(m_groups->at(i)->Name));
                }
            }
            if (ok) {
                takeRouteRecords(*m_devices, *devices);
                // Set together with the list, so a nonzero id means that m_devices belongs to that
                // route.
                m_currentRouteId = id;
            } else {
                // Another route's devices must not stay on screen (nor be chosen) under this
                // route's name.
                replaceRouteRecords(*m_devices, {});
            }
            // Taken on failure too: the emptied list gives an empty snapshot, so no earlier
            // route's values remain to compare with.
            m_storedDevices = RouteDeviceTable::snapshot(*m_devices);
            fillDevices();
            // The refill does not reset the remembered row. Row 4 kept from a longer chain becomes
            // 2 in a chain of three devices, and -1 in an empty one.
            if (m_curDevRow >= m_devicesTable->rowCount())
                m_curDevRow = m_devicesTable->rowCount() - 1;
            if (then)
                then();
        });
}

// Makes keyboard moves choose a route as clicks do. The row -1, sent when no cell is current any
// more, is stopped by the range test in chooseRoute().
void RoutesAll::avl_routes_cellChanged(int irow, int icol, int iprevRow, int iprevCol)
{
    Q_UNUSED(iprevRow)
    Q_UNUSED(iprevCol)
    routes_cellClicked(irow, icol);
}

void RoutesAll::avl_routes_cellDblClicked(int irow, int icol)
{
    Q_UNUSED(irow)
    Q_UNUSED(icol)
}

// Goes by row number, so m_routes must still hold the route at that row. With no route chosen the
// follow-up does not run.
void RoutesAll::reloadCurrentRoute(std::function<void()> then)
{
    if (m_curRouteRow >= 0)
        chooseRoute(m_curRouteRow, m_curRouteCol, std::move(then));
}

void RoutesAll::ensureMechanisms()
{
    if (m_mechanismsTried)
        return;
    // Set before the job starts, so a second call while it is under way starts no other. A failed
    // read is not repeated either.
    m_mechanismsTried = true;
    RouteRecords mechanisms = makeRouteRecords();
    runJob([mechanisms](IDataProvider &db) { return loadRouteRecords(&db, *mechanisms, RoutesSql::MechanismList); },
           [this, mechanisms](bool, bool ok) {
               if (!ok)
                   return;
               takeRouteRecords(*m_mechanisms, *mechanisms);
               QStringList names;
               for (const StructRoots *m : qAsConst(*m_mechanisms))
                   names << m->Name;
               m_completer = new QCompleter(names, this);
               m_completer->setCaseSensitivity(Qt::CaseInsensitive);
               m_completer->setCompletionMode(QCompleter::InlineCompletion);
               // The editor opened before the names came.
               if (m_editor)
                   m_editor->setCompleter(m_completer);
           });
}

// Gives a position in m_mechanisms, not a mechanism id. Position 0 is valid, so callers test for a
// negative result.
int RoutesAll::mechanismIndex(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    return findRouteRecordByName(*m_mechanisms, name);
}

// Opens one editor at a time, and only for a route whose devices are loaded, since the editor
// changes m_devices directly.
void RoutesAll::add_devs_init()
{
    if (!m_editable || m_currentRouteId == 0 || m_editor)
        return;
    // On the first opening the completer may still be null; the answer to this read then hands it
    // to the open editor.
    ensureMechanisms();
    m_editor = RouteDeviceTable::openDeviceEditor(this, m_devices.get(), m_curDevRow, m_completer,
                                                  &RoutesAll::dev_props_update, &RoutesAll::dev_cellChanged,
                                                  &RoutesAll::dev_visual_add, &RoutesAll::dev_visual_rem,
                                                  &RoutesAll::dev_add);
}

// The editor has already put the record into m_devices, so the row goes in at the same position to
// keep table and list parallel. Only the new name editor needs hooking up.
void RoutesAll::dev_visual_add(int iOrderNum)
{
    if (iOrderNum < 0 || iOrderNum >= m_devices->size())
        return;
    RouteDeviceTable::insertRow(m_devicesTable, iOrderNum, *m_devices->at(iOrderNum),
                                RouteDeviceTable::ReadOnlyNameEdit, m_editable);
    if (auto *edit = qobject_cast<QLineEdit *>(m_devicesTable->cellWidget(iOrderNum, RouteDeviceTable::NameColumn))) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::cursorPositionChanged, this, &RoutesAll::cursorPos_at_LineEdit);
    }
}

void RoutesAll::dev_visual_rem(int iOrderNum)
{
    // dev_del() deletes the remembered row, so the editor's row has to be put there first.
    m_curDevRow = iOrderNum;
    dev_del();
}

void RoutesAll::dev_cellChanged(QString strNew)
{
    m_pendingName = strNew;
    // The signal brings a name but no row; -2 marks that the next device update supplies it.
    m_pendingRow = -2;
}

// Shows every valid update but writes to the database only for a stored row whose reported name is
// a known mechanism. The name stays pending after the write, so later updates of the same row are
// written too.
void RoutesAll::dev_props_update(int irow, StructRoots *strRoot)
{
    if (!strRoot || irow < 0 || irow >= m_devicesTable->rowCount())
        return;
    // The id goes with the record, so that a swap moves it with its row.
    RouteDeviceTable::showRecord(m_devicesTable, irow, *strRoot);
    // Binds the name to the first row updated after it. If that is row 3, an update of row 4 is
    // shown but does not take the name over.
    if (m_pendingRow == -2)
        m_pendingRow = irow;
    // A record with id 0 is not stored yet and has no row to update; dev_add() stores it.
    if (!m_editable || m_pendingName.isEmpty() || irow != m_pendingRow || strRoot->id == 0)
        return;
    const int at = mechanismIndex(m_pendingName);
    if (at < 0)
        return;
    const StructRoots *mechanism = m_mechanisms->at(at);
    // Changed through the pointer, so the sender's record gets the mechanism's id and its listed
    // name as well.
    strRoot->device_id = mechanism->id;
    strRoot->Name = mechanism->Name;
    RouteDeviceTable::showRecord(m_devicesTable, irow, *strRoot);
    // Copied, because the answer may come after the record behind the pointer has changed or gone.
    const StructRoots record = *strRoot;
    // The statement takes these by position, so their order must match its placeholders; the row's
    // own id comes last.
    const QVariantList parameters{record.timestart,  record.timestop,     record.ordernum,    record.FL_CTRLONLY,
                                  record.fl_armo,    record.fl_transparent, record.fl_ctrlprod, record.fl_prod,
                                  record.fl_soleowner, record.dly_prodstop, record.device_id,   record.id};
    runJob(
        [parameters](IDataProvider &db) {
            return executeRouteStatement(&db, RoutesSql::UpdateDeviceRowAndDevice, parameters);
        },
        [this, record](bool, bool ok) {
            if (ok)
                m_storedDevices.insert(record.id, record);
            else
                RoutesTrace::outPart(QStringLiteral("couldn`t process update devs in route "));
        });
}

// The widgets are read here, before the job, which works on plain values only. The job then writes
// them and reads the chain again, so the table shows what the database holds.
void RoutesAll::devs_fromUI_update()
{
    if (!m_editable || m_currentRouteId == 0)
        return;
    const QList<QVariantList> updates = RouteDeviceTable::changes(m_devicesTable, m_storedDevices);
    if (updates.isEmpty())
        return;
    RouteRecords devices = makeRouteRecords();
    // Kept apart from the job's result to tell a failed write, which is traced, from a failed read
    // after a good write.
    auto stored = std::make_shared<bool>(false);
    runJob(
        [updates, devices, stored, id = m_currentRouteId](IDataProvider &db) {
            *stored = RouteDeviceTable::storeChanges(&db, updates);
            return *stored && loadRouteRecords(&db, *devices, RoutesSql::ChainWithAddresses, {id});
        },
        [this, devices, stored, id = m_currentRouteId](bool answered, bool ok) {
            if (answered && !*stored)
                RoutesTrace::outPart(QStringLiteral("couldn`t process update devs in route "));
            // The route shown is the one written.
            if (!ok || id != m_currentRouteId)
                return;
            takeRouteRecords(*m_devices, *devices);
            m_storedDevices = RouteDeviceTable::snapshot(*m_devices);
            fillDevices();
        });
}

// Stores the last row of the table, provided it still has id 0 and the reported name is a known
// mechanism.
void RoutesAll::dev_add()
{
    const int last = m_devicesTable->rowCount() - 1;
    if (!m_editable || last < 0)
        return;
    const int at = mechanismIndex(m_pendingName);
    const int mechanismId = at >= 0 ? m_mechanisms->at(at)->id : -1;
    if (at >= 0) {
        // Used up once recognised, so the same report cannot name a second device. An unknown name
        // stays pending.
        m_pendingName.clear();
        m_pendingRow = -1;
    }
    RoutesTrace::out(QStringLiteral("void RoutesAll::dev_add() validate_curDevName %1 %2").arg(mechanismId).arg(at));
    // Only the row the editor added is stored; it has no id yet.
    if (at < 0 || RouteDeviceTable::rowId(m_devicesTable, last) != 0 || m_currentRouteId == 0)
        return;
    // The flags and delays come from the widgets, the mechanism from the reported name.
    const StructRoots r = RouteDeviceTable::readRow(m_devicesTable, last);
    const QVariantList parameters = RouteDeviceTable::addDeviceParameters(m_currentRouteId, mechanismId, r);
    runJob([parameters](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::AddDevice, parameters); },
           [this](bool, bool ok) {
               // The reload gives the new row the id it was stored under, without which it could
               // not be updated or removed in the database.
               if (ok)
                   reloadCurrentRoute({});
           });
}

void RoutesAll::dev_del()
{
    if (!m_editable || m_curDevRow < 0 || m_curDevRow >= m_devicesTable->rowCount())
        return;
    const int row = m_curDevRow;
    // Keeps a valid row after a removal: if row 4 of five goes and the number still says 4, four
    // rows remain and it becomes 3. When the only row goes it becomes -1.
    const auto moveUp = [this] {
        if (m_curDevRow >= m_devicesTable->rowCount())
            --m_curDevRow;
        makeDeviceCurrent(m_curDevRow);
    };
    // Tried first, because a row that was never stored needs no statement, only its record and its
    // table row taken away.
    if (RouteDeviceTable::dropUnsavedRow(m_devicesTable, *m_devices, row)) {
        moveUp();
        return;
    }
    const int id = RouteDeviceTable::rowId(m_devicesTable, row);
    runJob([id](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::RemoveDeviceRow, {id}); },
           [this, moveUp](bool, bool ok) {
               if (!ok)
                   return;
               RoutesTrace::out(QStringLiteral("deleted OK"));
               // moveUp has to wait for the reload, since it makes a cell of the refilled table
               // current.
               reloadCurrentRoute(moveUp);
           });
}

// Asks the selection, not m_curRouteRow, and wants exactly one row. The upper bound lets callers
// index m_routes with the result.
int RoutesAll::selectedRouteRow() const
{
    const QModelIndexList rows = m_routesTable->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return -1;
    const int row = rows.first().row();
    return row < m_routes->size() ? row : -1;
}

void RoutesAll::route_add()
{
    if (!m_editable)
        return;
    const QString name = askRouteName(QStringLiteral("Новый маршрут"));
    if (name.isEmpty())
        return;
    // Compares with the routes loaded here, not with the database itself.
    if (findRouteRecordByName(*m_routes, name) >= 0) {
        RoutesTrace::err(QStringLiteral("already exists ") + name);
        return;
    }
    runJob([name](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::NewRoute, {name}); },
           [this](bool, bool ok) {
               // fillRoutes() blocks the table's signals, so the new route is listed but not
               // chosen.
               if (ok)
                   loadRoutes({});
           });
}

void RoutesAll::route_del()
{
    if (!m_editable)
        return;
    const int row = selectedRouteRow();
    if (row < 0)
        return;
    const int id = m_routes->at(row)->id;
    runJob([id](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::DeleteRoot, {id}); },
           [this, row](bool, bool ok) {
               // The row number is carried through both jobs, as the deleted id can no longer say
               // where the route stood.
               if (ok)
                   loadRoutes([this, row](bool) { chooseAfterDelete(row); });
           });
}

void RoutesAll::chooseAfterDelete(int row)
{
    // With four routes, deleting row 3 leaves three rows and gives 2; deleting row 1 keeps 1, now
    // the following route. Deleting the only route gives -1.
    const int next = row >= m_routesTable->rowCount() ? row - 1 : row;
    // Raising the serial makes an answer still on its way outdated; otherwise it would fill the
    // emptied tables again.
    if (next < 0) {
        // The last route went: nothing is chosen any more.
        ++m_chooseSerial;
        m_curRouteRow = -1;
        m_currentRouteId = 0;
        m_currentRouteName.clear();
        replaceRouteRecords(*m_devices, {});
        replaceRouteRecords(*m_groups, {});
        m_storedDevices.clear();
        fillDevices();
        m_groupsTable->setRowCount(0);
        return;
    }
    {
        // Without the blocker the move of the current cell would choose the route once more. The
        // explicit call below also works when the cell was current already and no signal would
        // come.
        const QSignalBlocker quiet(m_routesTable);
        m_routesTable->setCurrentCell(next, 1);
    }
    routes_cellClicked(next, 1);
}

void RoutesAll::route_update()
{
    if (!m_editable)
        return;
    const int row = selectedRouteRow();
    if (row < 0)
        return;
    const StructRoots route = *m_routes->at(row);
    const QString name = askRouteName(route.Name);
    // Names differing only in case count as equal, so turning "abc" into "ABC" writes nothing.
    if (name.isEmpty() || name.compare(route.Name, Qt::CaseInsensitive) == 0)
        return;
    const int other = findRouteRecordByName(*m_routes, name);
    if (other >= 0 && other != row) {
        RoutesTrace::err(QStringLiteral("already exists ") + name);
        return;
    }
    runJob([name, id = route.id](IDataProvider &db) { return executeRouteStatement(&db, RoutesSql::Rename, {name, id}); },
           [this, row](bool, bool ok) {
               if (!ok)
                   return;
               loadRoutes([this, row](bool loaded) {
                   if (!loaded)
                       return;
                   {
                       const QSignalBlocker quiet(m_routesTable);
                       m_routesTable->setCurrentCell(row, 1);
                   }
                   // Choosing the row again brings the new name into m_currentRouteName, which
                   // currentRoute() hands out.
                   routes_cellClicked(row, 1);
               });
           });
}

void RoutesAll::tab_idx_changed(int idx)
{
    // Reloads on the first tab only; a change to another index runs no query.
    if (idx == 0)
        loadData();
}

void RoutesAll::call_select()
{
    loadData();
}
