/*
 * Fills a table with the equipment's channel settings and the server's unused channel tags, doing
 * the heavy work on the global thread pool. loadChannels reads the units and tags, load_tcp
 * filters the tags, sort_vcts sorts both lists and procs_loaded shows them. Each step's tasks post
 * their result to the page's thread, where it is stored and a signal starts the next step.
 * TaskGate counts the unfinished tasks, so that the destructor can cancel them and wait.
 * saveChannels writes the two lists as CSV.
 */
#include "admin/visaetagtblwdg.h"

#include "admin/equipmentunits.h"
#include "admin/tagplatemodel.h"
#include "core/cp1251.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "core/wholefile.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "providers/comm/tnsvrtcpclient.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTableView>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVector>
#include <QWaitCondition>

// Shared by the page and its tasks through a shared_ptr, because the last task still has to unlock
// the mutex after the waiting destructor may have seen the count reach zero. The mutex guards
// running; cancel is atomic, so tasks read it without locking.
struct VisAETagTblwdg::TaskGate
{
    QMutex mutex;
    QWaitCondition idle;
    int running = 0;
    std::atomic_bool cancel{false};
};

QList<TagPlateRow> VisAETagTblwdg::equipmentRows(const QList<QPointer<EquipmentUnit>> &units,
                                                 const std::atomic_bool &cancel)
{
    QList<TagPlateRow> rows;
    for (const QPointer<EquipmentUnit> &unit : units) {
        // The rows gathered so far are dropped, as the calling task discards its result on cancel
        // anyway.
        if (cancel)
            return {};
        if (!unit)
            continue;
        std::unique_ptr<EqDynamicParameters> table(unit->createDynamicParameters());
        if (!table)
            continue;
        table->resetTags();
        table->refresh();
        // A heading row names the device for the channel rows after it, up to the next heading.
        // The name starts empty for each unit, so it never carries over from the one before.
        QString device;
        for (EqDynamicParameter *parameter : table->rows()) {
            if (parameter->kind() == EqDynamicParameter::HeadingRow) {
                device = parameter->caption();
                continue;
            }
            if (parameter->kind() != EqDynamicParameter::ChannelRow || !parameter->isBound())
                continue;
            TagPlateRow row;
            row.module = parameter->channelModule();
            row.channel = parameter->channelNumber();
            row.device = device;
            row.description = parameter->caption();
            row.tagName = parameter->tagName();
            // For this type the place is a text, split at its first dot: "3.12" gives board "3"
            // and channel "12". Without a dot the whole text is the board and the channel is
            // empty. A null board text is turned into an empty one.
            if (parameter->valueType() == 4) {
                const QString text = parameter->textValue();
                const int dot = text.indexOf(QLatin1Char('.'));
                row.boardText = dot < 0 ? text : text.left(dot);
                row.channelText = dot < 0 ? QStringLiteral("") : text.mid(dot + 1);
                if (row.boardText.isNull())
                    row.boardText = QStringLiteral("");
            }
            rows.append(row);
        }
    }
    return rows;
}

QList<TagPlateRow> VisAETagTblwdg::serverChannelTags(TnSvrTcpClient *client)
{
    QList<TagPlateRow> rows;
    const int count = client->tagCount();
    for (int i = 0; i < count; ++i) {
        const QString name = client->tagName(i);
        if (!name.contains(QStringLiteral("Channel")) && !name.contains(QStringLiteral("Chnl")))
            continue;
        const int value = client->readValue(i);
        TagPlateRow row;
        // The board is in bits 8 to 15 and the channel in bits 0 to 6: 0x0305 gives board 3,
        // channel 5. Bit 7 is masked out, so 0x0385 gives the same place.
        row.module = (value >> 8) & 0xFF;
        row.channel = value & 0x7F;
        // The tag's name goes into the device field, and serverRows compares that field with the
        // tagName of the equipment rows.
        row.device = name;
        rows.append(row);
    }
    return rows;
}

