/*
 * Shows the users of a store beside the full list of privileges and turns an administrator's
 * clicks into store changes. Each read or change goes through runStoreWork(), which counts it,
 * runs it on a worker or later on the GUI thread, and hands the outcome to a callback; the lists
 * change in those callbacks, not where the work is asked for. m_selectedId, m_userRules and the
 * ticks together describe one user, so loadUserRules() resets them together. m_permitted gates the
 * changes made from the page, and checkRulesToAct() must have run for the current project before
 * it can be true.
 */
#include "admin/visaeuserswdg.h"

#include "admin/visaeadduserwdg.h"
#include "admin/visaepanel.h"
#include "app/visualproject.h"
#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"
#include "providers/db/iwemuser.h"
#include "providers/db/userstatements.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString usersOperation = QStringLiteral("Пользователи");
const QString supervisor = QStringLiteral("supervisor");
// Fewer privileges than this means the table was never filled from the rights list.
const int filledPrivilegeCount = 19;

// The list starts with one column and no rows; rows come later from the loads. The parent owns it.
QTableWidget *makeList(const QString &header, QWidget *parent)
{
    auto *list = new QTableWidget(0, 1, parent);
    QTableWidgetItem *item = VisAEPanel::headingItem(header);
    item->setTextAlignment(Qt::AlignCenter);
    list->setHorizontalHeaderItem(0, item);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

VisAEUsersWdg::VisAEUsersWdg(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setAlignment(Qt::AlignLeft);

    auto *left = new QVBoxLayout;
    m_userList = makeList(QStringLiteral("Пользователь"), this);
    left->addWidget(m_userList);
    auto *userButtons = new QHBoxLayout;
    m_refresh = new QPushButton(QStringLiteral("Обнов."), this);
    m_add = new QPushButton(QStringLiteral("+"), this);
    m_remove = new QPushButton(QStringLiteral("-"), this);
    userButtons->addWidget(m_refresh);
    userButtons->addStretch();
    userButtons->addWidget(m_add);
    userButtons->addWidget(m_remove);
    userButtons->addSpacing(5);
    left->addLayout(userButtons);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    m_ruleList = makeList(QStringLiteral("Правило"), this);
    right->addWidget(m_ruleList);
    auto *ruleButtons = new QHBoxLayout;
    ruleButtons->addStretch();
    m_accept = new QPushButton(QStringLiteral("Принять"), this);
    m_decline = new QPushButton(QStringLiteral("Отмена"), this);
    ruleButtons->addWidget(m_accept);
    ruleButtons->addWidget(m_decline);
    right->addLayout(ruleButtons);
    layout->addLayout(right);
    setPendingButtons(false);

    // All twenty privileges of the rights list in view, without scrolling.
    resize(860, 760);

    m_dialog = new VisAEAddUserWdg(this);
    connect(m_refresh, &QPushButton::clicked, this, &VisAEUsersWdg::refreshAll);
    connect(m_accept, &QPushButton::clicked, this, &VisAEUsersWdg::acptRule);
    connect(m_decline, &QPushButton::clicked, this, &VisAEUsersWdg::declRule);
    connect(m_add, &QPushButton::clicked, this, &VisAEUsersWdg::addUser);
    connect(m_remove, &QPushButton::clicked, this, &VisAEUsersWdg::remUser);
    // A click only loads the user's privileges; a double click also opens the dialog for a new
    // password.
    connect(m_userList, &QTableWidget::clicked, this, &VisAEUsersWdg::showUserRules);
    connect(m_userList, &QTableWidget::doubleClicked, this, &VisAEUsersWdg::updateUserInDB);
    // No project is set yet, so this leaves the page disabled until showEvent() checks again.
    checkRulesToAct();
}

// Only the pointers change here: the lists and the permission stay as they were until the page is
// shown again or the slots are called.
void VisAEUsersWdg::setStore(QObject *provider, VisualProject *project)
{
    m_provider = provider;
    m_project = project;
}

// Null when the provider is gone or does not implement IWemUser. Ask again after anything that ran
// the event loop rather than keep the pointer.
IWemUser *VisAEUsersWdg::store() const
{
    return qobject_cast<IWemUser *>(m_provider.data());
}

void VisAEUsersWdg::setPendingButtons(bool on)
{
    m_accept->setEnabled(on && m_permitted);
    m_decline->setEnabled(on && m_permitted);
}

// The check comes last because its card wait may end with the page destroyed; nothing may touch
// the page after it.
void VisAEUsersWdg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshAll();
    checkRulesToAct();
}

