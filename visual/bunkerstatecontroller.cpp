/*
 * Keeps a cached list of bunker states, fed by asynchronous database answers, and decides from it
 * whether a start may go ahead. fill_process_list() builds the list from the configured visuals,
 * readStates() asks for a round of states, and stateRead() enters the answers; callers get the
 * cache as it stands. Changes go out through setBunkerState() and reach the cache and the journal
 * in stateStored(). A generation number ties look-ups to the list they were asked for, so late
 * answers drop out once it is cleared.
 */
#include "visual/bunkerstatecontroller.h"

#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemuser.h"
#include "providers/db/dpibpbunkdb.h"
#include "visual/visbunker.h"
#include "visual/visgroupctrl.h"
#include "visual/vissubuniteditor.h"

#include <QAbstractButton>

#include <cstdio>

BunkerStateController::BunkerStateController(QObject *parent)
    : UserActionController(parent)
{
}

BunkerStateController::~BunkerStateController() = default;

QStringList BunkerStateController::stateTexts()
{
    return {QStringLiteral("Нет"), QStringLiteral("Норм"), QStringLiteral("Зачистка"), QStringLiteral("Ремонт")};
}

bool BunkerStateController::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool BunkerStateController::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return true;
}

void BunkerStateController::start(ProcessController *controller)
{
    m_processController = controller;
    m_project = visualProject();
    m_provider = qobject_cast<DpIBPBunkDB *>(m_dataproviderLink.object());
    UserActionController::start(controller);
}

void BunkerStateController::workStop()
{
    UserActionController::workStop();
    trace(QStringLiteral("BunkerStateController::workStop filled=%1").arg(m_filled ? 1 : 0));
}

