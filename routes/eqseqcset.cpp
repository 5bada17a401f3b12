/*
 * Loads routes from the routes database into the slots of a controller by writing each device of a
 * route to the slot's tags. start opens a run and begins attaching to the database, refreshState
 * builds the slots from m_varNames, and workStop ends the run. Actions come through applyAction:
 * selectRoute lets the operator choose, loadChosenRoute reads the route afresh, routeRefusal
 * checks it and writeRoute writes it. Other events run during the waits for rights, dialog and
 * database, so m_runSerial and m_slotActions are compared afterwards to drop work that no longer
 * applies.
 */
#include "routes/eqseqcset.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "equipment/equipmentgroup.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbattacher.h"
#include "routes/ibppdataprovider.h"
#include "routes/routesall.h"
#include "routes/routesdialog.h"
#include "routes/routesstatements.h"
#include "routes/routestrace.h"
#include "visual/devicecommandcheck.h"
#include "visual/useractioncontroller.h"

#include <QVBoxLayout>

namespace {

// The journal message of the route actions and its colours (text, background).
const char *const seqcJournalMessage = "Управление маршрутами";
const int seqcJournalText = 8454016;
const int seqcJournalBack = 0;

// The right to edit chains: in the route dialog only its holders edit routes.
const WemUser::Privilege seqcEditRight = WemUser::Privilege(10);

// modeWord gives each flag one bit, so another value would spill into a neighbour: fl_prod 2 would
// add 32, which is the bit of FL_CTRLONLY.
bool seqcFlagOk(int value)
{
    return value == 0 || value == 1;
}

} // namespace

// The attacher gets two callbacks: the first starts an attempt, the second takes its outcome,
// records or clears the fault and hands a good connection to m_routesDb.
EqSEQCSet::EqSEQCSet(QObject *parent)
    : EqBase(parent)
{
    m_attacher = new FbAttacher(
        this, [this] { attachRoutesDb(); },
        [this](FbAttacher::Outcome &outcome) {
            const QString title = QStringLiteral("%1: база маршрутов").arg(filetext::cut(fullName()));
            if (!outcome.connected) {
                // Tried again every few seconds while it is down: logged as the fault begins.
                m_attachFault.failed(QStringLiteral("%1 не подключена: %2").arg(title, outcome.error), WEM_SENDER);
                // Kept for selectRoute, which shows it to the operator: the path, and on a second
                // line the error when file rights were the reason.
                m_routesDbFault = filetext::cut(outcome.path);
                if (outcome.refusedByFileRights)
                    m_routesDbFault += QLatin1Char('\n') + outcome.error;
                return;
            }
            m_attachFault.worked(DbFaults::answersAgain(title), WEM_SENDER);
            m_routesDbFault.clear();
            if (m_routesDb)
                m_routesDb->adopt(outcome.database);
        });
}

EqSEQCSet::~EqSEQCSet()
{
    // The declared tags were given pointers to the state member of the slots, and the slots are
    // destroyed right after this body.
    clearDeclaredTags();
    RoutesTrace::out(QStringLiteral("virtual EqSEQCSet::~EqSEQCSet()"));
}

bool EqSEQCSet::hasVarName(const QString &name) const
{
    return m_varNames.contains(name, Qt::CaseSensitive);
}

// A name's position in the list is its slot number. A second copy would make a slot that
// apply_actionsByTag, which takes the first match, could not reach.
void EqSEQCSet::addVarName(const QString &name)
{
    if (!hasVarName(name))
        m_varNames.append(name);
}

void EqSEQCSet::setVarNames(const QStringList &names)
{
    m_varNames = names;
}

// Each occurrence of m_tagRootId is replaced, not just a leading one. With the id "ROOT" and the
// root "PLC1", the path "ROOT.Line" gives "PLC1.Line.SEQC".
QString EqSEQCSet::tagBase() const
{
    QString base = effectiveTagPath() + QStringLiteral(".SEQC");
    base.replace(m_tagRootId, effectiveTagRoot(), Qt::CaseSensitive);
    return base;
}