void VisAEUsersWdg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // At a width of 860 the user list gets at most 860 / 3 - 15 = 271 pixels and the rule list at
    // least 1720 / 3 - 20 = 553. Each single column is then stretched to its list.
    m_userList->setMaximumWidth(width() / 3 - 15);
    m_ruleList->setMinimumWidth((2 * width()) / 3 - 20);
    m_userList->setColumnWidth(0, m_userList->width());
    m_ruleList->setColumnWidth(0, m_ruleList->width());
}

void VisAEUsersWdg::checkRulesToAct()
{
    // Dropped before the card wait, so that slots which run during it find nobody permitted.
    m_permitted = false;
    WemUser *user = m_project ? m_project->user() : nullptr;
    if (user && user->kind != 0) {
        QPointer<VisAEUsersWdg> self(this);
        const bool confirmed = m_project->confirmByCard(usersOperation, this);
        // The card wait ran the event loop: the page or the project may be gone.
        if (!self)
            return;
        user = m_project ? m_project->user() : nullptr;
        m_permitted = confirmed && user && user->isPermitted(WemUser::USERS, usersOperation);
    }
    // Accept and decline are not in this list: they also need a pending change, so a permission
    // gained does not switch them on, while a permission lost switches them off below.
    for (QWidget *widget : {static_cast<QWidget *>(m_ruleList), static_cast<QWidget *>(m_userList),
                            static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(m_add),
                            static_cast<QWidget *>(m_remove)})
        widget->setEnabled(m_permitted);
    if (!m_permitted)
        setPendingButtons(false);
}

QString VisAEUsersWdg::notAnsweredText(const QString &reason)
{
    return DbFaults::usersNotAnswered(reason);
}

// Without a store nothing is counted and done is not called. Otherwise m_jobs goes up here and
// comes down in finish, so every path added here has to end in finish, or isBusy() stays true. The
// work may run on another thread and later than the call: it should carry its arguments by value
// and its results in shared storage, not reach into the page.
template <class Work>
void VisAEUsersWdg::runStoreWork(Work work, StoreDone done)
{
    IWemUser *users = store();
    if (!users)
        return;
    ++m_jobs;
    const QPointer<VisAEUsersWdg> self(this);
    // The window that tells a silent store opens outside the controller's tick, which may
    // let the answer through.
    auto finish = [self, done](bool answered, bool ok, const QString &error) {
        ProcessController::outsideTick(self, [self, done, answered, ok, error] {
            if (!self)
                return;
            --self->m_jobs;
            // The failure is reported before done runs, so callbacks need only skip their own step
            // when answered is false.
            if (!answered)
                self->tellNotAnswered(error);
            // Telling may have cost the page its life, and done is empty for work nobody follows,
            // as in createRules().
            if (self && done)
                done(answered, ok);
        });
    };
    if (!users->userStoreHandle().isNull()) {
        readStoreWork(std::move(work), std::move(finish));
        return;
    }
    // A store without a handle is asked here once the event loop comes back; whether it
    // has one is asked again then: should it have attached meanwhile, its own calls would
    // wait on its database here, on the GUI thread.
    QMetaObject::invokeMethod(
        this,
        [this, work, finish]() mutable {
            // The provider may have gone between the request and this queued call. That still ends
            // in finish, as unanswered, so that the job is counted off.
            IWemUser *now = store();
            if (!now) {
                finish(false, false, QStringLiteral("Хранилище пользователей закрыто."));
                return;
            }
            if (!now->userStoreHandle().isNull()) {
                readStoreWork(std::move(work), std::move(finish));
                return;
            }
            const bool ok = work(*now);
            finish(true, ok, QString());
        },
        Qt::QueuedConnection);
}