void BunkerStateController::trace(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool BunkerStateController::providerOpen()
{
    return m_provider && m_provider->isOpen();
}

int BunkerStateController::indexOf(const QString &name) const
{
    // Letter case is ignored, and add_toList() uses the same search, so no two entries differ only
    // in case.
    for (int i = 0; i < m_bunkers.size(); ++i) {
        if (m_bunkers.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void BunkerStateController::clearList()
{
    // Both lists go together because they share indexes; with m_filled false the next hasBunker()
    // or confirmAction() fills them again once the database is open.
    m_filled = false;
    m_bunkers.clear();
    m_buttons.clear();
    forgetAnswers();
}

bool BunkerStateController::isConnected()
{
    if (providerOpen())
        return true;
    clearList();
    return false;
}

int BunkerStateController::get_state(const QString &name, int type)
{
    Q_UNUSED(type)
    readStates();
    // The answers to readStates() arrive later, so this returns what earlier rounds or stored
    // changes left in the cache.
    const int i = indexOf(name);
    trace(QStringLiteral("BunkerStateController::get_state %1 found=%2").arg(name).arg(i >= 0 ? 1 : 0));
    return i >= 0 ? m_bunkers.at(i).state : -1;
}

bool BunkerStateController::hasBunker(const QString &name)
{
    if (!m_filled) {
        if (!providerOpen())
            return false;
        fill_process_list();
    }
    // On a closed database this only drops pending answers; a list filled earlier keeps its cached
    // states.
    readStates();
    const int i = indexOf(name);
    return i >= 0 && m_bunkers.at(i).state != UnknownState;
}

void BunkerStateController::readStates()
{
    if (!providerOpen()) {
        forgetAnswers();
        return;
    }
    // A round under way, unless the provider forgot it (closed and opened again meanwhile).
    if (m_reading > 0 && m_roundStarted.msecsTo(WemClock::now()) < 3 * FbAttacher::connectTimeoutMs)
        return;
    // Raises the generation before it is captured below. If it becomes 5 here and a later reset
    // makes it 6, an answer carrying 5 is ignored and does not touch the new round's count.
    forgetAnswers();
    m_roundStarted = WemClock::now();
    const QPointer<BunkerStateController> self(this);
    const quint64 generation = m_generation;
    for (const Bunker &bunker : qAsConst(m_bunkers)) {
        const QString name = bunker.name;
        const bool asked = m_provider->lookUpLater(name, this, [self, name, generation](int state) {
            if (self && self->m_generation == generation)
                self->stateRead(name, state);
        });
        // Only accepted requests are counted: with three bunkers and one refusal m_reading ends at
        // 2, and two answers bring it back to 0, which lets the next call start a new round.
        if (asked)
            ++m_reading;
    }
}

void BunkerStateController::stateRead(const QString &name, int state)
{
    --m_reading;
    for (Bunker &bunker : m_bunkers) {
        if (bunker.name == name) {
            // The database could neither give nor create it: unknown, asked again.
            bunker.state = state < 0 ? UnknownState : state;
            break;
        }
    }
}

void BunkerStateController::forgetAnswers()
{
    // Only look-ups are tied to the generation. The answer to a requested change is still handled
    // after a reset, although its count is already back at 0.
    ++m_generation;
    m_reading = 0;
    m_storing = 0;
}

void BunkerStateController::fill_process_list()
{
    trace(QStringLiteral("BunkerStateController::fill_process_list bunkers=%1").arg(m_usedVisBunks.size()));
    for (const WemLink &link : qAsConst(m_usedVisBunks)) {
        auto *visual = qobject_cast<VisBunker *>(link.object());
        if (!visual)
            continue;
        const QString name = visual->bunkName();
        QAbstractButton *button = nullptr;
        for (const WemLink &buttonLink : qAsConst(m_usageButtons)) {
            auto *buttonVisual = qobject_cast<VisBase *>(buttonLink.object());
            auto *candidate = buttonVisual ? qobject_cast<QAbstractButton *>(buttonVisual->widget()) : nullptr;
            // A button belongs to a bunker when its visual's object name contains the bunker's
            // name in any letter case; the first match in usageButtons wins. No match leaves the
            // button null, and confirmAction() then treats the bunker as in use.
            if (candidate && buttonVisual->objectName().contains(name, Qt::CaseInsensitive)) {
                button = candidate;
                break;
            }
        }
        trace(QStringLiteral("BunkerStateController::fill_process_list %1").arg(name));
        add_toList(name, int(visual->bunkType()), button);
    }
    m_filled = true;
}

void BunkerStateController::add_toList(const QString &name, int type, QAbstractButton *button)
{
    if (indexOf(name) >= 0)
        return;
    trace(QStringLiteral("BunkerStateController::add_toList %1").arg(name));
    // Unknown until the database answers; a bunker it can neither give nor create stays
    // listed so: it still guards the starts, and it is asked again.
    Bunker bunker;
    bunker.name = name;
    bunker.type = type;
    m_bunkers.append(bunker);
    m_buttons.append(button);
}

QString BunkerStateController::notStoredText(const QString &name)
{
    return QStringLiteral("Состояние бункера \"%1\" не сохранено: база данных состояний бункеров не ответила.")
        .arg(name);
}

QString BunkerStateController::noRowText(const QString &name)
{
    return QStringLiteral("Состояние бункера \"%1\" не сохранено: в базе данных нет бункера с таким именем.")
        .arg(name);
}

bool BunkerStateController::setBunkerState(const QString &name, int state, int type)
{
    if (!providerOpen())
        return false;
    // Only the dialog's four states are states; -1 is "none chosen".
    if (state < 0 || state >= stateTexts().size())
        return false;
    const QPointer<BunkerStateController> self(this);
    const bool asked = m_provider->storeLater(name, state, this, [self, name, state, type](DpIBPBunkDB::Store store) {
        if (self)
            self->stateStored(name, state, type, store);
    });
    if (asked)
        ++m_storing;
    // True means the request was accepted, not that the state is stored; that is known only in
    // stateStored().
    return asked;
}

void BunkerStateController::stateStored(const QString &name, int state, int type, DpIBPBunkDB::Store store)
{
    // forgetAnswers() may have zeroed the count while the change was pending.
    if (m_storing > 0)
        --m_storing;
    switch (store) {
    case DpIBPBunkDB::Store::Stored:
        break;
    case DpIBPBunkDB::Store::NoRow:
        VisMessageDialog::alarm(noRowText(name), QString());
        return;
    case DpIBPBunkDB::Store::Failed:
        VisMessageDialog::alarm(notStoredText(name), QString());
        return;
    }
    const int i = indexOf(name);
    if (i >= 0) {
        m_bunkers[i].state = state;
        m_bunkers[i].type = type;
    }
    // Runs even if the bunker is no longer listed, since the database did take the change.
    writeJournal(m_processController, m_project, QString::fromUtf8(ModeChangeAction.messageText),
                 ModeChangeAction.textColour, ModeChangeAction.backColour, name, stateTexts().at(state));
}

bool BunkerStateController::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(visual)
    return confirmAction(params);
}

bool BunkerStateController::confirmAction(UserActionParams params)
{
    Q_UNUSED(params)
    QString offending = QStringLiteral("---------");
    bool passed = true;
    if (!m_filled && providerOpen())
        fill_process_list();
    // A closed database empties the list: the bunkers configured still stop the start,
    // since none of them can be confirmed in "Норм". The states are those the last round
    // read; one not known stops the start as well, and every bunker is asked again.
    if (!m_bunkers.isEmpty() || !m_usedVisBunks.isEmpty()) {
        if (!providerOpen()) {
            // No single bunker is singled out here, so the dialog shows the dashes.
            passed = false;
        } else {
            for (int i = 0; i < m_bunkers.size(); ++i) {
                QAbstractButton *button = m_buttons.at(i);
                // With A in state 1 and its button checked, and B in state 2 and unchecked, the
                // start passes this check; checking B's button stops it and names B.
                const bool used = !button || button->isChecked();
                if (used && m_bunkers.at(i).state != NormalState) {
                    offending = m_bunkers.at(i).name;
                    passed = false;
                    break;
                }
            }
        }
    }
    // Comes after the check, which thus uses the earlier answers; a refused start can pass on a
    // later try once this round has answered.
    readStates();
    // A user of kind 0 or a missing project refuses the start without a dialog.
    if (passed)
        return m_project && m_project->user()->kind != 0;
    VisMessageDialog::alarm(QStringLiteral("Невозможно выполнить запуск \n"),
                            QStringLiteral("Источник %1").arg(offending));
    return false;
}