QList<TagPlateRow> VisAETagTblwdg::serverRows(const QList<TagPlateRow> &channelTags,
                                              const QList<TagPlateRow> &equipmentRows)
{
    QSet<QString> used;
    // Both sides are lowered, so a tag "Channel1" counts as used when the equipment names
    // "CHANNEL1". The set keeps each lookup cheap however many rows there are.
    for (const TagPlateRow &row : equipmentRows)
        used.insert(row.tagName.toLower());
    QList<TagPlateRow> rows;
    // The heading is added even when no unused tag follows; -1 for board and channel sets it apart
    // from the tags, whose numbers are not negative.
    TagPlateRow heading;
    heading.module = -1;
    heading.channel = -1;
    rows.append(heading);
    for (const TagPlateRow &row : channelTags) {
        if (!used.contains(row.device.toLower()))
            rows.append(row);
    }
    return rows;
}

namespace {

QByteArray csvLine(const TagPlateRow &row)
{
    // Device and description are filled in by one call, so a "%4" inside a device name is not
    // taken for the place of the description.
    return toCp1251(QStringLiteral("%1;%2;%3;%4\r\n").arg(row.module).arg(row.channel).arg(row.device, row.description));
}

} // namespace

VisAETagTblwdg::VisAETagTblwdg(QWidget *parent)
    : QFrame(parent)
    , m_model(new TagPlateModel(this))
    , m_view(new QTableView)
    , m_place(new QCheckBox(QStringLiteral("Место в посылке (1-64)")))
    , m_refresh(new QPushButton(QStringLiteral("Обновить")))
    , m_save(new QPushButton(QStringLiteral("Сохранить")))
    , m_status(new QLabel)
    , m_gate(std::make_shared<TaskGate>())
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_view->setModel(m_model);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_place);
    buttons->addStretch();
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    connect(m_refresh, &QPushButton::clicked, this, &VisAETagTblwdg::loadChannels);
    connect(m_save, &QPushButton::clicked, this, &VisAETagTblwdg::saveChannels);
    // These signals are emitted on the page's own thread, so the next step runs inside the emit.
    // Whatever that step reads must be stored before the signal.
    connect(this, &VisAETagTblwdg::equs_loaded, this, &VisAETagTblwdg::load_tcp);
    connect(this, &VisAETagTblwdg::tcps_loaded, this, &VisAETagTblwdg::sort_vcts);
    connect(this, &VisAETagTblwdg::vcts_sorted, this, &VisAETagTblwdg::procs_loaded);
}

VisAETagTblwdg::~VisAETagTblwdg()
{
    // Cancel is set before waiting, so that running tasks end early. The wait belongs in the
    // destructor's body: tasks post calls to this object and must be done while it is still whole.
    // Calls already posted but not yet run are discarded by Qt with the object.
    m_gate->cancel = true;
    QMutexLocker lock(&m_gate->mutex);
    while (m_gate->running > 0)
        m_gate->idle.wait(&m_gate->mutex);
}

void VisAETagTblwdg::setup(EquipmentProject *project, TnSvrTcpClient *client)
{
    m_project = project;
    m_client = client;
}

void VisAETagTblwdg::setStatus(const QString &text)
{
    m_status->setText(text);
    emit statusChanged(text);
}

void VisAETagTblwdg::runTask(std::function<void()> work)
{
    std::shared_ptr<TaskGate> gate = m_gate;
    {
        // Counted before the start, so the destructor also waits for a task that is still queued
        // in the pool.
        QMutexLocker lock(&gate->mutex);
        ++gate->running;
    }
    // The work is moved, never copied: what it holds is freed where it ran.
    QThreadPool::globalInstance()->start([gate, work = std::move(work)] {
        // An early return in the work leaves only the work itself; the count below still goes
        // down.
        work();
        QMutexLocker lock(&gate->mutex);
        --gate->running;
        gate->idle.wakeAll();
    });
}

void VisAETagTblwdg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    loadChannels();
}

void VisAETagTblwdg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_view->resizeColumnToContents(2);
    m_view->resizeColumnToContents(3);
}