const SeqcSlot *EqSEQCSet::slotAt(int slot) const
{
    return slot >= 0 && slot < slotCount() ? m_slots[size_t(slot)].get() : nullptr;
}

QString EqSEQCSet::slotName(int slot) const
{
    return slot >= 0 && slot < m_varNames.size() ? m_varNames.at(slot) : QString::number(slot);
}

// Packs the settings into one number: fl_armo 1, fl_ctrlprod 8, fl_prod 16, FL_CTRLONLY 32,
// fl_soleowner 64, and the transparency twice, times 2 and times 256. With fl_armo 1, fl_prod 1
// and transparency 3 this is 1 + 6 + 16 + 768 = 791. The values must have passed routeRefusal, or
// the parts overlap.
int EqSEQCSet::modeWord(const StructRoots &d)
{
    return d.fl_armo + 2 * d.fl_transparent + 8 * d.fl_ctrlprod + 16 * d.fl_prod + 32 * d.FL_CTRLONLY
           + 64 * d.fl_soleowner + 256 * d.fl_transparent;
}

// The start delay is the high byte and the stop delay the low one: 3 and 10 give 3 * 256 + 10 =
// 778. Both must be 0 to 255, which routeRefusal checks.
int EqSEQCSet::delayWord(const StructRoots &d)
{
    return d.timestart * 256 + d.timestop;
}

void EqSEQCSet::start(ProcessController *controller)
{
    // A new serial lets waits and database answers begun in an earlier run be recognised as stale.
    ++m_runSerial;
    m_running = true;
    m_controller = controller;
    // Registers for refreshes and takes the provider's current tags; children and stored
    // actions a set has none of.
    startTagReading(controller);
    m_routesDb = std::make_shared<IBPPDataProvider>(m_host, m_path, m_user, m_password);
    // A fault of the last run is not carried into this one.
    m_attachFault.reset();
    m_routesDbFault.clear();
    m_attacher->switchOn();
    attachRoutesDb();
}

// A plain pointer to the provider of the current run, null before the first start. The next start
// replaces that provider, so the pointer must not be kept across runs.
IDataProvider *EqSEQCSet::routesDatabase() const
{
    return m_routesDb.get();
}

// Does nothing when the database is connected or an attempt is under way, so callers need not
// check. The result comes through the outcome callback, not from this call.
void EqSEQCSet::attachRoutesDb()
{
    if (!m_routesDb || m_routesDb->isConnected() || !m_attacher->isIdle())
        return;
    m_attacher->start(0, m_routesDb->unattached());
}

void EqSEQCSet::workStop()
{
    ++m_runSerial;
    m_running = false;
    // Before the slots go, because the declared tags point into them.
    clearDeclaredTags();
    m_slots.clear();
    m_slotsBuilt = false;
    m_attacher->switchOff();
}

// Building waits until the tags are ready, because createTagList looks the tag indices up once and
// keeps them for the run.
void EqSEQCSet::refreshState()
{
    if (!tagsReady())
        return;
    if (!m_slotsBuilt)
        createTagList();
    refreshTags();
}

// A tag name is the base, an underscore, the slot's name and a suffix: base "L.SEQC" and name "A"
// give "L.SEQC_A_Sost". Just the state tag is declared for refreshing; the code tag is used
// through its kept index when an action needs it.
void EqSEQCSet::createTagList()
{
    clearDeclaredTags();
    m_slots.clear();
    m_slotsBuilt = true;
    IWemCurrentTag *tags = currentTag();
    if (!tags)
        return;
    const QString base = tagBase();
    RoutesTrace::out(QStringLiteral(" creating taglist "));
    // The slot number is kept in a quint8, so names after the 256th get no slot.
    for (int i = 0; i < m_varNames.size() && i < 256; ++i) {
        auto slot = std::make_unique<SeqcSlot>();
        const QString prefix = base + QLatin1Char('_') + m_varNames.at(i);
        slot->number = quint8(i);
        slot->prefix = prefix.toUtf8();
        slot->stateIndex = tags->tagIndex(prefix + QStringLiteral("_Sost"));
        slot->currentIndex = tags->tagIndex(prefix + QStringLiteral("_Current"));
        slot->codeIndex = tags->tagIndex(prefix + QStringLiteral("_Code"));
        // Slots are held by pointer, so the address of state stays the same while the list grows.
        // The prefix is captured by value, as the function outlives this pass of the loop.
        declareTag(&slot->state, ReadTag, [prefix] { return prefix + QStringLiteral("_Sost"); });
        m_slots.push_back(std::move(slot));
    }
}