template <class Work>
void VisAEUsersWdg::readStoreWork(Work work, StoreFinish finish)
{
    // Made on the first need and kept. The handle is looked up through store() whenever the
    // function is called, so a provider set later by setStore() is the one asked; without one it
    // gives an empty Database.
    if (!m_reads) {
        m_reads = new FbReads(this, [this] {
            IWemUser *now = store();
            return now ? now->userStoreHandle() : IBPP::Database();
        });
        m_reads->switchOn();
    }
    // The work's bool travels back inside a QVariant and counts as ok only when the database
    // answered.
    m_reads->read(
        QString(), this,
        [work](IBPP::Database &db) mutable {
            UserStatements statements(db);
            return QVariant(work(statements));
        },
        [this, finish](bool answered, const QVariant &value, const QString &error) {
            // Queued also when the work failed at once, inside read().
            QMetaObject::invokeMethod(
                this, [finish, answered, value, error] { finish(answered, answered && value.toBool(), error); },
                Qt::QueuedConnection);
        });
}

// Each failure is logged, but only the first opens a window, with its own reason. If both loads of
// refreshAll() fail, there are two log entries and one window; the flag drops once that window is
// closed, so failures that arrive while it is open are logged only.
void VisAEUsersWdg::tellNotAnswered(const QString &reason)
{
    logWarning(notAnsweredText(reason), WEM_SENDER);
    // Work asked for together fails together, its answers queued one after the other: one
    // window, after the last of them, says it.
    if (m_tellingNotAnswered)
        return;
    m_tellingNotAnswered = true;
    // The queued call may come inside a later step of the controller, whose state text
    // lets events through: the window waits for that step's end.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            ProcessController::outsideTick(this, [this, reason] {
                const QPointer<VisAEUsersWdg> self(this);
                VisMessageDialog::warning(notAnsweredText(reason), QStringLiteral("Пользователи"), this);
                // The page may have been destroyed while the window was open.
                if (self)
                    m_tellingNotAnswered = false;
            });
        },
        Qt::QueuedConnection);
}

// Two separate jobs: either list may be renewed while the other fails. Once the privileges arrive,
// showAllRules() also drops the selected user, who has to be clicked again.
void VisAEUsersWdg::refreshAll()
{
    if (!store())
        return;
    loadUsers();
    preloadRules();
}

void VisAEUsersWdg::loadUsers()
{
    if (!store())
        return;
    // Shared between the work, which fills it, and the callback, which reads it after the work has
    // ended; m_users itself is touched on the GUI thread only. Without an answer the old list
    // stays on screen.
    auto users = std::make_shared<QMap<QString, int>>();
    runStoreWork(
        [users](auto &store) {
            *users = store.getUsers();
            return true;
        },
        [this, users](bool answered, bool) {
            if (!answered)
                return;
            m_users = *users;
            // Going through zero rows drops the old items and the selection before the new names
            // are set.
            m_userList->setRowCount(0);
            m_userList->setRowCount(m_users.size());
            int row = 0;
            for (auto it = m_users.cbegin(); it != m_users.cend(); ++it, ++row) {
                // Shown within the display bound, read back whole.
                auto *item = new CaptionTableItem(it.key());
                // A double click must open the dialog, not an editor in the cell.
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_userList->setItem(row, 0, item);
            }
        });
}

void VisAEUsersWdg::preloadRules()
{
    if (!store())
        return;
    auto rules = std::make_shared<QMap<QString, int>>();
    runStoreWork(
        [rules](auto &store) {
            *rules = store.getAllPrivileges();
            // With 18 privileges found the table is filled and read again; with 19 it is taken as
            // it stands. The last read decides what is shown.
            if (rules->size() < filledPrivilegeCount) {
                store.createUserPriveleges();
                *rules = store.getAllPrivileges();
            }
            return true;
        },
        [this, rules](bool answered, bool) {
            if (!answered)
                return;
            m_allRules = *rules;
            showAllRules();
        });
}