void VisAETagTblwdg::loadChannels()
{
    if (!m_project)
        return;
    // Requests during a load only set the flag, so however many arrive, procs_loaded starts one
    // more load.
    if (m_loading) {
        m_loadAgain = true;
        return;
    }
    m_loading = true;
    m_loadAgain = false;
    dropOnPool(m_equRows);
    dropOnPool(m_serverRows);
    dropOnPool(m_channelTags);
    setStatus(QStringLiteral("Pending Equ prj ."));
    QList<QPointer<EquipmentUnit>> units;
    collectEquipmentUnits(m_project, units);
    std::shared_ptr<TaskGate> gate = m_gate;
    // The units' settings are read in slices on as many pool threads (a plant of thousands
    // of units would keep one busy for most of the load); the last slice to end joins them
    // in unit order and hands them over.
    // Beside them the controller server's channel tags are read, to be sorted out against
    // the equipment's in the server step.
    struct Slices
    {
        QMutex mutex;
        QVector<QList<TagPlateRow>> rows;
        QList<TagPlateRow> channelTags;
        int left = 0;
    };
    // One slice per full hundred units, at least one and at most one per pool thread: 50 units
    // give 1 slice, 250 give 2, and 5000 on 8 threads give 8.
    const int count = qBound(1, units.size() / minUnitsPerSlice, qMax(1, QThreadPool::globalInstance()->maxThreadCount()));
    auto slices = std::make_shared<Slices>();
    slices->rows.resize(count);
    QPointer<TnSvrTcpClient> client = m_client;
    // Set before the first task starts, or a quick task could bring the count to zero while others
    // are still to come. The client's task counts as one more.
    slices->left = count + (client ? 1 : 0);
    // The last task to end joins the slices in unit order and hands everything over.
    const auto handOver = [this, slices] {
        QList<TagPlateRow> all;
        for (const QList<TagPlateRow> &slice : qAsConst(slices->rows))
            all += slice;
        const QList<TagPlateRow> channelTags = slices->channelTags;
        QMetaObject::invokeMethod(
            this,
            [this, all, channelTags] {
                m_equRows = all;
                m_channelTags = channelTags;
                emit equs_loaded();
            },
            Qt::QueuedConnection);
    };
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing spreads the remainder without losing or repeating a unit:
        // 350 units in 3 slices start at 0, 116 and 233.
        const int from = units.size() * i / count;
        const QList<QPointer<EquipmentUnit>> part = units.mid(from, units.size() * (i + 1) / count - from);
        runTask([gate, slices, part, i, handOver] {
            QList<TagPlateRow> rows = equipmentRows(part, gate->cancel);
            // A cancelled task does not count down, so the hand-over never happens; cancel is set
            // only when the page is going.
            if (gate->cancel)
                return;
            QMutexLocker lock(&slices->mutex);
            // Each slice has its own slot, so the order in which the tasks end does not change the
            // order of the rows.
            slices->rows[i] = rows;
            if (--slices->left == 0)
                handOver();
        });
    }
    if (client) {
        runTask([gate, slices, client, handOver] {
            // A client that has gone since the start gives an empty list, but the task still
            // counts down, or the load would never finish.
            QList<TagPlateRow> rows = client ? serverChannelTags(client) : QList<TagPlateRow>();
            if (gate->cancel)
                return;
            QMutexLocker lock(&slices->mutex);
            slices->channelTags = rows;
            if (--slices->left == 0)
                handOver();
        });
    }
}

void VisAETagTblwdg::load_tcp()
{
    setStatus(QStringLiteral("Pending TCP srv .."));
    const bool withClient = !m_client.isNull();
    std::shared_ptr<TaskGate> gate = m_gate;
    // The used names are gathered on the pool too: tens of thousands of them would stall
    // the page.
    const QList<TagPlateRow> equRows = m_equRows;
    const QList<TagPlateRow> channelTags = m_channelTags;
    runTask([this, gate, withClient, equRows, channelTags] {
        // Without a client the list stays empty, without even the heading row.
        QList<TagPlateRow> rows;
        if (withClient)
            rows = serverRows(channelTags, equRows);
        if (gate->cancel)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, rows] {
                m_serverRows = rows;
                emit tcps_loaded();
            },
            Qt::QueuedConnection);
    });
}