int EqSEQCSet::slotTagIndex(int slot, const QString &suffix) const
{
    IWemCurrentTag *tags = currentTag();
    const SeqcSlot *s = slotAt(slot);
    if (!tags || !s)
        return -1;
    return tags->tagIndex(QString::fromUtf8(s->prefix) + suffix);
}

void EqSEQCSet::apply_actionsByTag(QString &name, int &action)
{
    const int slot = m_varNames.indexOf(name);
    if (slot < 0) {
        RoutesTrace::err(QStringLiteral("no such tag in list"));
        return;
    }
    RoutesTrace::out(QStringLiteral("void EqSEQCSet::apply_actionsByTag(QString&, int&) idx is: %1 ;%2")
                         .arg(slot)
                         .arg(name));
    applyAction(slot, action);
}

void EqSEQCSet::applyAction(int slot, int action)
{
    switch (action) {
    case StartAction:
        startRoute(slot);
        break;
    case StopAction:
        stop_route(slot);
        break;
    case SelectAction:
        selectRoute(slot);
        break;
    case ClearAction:
        clearRoute(slot);
        break;
    default:
        break;
    }
}

// True means that the tags, the database provider and the slot exist, not that the database is
// connected: clearing a slot works without it, and selectRoute tests the connection itself.
bool EqSEQCSet::prepareSlot(int slot)
{
    // The database was down at the start, or the link to it went since.
    attachRoutesDb();
    return currentTag() && m_routesDb && slot >= 0 && slot < slotCount();
}

bool EqSEQCSet::isRouteRunning(int slot)
{
    if (!prepareSlot(slot))
        return false;
    return m_slots[size_t(slot)]->state.value > 0;
}

// Empty text means that the slot may be written. The provider and the reading of the state are
// tested first, since a state that was not read says nothing about the route. runningText lets
// each action word its own refusal.
QString EqSEQCSet::slotRefusal(int slot, const QString &runningText)
{
    const SeqcSlot *s = slotAt(slot);
    if (!s || !currentTag() || !currentTag()->isReady())
        return DeviceCommandCheck::refusalText(DeviceCommandCheck::NoProvider, QString());
    // A slot without a state tag counts as stopped; one with it must have been read.
    if (s->state.index == EqTagBinding::NotLookedUp || (s->state.isFound() && !s->state.wasRead()))
        return DeviceCommandCheck::refusalText(DeviceCommandCheck::NotRead, QString());
    if (s->state.isFound() && s->state.value > 0)
        return runningText;
    return QString();
}

void EqSEQCSet::setVisualProject(VisualProject *project)
{
    m_project = project;
}

// The project given to setVisualProject wins. Otherwise the search climbs to the topmost parent
// and looks below it; the result is not stored, so a project created later is found too. Null when
// there is none.
VisualProject *EqSEQCSet::visualProject()
{
    if (m_project)
        return m_project;
    QObject *root = this;
    while (root->parent())
        root = root->parent();
    return root->findChild<VisualProject *>();
}

// Without a project there is nobody to ask, so the action is refused. Otherwise the project
// decides and may wait for the operator, so callers must check afterwards that this object and its
// run are still there.
bool EqSEQCSet::checkRight(const QString &operation)
{
    VisualProject *project = visualProject();
    if (!project) {
        logWarning(QStringLiteral("%1: no project to check the right, route action refused").arg(filetext::cut(fullName())),
                   WEM_SENDER);
        refuse(QStringLiteral("Нет проекта для проверки прав. Команда не отправлена."));
        return false;
    }
    return project->checkRight(WemUser::ZAPUSK_MARSH, operation, nullptr);
}