// Nothing follows the result: the list on screen stays as it is until the next preloadRules(). A
// database that does not answer is still reported by runStoreWork().
void VisAEUsersWdg::createRules()
{
    runStoreWork([](auto &store) { return store.createUserPriveleges(); }, {});
}

// Rebuilds the boxes from m_allRules. m_boxes and m_boxRights run in parallel: index i in both is
// the same right, so they must be filled and cleared together.
void VisAEUsersWdg::showAllRules()
{
    // The table owns the boxes and deletes them with their rows, so the pointers go first.
    m_boxes.clear();
    m_boxRights.clear();
    m_userRules.clear();
    m_ruleList->setRowCount(0);
    m_ruleList->setRowCount(m_allRules.size());
    int row = 0;
    for (auto it = m_allRules.cbegin(); it != m_allRules.cend(); ++it, ++row) {
        // The names come from the users' database.
        auto *box = new QCheckBox(filetext::caption(it.key()));
        const QString name = it.key();
        // toggled also fires when code changes a tick, which is why loadUserRules() switches the
        // pending buttons off again after marking.
        connect(box, &QCheckBox::toggled, this, [this, name] { changeUserRules(name); });
        m_ruleList->setCellWidget(row, 0, box);
        m_boxes << box;
        m_boxRights << name;
    }
    // The new boxes are all empty and stand for nobody; without this reset, accepting could apply
    // them to the user selected before.
    m_selectedId = -1;
    setPendingButtons(false);
}

// An invalid index or an empty name changes nothing, so the ticks shown before stay.
void VisAEUsersWdg::showUserRules(const QModelIndex &index)
{
    const QString name = index.isValid() ? index.data(Qt::EditRole).toString() : QString();
    if (!name.isEmpty())
        loadUserRules(name);
}

void VisAEUsersWdg::loadUserRules(const QString &name)
{
    if (!store())
        return;
    // The selection changes at once, before the privileges arrive; updateUserInDB() relies on
    // that. A name that is not in m_users gives 0, for which the work below asks nothing and no
    // box gets ticked.
    m_selectedId = m_users.value(name, 0);
    const int id = m_selectedId;
    // Another user's ticks must not stand, nor be accepted, for this one meanwhile.
    unMarkUserRule();
    setPendingButtons(false);
    m_rulesLoading = true;
    // Two quick clicks take serials 1 and 2. The answer to 1 finds m_rulesSerial at 2 and is
    // dropped, and m_rulesLoading stays true until the answer to 2.
    const quint64 serial = ++m_rulesSerial;
    auto marks = std::make_shared<QList<QPair<QString, int>>>();
    runStoreWork(
        [id, marks](auto &store) {
            if (id <= 0)
                return true;
            for (WemUser::Privilege right : store.getUserPrivileges(id))
                marks->append({store.getPrivById(int(right)), int(right)});
            return true;
        },
        [this, serial, marks](bool answered, bool) {
            if (serial != m_rulesSerial)
                return;
            m_rulesLoading = false;
            if (!answered) {
                // Nobody's privileges are shown: nothing may be accepted for anybody.
                m_selectedId = -1;
                return;
            }
            // Cleared a second time because boxes could be ticked while the load was under way.
            unMarkUserRule();
            for (const auto &mark : qAsConst(*marks))
                markUserRule(mark.first, mark.second);
            // Loading is no change of the administrator's.
            setPendingButtons(false);
        });
}

// Each box that was ticked emits toggled here and so enables the pending buttons; callers that
// only reload have to disable them afterwards.
void VisAEUsersWdg::unMarkUserRule()
{
    m_userRules.clear();
    for (QCheckBox *box : m_boxes)
        box->setChecked(false);
}