void VisAETagTblwdg::sort_vcts()
{
    setStatus(QStringLiteral("Updating ..."));
    m_finishedSorts = 0;
    std::shared_ptr<TaskGate> gate = m_gate;
    // The lists go to their tasks whole and come back sorted with the table's rows, which
    // the second task to end joins: tens of thousands of rows copied, joined or freed on
    // the GUI thread would stall the page.
    struct Sorted
    {
        QMutex mutex;
        QList<TagPlateRow> equipment;
        QList<TagPlateRow> server;
        int done = 0;
    };
    auto sorted = std::make_shared<Sorted>();
    // Runs on the pool at the end of each sort. The first to finish only reports itself; the
    // second joins the lists, equipment first, and posts all three. vcts_sorted is thus emitted
    // twice, and procs_loaded acts on the second.
    const auto finish = [this, sorted](QList<TagPlateRow> rows, bool equipment) {
        QMutexLocker lock(&sorted->mutex);
        (equipment ? sorted->equipment : sorted->server) = rows;
        if (++sorted->done < 2) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    ++m_finishedSorts;
                    emit vcts_sorted();
                },
                Qt::QueuedConnection);
            return;
        }
        const QList<TagPlateRow> table = sorted->equipment + sorted->server;
        QMetaObject::invokeMethod(
            this,
            [this, sorted, table] {
                m_equRows = sorted->equipment;
                m_serverRows = sorted->server;
                m_tableRows = table;
                ++m_finishedSorts;
                emit vcts_sorted();
            },
            Qt::QueuedConnection);
    };
    // The list is moved into the task, and mutable lets the task sort it in place instead of
    // copying it.
    runTask([gate, finish, rows = std::move(m_equRows)]() mutable {
        sortTagPlateRows(rows);
        // Needs sorted rows. Only the equipment list gets separators and gaps; the server list is
        // just sorted.
        addBoardSeparatorsAndGaps(rows);
        if (!gate->cancel)
            finish(std::move(rows), true);
    });
    runTask([gate, finish, rows = std::move(m_serverRows)]() mutable {
        sortTagPlateRows(rows);
        if (!gate->cancel)
            finish(std::move(rows), false);
    });
    m_equRows.clear();
    m_serverRows.clear();
}

void VisAETagTblwdg::procs_loaded()
{
    // Both sorts, with or without a client: the equipment rows are complete only then.
    if (m_finishedSorts < 2)
        return;
    setStatus(QStringLiteral("Finalizing ....."));
    // Holds on to the old rows across the change of model data, so that they are freed by the pool
    // below and not on this thread.
    QList<TagPlateRow> shown = m_model->rows();
    m_model->setRows(m_tableRows);
    m_tableRows.clear();
    dropOnPool(shown);
    m_view->resizeColumnToContents(2);
    m_view->resizeColumnToContents(3);
    setStatus(QStringLiteral("Ready"));
    // Cleared before the repeated load; while it is set, loadChannels would only note the request
    // again.
    m_loading = false;
    if (m_loadAgain)
        loadChannels();
}

void VisAETagTblwdg::dropOnPool(QList<TagPlateRow> &rows)
{
    // The task does nothing itself: the rows go when its capture is destroyed. If another list
    // still shares them, only that share is released.
    runTask([rows = std::move(rows)] {});
    rows.clear();
}

void VisAETagTblwdg::saveChannels()
{
    // Also the case early in a load, when the lists have just been dropped.
    if (m_equRows.isEmpty())
        return;
    const QString path = WemModal::getSaveFileName(this, tr("Save File"), QStringLiteral("./"), tr("Files (*.csv )"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toCp1251(QStringLiteral("Плата; Канал ; Устройство; Описание\r\n")));
        // These rows include the separators and gaps added by the sort step, in the table's order.
        for (const TagPlateRow &row : qAsConst(m_equRows))
            file.write(csvLine(row));
        file.write(toCp1251(QStringLiteral("; ; Устройства; Не найдены в EquProject\r\n")));
        for (const TagPlateRow &row : qAsConst(m_serverRows))
            file.write(csvLine(row));
        // QSaveFile writes to a temporary file, so an existing file stays as it was unless the
        // commit succeeds. A failed open or commit ends in the warning below.
        if (wholefile::commit(file))
            return;
    }
    VisMessageDialog::warning(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()),
                              QStringLiteral("WEM - Таблица тегов"), this);
}