void EqSEQCSet::journal(const QString &messageText, const QString &text)
{
    UserActionController::writeJournal(m_controller, visualProject(), messageText, seqcJournalText, seqcJournalBack,
                                       fullName(), text);
}

void EqSEQCSet::refuse(const QString &text)
{
    VisMessageDialog::alarm(text, QString(), nullptr);
}

void EqSEQCSet::startRoute(int slot)
{
    if (!prepareSlot(slot))
        return;
    // The guard and the serial are taken before checkRight, because events run while it waits and
    // this object may be deleted or the project stopped. self is tested before m_runSerial, which
    // is a member of the object.
    QPointer<EqSEQCSet> self(this);
    const quint64 run = m_runSerial;
    const QString name = slotName(slot);
    if (!checkRight(QStringLiteral("Seqc~%1~%2~Пуск маршрута").arg(fullName(), name)) || !self
        || run != m_runSerial)
        return;
    if (routeSetInAnotherSlot(slot)) {
        RoutesTrace::err(QStringLiteral("can`t start route already setted in another"));
        refuse(QStringLiteral("Маршрут слота %1 использует механизмы маршрута другого слота.").arg(name));
        return;
    }
    IWemCurrentTag *tags = currentTag();
    // The code tag holds the number of devices, as writeRoute left it.
    const int code = tags ? tags->readValue(m_slots[size_t(slot)]->codeIndex) : 0;
    journal(QString::fromUtf8(seqcJournalMessage),
            QStringLiteral("Пуск: слот %1, маршрут \"%2\", устройств %3")
                .arg(name, m_loadedRoute.value(slot, QStringLiteral("?")))
                .arg(code));
    RoutesTrace::out(QStringLiteral("attempt to start route"));
}

void EqSEQCSet::stop_route(int &slot)
{
    RoutesTrace::out(QStringLiteral("void EqSEQCSet::stop_route(int&) with idx %1").arg(slot));
}

// Reads back the addresses the controller holds for a slot, up to the end mark. What stands behind
// the mark may be left from a longer route and must not count. A cleared slot has the mark at
// position 0 and gives an empty set, which shares nothing with another slot.
QSet<int> EqSEQCSet::routeAddresses(int slot)
{
    QSet<int> addresses;
    IWemCurrentTag *tags = currentTag();
    if (!tags || !slotAt(slot))
        return addresses;
    const QString prefix = QString::fromUtf8(m_slots[size_t(slot)]->prefix) + QStringLiteral("_Address");
    for (int k = 0; k < comparedPositions; ++k) {
        // A controller with fewer positions has no tag for the rest: the route ends there.
        const int index = tags->tagIndex(prefix + QString::number(k));
        if (index < 0)
            break;
        // Cut to 16 bits, so a value read as negative is compared as an unsigned word: -2 becomes
        // 65534.
        const int address = tags->readValue(index) & 0xffff;
        if (address == endMark)
            break;
        addresses.insert(address);
    }
    return addresses;
}

bool EqSEQCSet::routesShareDevice(int a, int b)
{
    // A device is shared wherever it stands in either route.
    return routeAddresses(a).intersects(routeAddresses(b));
}

bool EqSEQCSet::routeSetInAnotherSlot(int slot)
{
    // The slot itself is left out, or it would match its own addresses.
    for (const auto &other : m_slots) {
        if (other->number != slot && routesShareDevice(slot, other->number))
            return true;
    }
    return false;
}