// Names match without regard to case, but the key stored is the box's own spelling, because
// procsAddRemRules() looks it up exactly. A right that has no box is left out, and so is never
// withdrawn from here.
void VisAEUsersWdg::markUserRule(const QString &name, int id)
{
    if (name.isEmpty())
        return;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxRights.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_boxes.at(i)->setChecked(true);
            m_userRules.insert(m_boxRights.at(i), id);
        }
    }
}

// Any toggle counts, even one that restores the old state; procsAddRemRules() works out the real
// difference later.
void VisAEUsersWdg::changeUserRules(const QString &)
{
    setPendingButtons(true);
}

void VisAEUsersWdg::acptRule()
{
    // While a load runs m_userRules is empty, and a comparison with it would take held rights for
    // new ones.
    if (!store() || !m_permitted || m_selectedId <= 0 || m_rulesLoading)
        return;
    // The grants, the withdrawals and the reload run in this order.
    procsAddRemRules();
    // Must follow procsAddRemRules(), since reloading clears the ticks and m_userRules that it
    // compares. The jobs already asked for hold their own copy of the id, so a changed selection
    // does not redirect them.
    showUserRules(m_userList->currentIndex());
    setPendingButtons(false);
}

// Compares the ticks with the rights loaded for the user. If the user holds rights 3 and 5 and the
// boxes for 3 and 7 are ticked, grant is 7, withdraw is 5, and 3 is left alone.
void VisAEUsersWdg::procsAddRemRules()
{
    QList<int> grant;
    QList<int> withdraw;
    for (int i = 0; i < m_boxes.size(); ++i) {
        const QCheckBox *box = m_boxes.at(i);
        const QString name = m_boxRights.at(i);
        if (box->isChecked() && !m_userRules.contains(name) && m_allRules.contains(name))
            grant << m_allRules.value(name);
        else if (!box->isChecked() && m_userRules.contains(name))
            withdraw << m_userRules.value(name);
    }
    addUserRules(grant);
    remUserRules(withdraw);
}

void VisAEUsersWdg::addUserRules(const QList<int> &rights)
{
    if (!store() || !m_permitted || m_selectedId <= 0)
        return;
    // Copied because the selection may change before the work runs.
    const int id = m_selectedId;
    runStoreWork([id, rights](auto &store) { return store.setUserPriveleges(id, rights); },
                 [this](bool answered, bool ok) {
                     if (answered)
                         told(ok, QStringLiteral("Права пользователя не добавлены."));
                 });
}

// A job apart from the grants: one may be refused while the other is taken, and each refusal is
// told by itself.
void VisAEUsersWdg::remUserRules(const QList<int> &rights)
{
    if (!store() || !m_permitted || m_selectedId <= 0)
        return;
    const int id = m_selectedId;
    runStoreWork([id, rights](auto &store) { return store.resetUserPriveleges(id, rights); },
                 [this](bool answered, bool ok) {
                     if (answered)
                         told(ok, QStringLiteral("Права пользователя не сняты."));
                 });
}

void VisAEUsersWdg::declRule()
{
    if (!store())
        return;
    // The ticks are read from the store again, not restored from memory, so they show what it
    // holds now.
    showUserRules(m_userList->currentIndex());
    setPendingButtons(false);
}

// The dialog runs the event loop, and as a child of the page it dies with it. Callers may touch
// the page or the dialog only after true.
bool VisAEUsersWdg::runDialog()
{
    m_dialog->prepare();
    QPointer<VisAEUsersWdg> self(this);
    const int result = WemModal::exec(m_dialog);
    return self && result == QDialog::Accepted;
}

void VisAEUsersWdg::addUser()
{
    if (!store() || !m_permitted)
        return;
    // addUserToDB() reads this flag to choose between a new user and a password change, so it is
    // set before the dialog opens.
    m_editMode = false;
    m_dialog->setName(QString());
    if (runDialog())
        addUserToDB();
}

void VisAEUsersWdg::updateUserInDB(const QModelIndex &index)
{
    if (!store() || !m_permitted || !index.isValid())
        return;
    // Sets m_selectedId before it returns, though the privileges come later; the check below and
    // the password change use that id.
    showUserRules(index);
    if (m_selectedId <= 0)
        return;
    m_editMode = true;
    m_dialog->setName(index.data(Qt::EditRole).toString());
    if (runDialog())
        addUserToDB();
}