// Checks the whole route before writeRoute touches a tag, so a missing tag or a bad value cannot
// leave half a route in the controller. Returns the first fault as text for the operator, or empty
// text. The slot must exist, as s is used without a test.
QString EqSEQCSet::routeRefusal(int slot, const RouteRecordList &devices)
{
    const SeqcSlot *s = slotAt(slot);
    const QString prefix = QString::fromUtf8(s->prefix);
    auto missing = [&](const QString &suffix) -> QString {
        if (slotTagIndex(slot, suffix) >= 0)
            return QString();
        return QStringLiteral("В контроллере нет тега \"%1\". Маршрут не загружен.").arg(prefix + suffix);
    };
    for (int k = 0; k < devices.size(); ++k) {
        const StructRoots &d = *devices.at(k);
        const QString position = QString::number(k);
        for (const QString &suffix : {QStringLiteral("_Address"), QStringLiteral("_ModeFlags"),
                                      QStringLiteral("_Delays")}) {
            const QString refusal = missing(suffix + position);
            if (!refusal.isEmpty())
                return refusal;
        }
        auto bad = [&](const QString &what, int value) {
            return QStringLiteral("Устройство %1 (позиция %2): недопустимое значение %3 = %4. Маршрут не загружен.")
                .arg(d.Name, position, what)
                .arg(value);
        };
        // Each delay has one byte in delayWord: a start of 1 with a stop of 256 would give 512,
        // the same as 2 and 0.
        if (d.timestart < 0 || d.timestart > 255)
            return bad(QStringLiteral("задержка старта"), d.timestart);
        if (d.timestop < 0 || d.timestop > 255)
            return bad(QStringLiteral("задержка останова"), d.timestop);
        // modeWord has two bits for it at the low place; 4 would add 8, the bit of fl_ctrlprod.
        if (d.fl_transparent < 0 || d.fl_transparent > 3)
            return bad(QStringLiteral("прозрачность"), d.fl_transparent);
        const struct
        {
            const char *name;
            int value;
        } flags[] = {{"К", d.FL_CTRLONLY}, {"Н", d.fl_armo}, {"Кп", d.fl_ctrlprod}, {"Пд", d.fl_prod},
                     {"И", d.fl_soleowner}};
        for (const auto &flag : flags) {
            if (!seqcFlagOk(flag.value))
                return bad(QStringLiteral("признак %1").arg(QString::fromUtf8(flag.name)), flag.value);
        }
    }
    // The end mark needs a position of its own: three devices take _Address0 to _Address2 and the
    // mark takes _Address3. An empty route still needs _Address0.
    const QString endRefusal = missing(QStringLiteral("_Address") + QString::number(devices.size()));
    if (!endRefusal.isEmpty())
        return endRefusal;
    if (s->codeIndex < 0)
        return QStringLiteral("В контроллере нет тега \"%1\". Маршрут не загружен.").arg(prefix + QStringLiteral("_Code"));
    return QString();
}

// To be called after routeRefusal gave empty text for the same slot and devices: the tag indices
// looked up here are not tested again.
void EqSEQCSet::writeRoute(int slot, const RouteRecordList &devices)
{
    IWemCurrentTag *tags = currentTag();
    const SeqcSlot *s = slotAt(slot);
    const QString prefix = QString::fromUtf8(s->prefix);
    for (int k = 0; k < devices.size(); ++k) {
        const StructRoots &d = *devices.at(k);
        const QString position = QString::number(k);
        const QString delayTag = prefix + QStringLiteral("_Delays") + position;
        tags->writeValue(tags->tagIndex(prefix + QStringLiteral("_Address") + position), d.addr);
        tags->writeValue(tags->tagIndex(prefix + QStringLiteral("_ModeFlags") + position), modeWord(d));
        tags->writeValue(tags->tagIndex(delayTag), delayWord(d));
        RoutesTrace::out(QStringLiteral("%1 %2 for %3").arg(d.Name).arg(d.addr).arg(delayTag));
    }
    // The mark directly after the last device cuts off what a longer route left. With 3 devices
    // written over 5, the old address at position 4 stays in its tag, but routeAddresses stops at
    // position 3.
    const QString endTag = prefix + QStringLiteral("_Address") + QString::number(devices.size());
    tags->writeValue(tags->tagIndex(endTag), endMark);
    tags->writeValue(s->codeIndex, devices.size());
    RoutesTrace::out(QStringLiteral("%1 for %2").arg(endMark).arg(endTag));
}

void EqSEQCSet::selectRoute(int slot)
{
    if (!prepareSlot(slot))
        return;
    const QString name = slotName(slot);
    const QString running = QStringLiteral("Слот %1 не в стопе: загрузить маршрут невозможно.").arg(name);
    QString refusal = slotRefusal(slot, running);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    // prepareSlot has already asked for a new attempt, so the same action may succeed a little
    // later.
    if (!m_routesDb->isConnected()) {
        // The operator learns here which database is missing, and why when the engine
        // refused its file: the log may not be writable either.
        refuse(noRoutesDbText() + QLatin1Char('\n')
               + (m_routesDbFault.isEmpty() ? filetext::cut(m_path) : m_routesDbFault));
        return;
    }
    QPointer<EqSEQCSet> self(this);
    const quint64 run = m_runSerial;
    const QString operation = QStringLiteral("Seqc~%1~%2~Загрузка маршрута").arg(fullName(), name);
    if (!checkRight(operation) || !self || run != m_runSerial)
        return;
    VisualProject *project = visualProject();
    // Loading and editing are separate rights: without the second one the table is opened, but not
    // for editing.
    const bool mayEdit = project && project->user()
                         && project->user()->isPermitted(
                             seqcEditRight, QStringLiteral("Seqc~%1~Цепочки: Редактирование").arg(fullName()));

    auto table = std::make_unique<RoutesAll>(m_routesDb);
    table->setEditable(mayEdit);
    QPointer<RoutesDialog> dialog = new RoutesDialog;
    dialog->verticalLayout()->addWidget(table->widget());
    // The routes come while the dialog is open; a database that does not answer is said
    // in it, and the operator can cancel.
    connect(table.get(), &UIToDBTable::notAnswered, dialog, &RoutesDialog::showStatus);
    connect(table.get(), &UIToDBTable::loaded, dialog, [d = dialog.data()](bool ok) {
        d->showStatus(ok ? QString() : QStringLiteral("Маршруты не прочитаны из базы маршрутов."));
    });
    // Begun after the connections are made, so an early answer is not missed.
    table->loadData();
    const int result = WemModal::exec(dialog);
    RoutesTrace::out(QStringLiteral("removing widget "));
    QString routeName;
    // Read out while the table still exists; a null result means that no route is chosen.
    const bool chosen = table->currentRoute(routeName) != nullptr;
    const int routeId = table->currentRouteId();
    // The table goes first: its widget sits in the dialog's layout and would be deleted with the
    // dialog while the table still existed.
    table.reset();
    delete dialog;

    if (result != QDialog::Accepted || !self)
        return;
    // The project stopped (or started anew) while the dialog was open: these slots are gone.
    if (run != m_runSerial || !m_running || !slotAt(slot)) {
        RoutesTrace::err(QStringLiteral("project stopped while choosing a route: nothing written"));
        return;
    }
    if (!chosen || routeId == 0) {
        refuse(QStringLiteral("Маршрут не выбран. В слот %1 ничего не записано.").arg(name));
        return;
    }
    loadChosenRoute(slot, routeId, routeName);
}