void VisAEUsersWdg::addUserToDB()
{
    if (!store() || !m_permitted)
        return;
    // Shown again once the store took the change; a refusal is told instead.
    const auto refreshUnless = [this](const QString &refusal) -> StoreDone {
        return [this, refusal](bool answered, bool ok) {
            // An unanswered job was already reported, so told() is skipped for it.
            if (answered && told(ok, refusal))
                refreshAll();
        };
    };
    const QString password = m_dialog->password();
    if (m_editMode) {
        // An empty field on an edit keeps the password as it was; only a new user may
        // start with an empty one.
        if (m_selectedId <= 0 || password.isEmpty()) {
            refreshAll();
            return;
        }
        const int id = m_selectedId;
        runStoreWork([id, password](auto &store) { return store.setUserPsw(id, password); },
                     refreshUnless(QStringLiteral("Пароль пользователя не изменён.")));
        return;
    }
    // A name of spaces only becomes empty here and adds nobody; the lists are just read again.
    const QString name = m_dialog->name().trimmed();
    if (name.isEmpty()) {
        refreshAll();
        return;
    }
    const QString info = m_dialog->information();
    runStoreWork([name, password, info](auto &store) { return store.addUser(name, password, info); },
                 refreshUnless(QStringLiteral("Пользователь %1 не добавлен.").arg(name)));
}

void VisAEUsersWdg::remUser()
{
    remUserFrmDB();
}

void VisAEUsersWdg::remUserFrmDB()
{
    if (!store() || !m_permitted)
        return;
    const QModelIndex index = m_userList->currentIndex();
    const QString name = index.isValid() ? index.data(Qt::EditRole).toString() : QString();
    // The supervisor account cannot be removed here, however its name is capitalised.
    if (name.isEmpty() || name.compare(supervisor, Qt::CaseInsensitive) == 0)
        return;
    const int id = m_users.value(name, -1);
    if (id <= 0)
        return;
    WemUser *current = m_project ? m_project->user() : nullptr;
    // Either match is enough, id or name, to protect the account that is logged in.
    if (current && (current->id == id || current->name.compare(name, Qt::CaseInsensitive) == 0)) {
        VisMessageDialog::warning(QStringLiteral("Нельзя удалить пользователя, под которым выполнен вход."),
                                  QStringLiteral("Пользователи"), this);
        return;
    }
    // The user logged in may change (or the project go) while the question is open.
    const QString remover = current ? current->name : QString();
    QPointer<VisAEUsersWdg> self(this);
    const int answer = VisMessageDialog::query(QStringLiteral("Удалить пользователя %1?").arg(filetext::cut(name)),
                                               QStringLiteral("Пользователи"), this);
    // Only the answer 2 goes on to the removal.
    if (!self || answer != 2)
        return;
    // The store may have gone while the question was open. The id was taken before it, so the user
    // named in the question is the one removed.
    if (!store())
        return;
    runStoreWork([id](auto &store) { return store.remUser(id); },
                 [this, name, remover](bool answered, bool ok) {
                     if (!answered || !told(ok, QStringLiteral("Пользователь %1 не удалён.").arg(filetext::cut(name))))
                         return;
                     logInfo(QStringLiteral("Пользователь %1 удалён (%2)").arg(filetext::cut(name), filetext::cut(remover)), WEM_SENDER);
                     refreshAll();
                 });
}

// Passes ok through, so callers can refresh on true. Only a refusal opens a window, and the
// callers leave the page alone after false.
bool VisAEUsersWdg::told(bool ok, const QString &text)
{
    if (!ok) {
        logWarning(text, WEM_SENDER);
        VisMessageDialog::warning(text + QStringLiteral(" База пользователей не приняла изменение."),
                                  QStringLiteral("Пользователи"), this);
    }
    return ok;
}