void EqSEQCSet::loadChosenRoute(int slot, int routeId, const QString &routeName)
{
    // What goes to the controller is what the database holds, not what the dialog showed.
    // It is read off the GUI thread; meanwhile the slot may start, the project stop, or
    // the operator clear or load the slot again, and the answer looks at all of that.
    const quint64 run = m_runSerial;
    // Each load or clearing of a slot takes a new number. If one load got 1 and another got 2
    // before the first answer came, that answer finds 2 instead of 1 and is dropped.
    const quint64 load = ++m_slotActions[slot];
    RouteRecords devices = makeRouteRecords();
    ++m_routeReads;
    m_routesDb->submit(
        this,
        [devices, routeId](IDataProvider &db) {
            // Uses its captures and not this object, because it runs off the GUI thread.
            return loadRouteRecords(&db, *devices, RoutesSql::ChainWithAddresses, {routeId});
        },
        [this, slot, routeName, run, load, devices](bool answered, bool ok, const QString &error) {
            // A refusal's window opens outside the controller's tick, which may let the
            // answer through.
            ProcessController::outsideTick(this, [this, slot, routeName, run, load, devices, answered, ok, error] {
                // Counted down before the first return, so each answer handled here balances its
                // increment.
                --m_routeReads;
                if (run != m_runSerial || !m_running || !slotAt(slot)) {
                    RoutesTrace::err(QStringLiteral("project stopped while reading a route: nothing written"));
                    return;
                }
                if (m_slotActions.value(slot) != load) {
                    RoutesTrace::err(QStringLiteral("slot acted on again while reading a route: nothing written"));
                    return;
                }
                if (!answered) {
                    refuse(routesDbSilentText() + QLatin1Char('\n') + error);
                    return;
                }
                if (!ok) {
                    refuse(QStringLiteral("Устройства маршрута \"%1\" не прочитаны из базы. Маршрут не загружен.")
                               .arg(routeName));
                    return;
                }
                const QString name = slotName(slot);
                const QString running = QStringLiteral("Слот %1 не в стопе: загрузить маршрут невозможно.").arg(name);
                // The slot was stopped when the load began but may have started since, so its
                // state is tested again just before writing.
                QString refusal = slotRefusal(slot, running);
                if (refusal.isEmpty())
                    refusal = routeRefusal(slot, *devices);
                if (!refusal.isEmpty()) {
                    refuse(refusal);
                    return;
                }
                journal(QString::fromUtf8(seqcJournalMessage),
                        QStringLiteral("Загрузка: слот %1, маршрут \"%2\", устройств %3")
                            .arg(name, routeName)
                            .arg(devices->size()));
                writeRoute(slot, *devices);
                m_loadedRoute.insert(slot, routeName);
            });
        });
}

void EqSEQCSet::clearRoute(int slot)
{
    if (!prepareSlot(slot))
        return;
    const QString name = slotName(slot);
    const QString running = QStringLiteral("В невозможно очистить маршрут не в стопе");
    QString refusal = slotRefusal(slot, running);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    QPointer<EqSEQCSet> self(this);
    const quint64 run = m_runSerial;
    if (!checkRight(QStringLiteral("Seqc~%1~%2~Очистка маршрута").arg(fullName(), name)) || !self
        || run != m_runSerial)
        return;
    // The card wait ran the refreshes: the slot may have started, or the link gone, since.
    refusal = slotRefusal(slot, running);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    IWemCurrentTag *tags = currentTag();
    // Both tags are looked up before either is written, so a missing one does not leave the slot
    // half cleared.
    const int address = slotTagIndex(slot, QStringLiteral("_Address0"));
    const int code = slotTagIndex(slot, QStringLiteral("_Code"));
    if (!tags || address < 0 || code < 0) {
        const QString prefix = QString::fromUtf8(m_slots[size_t(slot)]->prefix);
        refuse(QStringLiteral("В контроллере нет тега \"%1\". Слот не очищен.")
                   .arg(prefix + (address < 0 ? QStringLiteral("_Address0") : QStringLiteral("_Code"))));
        return;
    }
    // A route still being read for the slot is not written after this clearing.
    ++m_slotActions[slot];
    journal(QString::fromUtf8(seqcJournalMessage),
            QStringLiteral("Очистка: слот %1, маршрут \"%2\"").arg(name, m_loadedRoute.value(slot, QStringLiteral("?"))));
    RoutesTrace::out(QStringLiteral("idx for address00 %1").arg(address));
    // The mark at position 0 makes the route empty for routeAddresses; the later positions keep
    // their old values.
    tags->writeValue(address, endMark);
    RoutesTrace::out(QStringLiteral("idx for code %1").arg(code));
    tags->writeValue(code, 0);
    m_loadedRoute.remove(slot);
}

// Beyond the base content just the tag root and the slot names are copied. Slots and loaded route
// names belong to a run, and the copy builds its own.
void EqSEQCSet::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    if (auto *copy = qobject_cast<EqSEQCSet *>(target)) {
        copy->m_tagRootId = m_tagRootId;
        copy->m_varNames = m_varNames;
    }
}

// A null parent is refused too, as the cast then gives null.
bool EqSEQCSet::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}
