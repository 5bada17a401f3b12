/*
 * Builds and runs the frame in which an administrator edits the users, groups and card
 * confirmations of an extended user store. refresh connects the store, connectAnswered goes on to
 * fillAll, and the answer of that fill makes the frame working. An action then takes its input
 * from the page or a dialog, packs it by value into a job and gives it to request, whose answer
 * redraws the lists. empty raises m_session, so answers and guards of an older session change
 * nothing. Dialogs and message windows turn the event loop: code that goes on after them asks an
 * ActionGuard first.
 */
#include "users/userexadminwdg.h"

#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"
#include "users/userexcardlogdlg.h"
#include "users/userexgroupdlg.h"
#include "users/userexusergroupdlg.h"
#include "users/userexuserinfo.h"
#include "users/userexuserruledlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int adminButtonSize = 24;
constexpr int adminCardPanelWidth = 100;
constexpr int adminDefaultWidth = 860;
constexpr int adminDefaultHeight = 520;

// Also the title of the warnings of the add-user action and of the group page, so a new wording
// shows there too.
const QString userExChangeTitle = QStringLiteral("WEM - Изменение пользователя");

// These buttons all read "+" or "-", so the object name is what tells one from another.
QPushButton *adminSmallButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(adminButtonSize, adminButtonSize);
    return button;
}

// "+" and "-" followed by a stretch; the buttons act on release.
QHBoxLayout *adminPlusMinusRow(QWidget *parent, const QString &name, UserExAdminWdg *frame,
                               void (UserExAdminWdg::*add)(), void (UserExAdminWdg::*remove)())
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The name is the record's part alone: "User" makes the buttons "addUser" and "delUser".
    QPushButton *plus = adminSmallButton(QStringLiteral("+"), QStringLiteral("add") + name, parent);
    QPushButton *minus = adminSmallButton(QStringLiteral("-"), QStringLiteral("del") + name, parent);
    row->addWidget(plus);
    row->addWidget(minus);
    row->addStretch();
    QObject::connect(plus, &QPushButton::released, frame, add);
    QObject::connect(minus, &QPushButton::released, frame, remove);
    return row;
}

// A list with its "+"/"-" row below.
QVBoxLayout *adminListPanel(QListWidget *list, const QString &name, UserExAdminWdg *frame,
                            void (UserExAdminWdg::*add)(), void (UserExAdminWdg::*remove)())
{
    auto *panel = new QVBoxLayout;
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(list);
    // The buttons are made siblings of the list, as the layout that holds them both needs.
    panel->addLayout(adminPlusMinusRow(list->parentWidget(), name, frame, add, remove));
    return panel;
}

// A cell of the users' database: it shows the text within the display bound.
QTableWidgetItem *adminCell(const QString &text)
{
    // The item itself refuses editing, besides the table's own triggers: its text may be a
    // shortened one, and records are changed through dialogs.
    auto *item = new QTableWidgetItem(filetext::caption(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// accessValue is looked at before access: a rule with the value 2 reads as inactive even when its
// access is true. Below 2 the access flag alone decides between yes and no.
QString adminAllowedText(const WemRuleRecord &rule)
{
    if (rule.accessValue >= 2)
        return UserExUserRuleDlg::inactiveText();
    return rule.access ? QStringLiteral("да") : QStringLiteral("нет");
}

} // namespace

// Remembers the session the frame is in now. Make the guard before the step that may run the event
// loop: one made afterwards would take the new session for its own and notice nothing.
UserExAdminWdg::ActionGuard::ActionGuard(UserExAdminWdg *frame)
    : m_frame(frame)
    , m_session(frame->m_session)
{
}

// The frame is tested before anything is read from it. A frame emptied and filled again meanwhile
// fails too, since its number has moved on, say from 4 to 5. On false the caller returns without
// touching members of the frame.
bool UserExAdminWdg::ActionGuard::goOn() const
{
    return m_frame && m_frame->m_working && m_frame->m_session == m_session && m_frame->store();
}

// Builds the three tabs empty. Nothing is asked of a store here; that begins with refresh, once
// setServices has given one.
UserExAdminWdg::UserExAdminWdg(QWidget *parent)
    : QFrame(parent)
{
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    // The notice can show an error text that came with a store's answer, and plain format keeps a
    // character such as "<" in it from being read as markup.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
    // A store that does not answer is named with its path and server: a long line, which
    // unwrapped would widen the frame past the screen.
    m_notice->setWordWrap(true);
    m_notice->setMargin(5);
    m_notice->hide();

    m_tabs = new QTabWidget(this);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->addTab(buildUsersTab(), QStringLiteral("Пользователи"));
    m_tabs->addTab(buildGroupsTab(), QStringLiteral("Группы"));
    m_tabs->addTab(buildCardRulesTab(), QStringLiteral("Карт-подтверждения"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notice);
    layout->addWidget(m_tabs);
}

UserExAdminWdg::~UserExAdminWdg() = default;

QSize UserExAdminWdg::sizeHint() const
{
    // The default grows where the widgets need more: with a minimum hint of 900 by 400 the answer
    // is 900 by 520.
    return QSize(adminDefaultWidth, adminDefaultHeight).expandedTo(minimumSizeHint());
}

QTableWidget *UserExAdminWdg::newTable(const QStringList &headers, int stretchColumn)
{
    // The frame is only the first parent: the layout of the tab that the table goes into moves it
    // there.
    auto *table = new QTableWidget(0, headers.size(), this);
    table->setHorizontalHeaderLabels(headers);
    table->setShowGrid(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would overwrite it. One column takes the spare
    // width while the others fit their contents.
    table->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    return table;
}

// Puts the user list at the left and the current user's page at the right: the details with the
// cards beside them, then the memberships, then the user's own rules. The current item of the list
// drives the page through currentUserChanged, and a double click on a table row opens its record.
QWidget *UserExAdminWdg::buildUsersTab()
{
    auto *tab = new QWidget(this);

    m_usersList = new QListWidget(tab);
    m_usersList->setObjectName(QStringLiteral("users"));
    QVBoxLayout *listPanel = adminListPanel(m_usersList, QStringLiteral("User"), this, &UserExAdminWdg::addUser,
                                            &UserExAdminWdg::delUser);

    m_loginEdit = new QLineEdit(tab);
    m_loginEdit->setObjectName(QStringLiteral("login"));
    m_passwordEdit = new QLineEdit(tab);
    m_passwordEdit->setObjectName(QStringLiteral("password"));
    // The store never gives a password back, so the field comes up empty for a stored user, and a
    // text in it is a new password.
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_fullNameEdit = new QLineEdit(tab);
    m_fullNameEdit->setObjectName(QStringLiteral("fullName"));
    m_placesEdit = new QLineEdit(tab);
    m_placesEdit->setObjectName(QStringLiteral("places"));
    auto *save = new QPushButton(QStringLiteral("Сохранить"), tab);
    save->setObjectName(QStringLiteral("saveUser"));

    auto *cardPanel = new QFrame(tab);
    cardPanel->setFixedWidth(adminCardPanelWidth);
    m_cardsList = new QListWidget(cardPanel);
    m_cardsList->setObjectName(QStringLiteral("cards"));
    auto *cardLayout = new QVBoxLayout(cardPanel);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_cardsList);
    cardLayout->addLayout(adminPlusMinusRow(cardPanel, QStringLiteral("Card"), this, &UserExAdminWdg::addUserCard,
                                            &UserExAdminWdg::delUserCard));

    auto *details = new QGridLayout;
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(new QLabel(QStringLiteral("Имя/логин"), tab), 0, 0);
    details->addWidget(m_loginEdit, 0, 1);
    details->addWidget(new QLabel(QStringLiteral("Пароль"), tab), 1, 0);
    details->addWidget(m_passwordEdit, 1, 1);
    details->addWidget(new QLabel(QStringLiteral("ФИО"), tab), 2, 0);
    details->addWidget(m_fullNameEdit, 2, 1);
    details->addWidget(new QLabel(QStringLiteral("Рабочее место"), tab), 3, 0);
    details->addWidget(m_placesEdit, 3, 1);
    details->addWidget(save, 4, 1);
    // From row 0 and column 2 over five rows and one column, so the cards stand beside the four
    // fields and the save button in row 4.
    details->addWidget(cardPanel, 0, 2, 5, 1);

    m_userGroupsTable = newTable({QStringLiteral("Группа"), QStringLiteral("Рабочее место")}, 0);
    m_userGroupsTable->setObjectName(QStringLiteral("userGroups"));
    auto *memberships = new QVBoxLayout;
    memberships->setContentsMargins(0, 0, 0, 0);
    memberships->addWidget(new QLabel(QStringLiteral("Группы пользователя"), tab));
    memberships->addWidget(m_userGroupsTable);
    memberships->addLayout(adminPlusMinusRow(tab, QStringLiteral("UserGroup"), this, &UserExAdminWdg::addUserGroup,
                                             &UserExAdminWdg::delUserGroup));

    // fillRuleRow places its cells in this order, so the headers and that method have to change
    // together. Column 1, the expression, is the one that stretches.
    m_userRulesTable = newTable({QStringLiteral("№"), QStringLiteral("Выражение"), QStringLiteral("Рабочее место"),
                                 QStringLiteral("Разр")},
                                1);
    m_userRulesTable->setObjectName(QStringLiteral("userRules"));
    auto *rules = new QVBoxLayout;
    rules->setContentsMargins(0, 0, 0, 0);
    rules->addWidget(new QLabel(QStringLiteral("Правила пользователя"), tab));
    rules->addWidget(m_userRulesTable);
    rules->addLayout(adminPlusMinusRow(tab, QStringLiteral("UserRule"), this, &UserExAdminWdg::addUserRule,
                                       &UserExAdminWdg::delUserRule));

    auto *userPanel = new QVBoxLayout;
    userPanel->setContentsMargins(0, 0, 0, 0);
    userPanel->addLayout(details);
    userPanel->addLayout(memberships);
    userPanel->addLayout(rules);

    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(5, 5, 5, 5);
    // With the factors 1 and 4 the list gets about a fifth of the width, some 170 of 850 pixels.
    layout->addLayout(listPanel, 1);
    layout->addLayout(userPanel, 4);

    // Bound to the change of the current item and not to a click, so that moves with the keys and
    // the selections made by selectUserByName reach the page as well.
    connect(m_usersList, &QListWidget::currentItemChanged, this, &UserExAdminWdg::currentUserChanged);
    connect(save, &QPushButton::released, this, &UserExAdminWdg::updateUser);
    connect(m_userGroupsTable, &QTableWidget::cellDoubleClicked, this, &UserExAdminWdg::editUserGroup);
    connect(m_userRulesTable, &QTableWidget::cellDoubleClicked, this, &UserExAdminWdg::editUserRule);
    return tab;
}

// The counterpart of buildUsersTab for groups. The rules table has no column for places, since a
// group's rules carry none, and its rows are filled with withPlaces false to match.
QWidget *UserExAdminWdg::buildGroupsTab()
{
    auto *tab = new QWidget(this);

    m_groupsList = new QListWidget(tab);
    m_groupsList->setObjectName(QStringLiteral("groups"));
    QVBoxLayout *listPanel = adminListPanel(m_groupsList, QStringLiteral("Group"), this, &UserExAdminWdg::addGroup,
                                            &UserExAdminWdg::delGroup);

    m_groupNameEdit = new QLineEdit(tab);
    m_groupNameEdit->setObjectName(QStringLiteral("groupName"));
    m_parentChoice = new QComboBox(tab);
    m_parentChoice->setObjectName(QStringLiteral("parentGroup"));
    auto *save = new QPushButton(QStringLiteral("Сохранить"), tab);
    save->setObjectName(QStringLiteral("saveGroup"));
    auto *details = new QGridLayout;
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(new QLabel(QStringLiteral("Название группы"), tab), 0, 0);
    details->addWidget(m_groupNameEdit, 0, 1);
    details->addWidget(new QLabel(QStringLiteral("Родительская группа"), tab), 1, 0);
    details->addWidget(m_parentChoice, 1, 1);
    details->addWidget(save, 4, 1);

    m_groupRulesTable = newTable({QStringLiteral("№"), QStringLiteral("Выражение"), QStringLiteral("Разр")}, 1);
    m_groupRulesTable->setObjectName(QStringLiteral("groupRules"));

    auto *groupPanel = new QVBoxLayout;
    groupPanel->setContentsMargins(0, 0, 0, 0);
    groupPanel->addLayout(details);
    groupPanel->addWidget(new QLabel(QStringLiteral("Правила группы"), tab));
    groupPanel->addWidget(m_groupRulesTable);
    groupPanel->addLayout(adminPlusMinusRow(tab, QStringLiteral("GroupRule"), this, &UserExAdminWdg::addGroupRule,
                                            &UserExAdminWdg::delGroupRule));

    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(listPanel, 1);
    layout->addLayout(groupPanel, 4);

    connect(m_groupsList, &QListWidget::currentItemChanged, this, &UserExAdminWdg::currentGroupChanged);
    connect(save, &QPushButton::released, this, &UserExAdminWdg::updateGroup);
    connect(m_groupRulesTable, &QTableWidget::cellDoubleClicked, this, &UserExAdminWdg::editGroupRule);
    return tab;
}

// Card confirmations belong to no user or group, so there is no list at the side: the table is the
// whole tab, and its records are edited in a dialog.
QWidget *UserExAdminWdg::buildCardRulesTab()
{
    auto *tab = new QWidget(this);
    m_cardRulesTable = newTable({QStringLiteral("Выражение"), QStringLiteral("Рабочее место")}, 0);
    m_cardRulesTable->setObjectName(QStringLiteral("cardRules"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_cardRulesTable);
    layout->addLayout(adminPlusMinusRow(tab, QStringLiteral("CardRule"), this, &UserExAdminWdg::addCardRule,
                                        &UserExAdminWdg::delCardRule));
    connect(m_cardRulesTable, &QTableWidget::cellDoubleClicked, this, &UserExAdminWdg::editCardRule);
    return tab;
}

// Puts another store and reader under the frame. The former store's signal is cut first, or its
// end would empty a frame that works with the new one. m_connecting is cleared because, left set,
// it would keep refresh from asking the new store.
void UserExAdminWdg::setServices(IWemUserEx *store, IWemCardReader *reader)
{
    disconnect(m_storeGone);
    m_services = UserExServices(store, reader);
    m_connecting = false;
    // Only a store that is a QObject can announce its end. For any other, and for a null store,
    // m_storeGone stays disconnected.
    if (auto *object = dynamic_cast<QObject *>(store))
        m_storeGone = connect(object, &QObject::destroyed, this, &UserExAdminWdg::storeGone);
}

// Runs from the store's destroyed signal, when only its QObject part is left: nothing called from
// here may use the store any more.
void UserExAdminWdg::storeGone()
{
    // Its connect will never answer, and a filled frame has nothing to write to.
    m_connecting = false;
    // empty has no text to leave behind, so this flag is what makes the notice speak of the failed
    // connection.
    m_connectFailed = true;
    empty();
    updateNotice();
}

// A refusal that comes while lists are shown or being read takes them away at once. An empty
// reason only lifts the block; the next refresh then connects and fills.
void UserExAdminWdg::setRefusal(const QString &why)
{
    m_refusal = why;
    // A connect still under way is not among the conditions: connectAnswered finds the refusal
    // itself and fills nothing.
    if (!m_refusal.isEmpty() && (m_working || m_filling))
        empty();
    updateNotice();
}

// -- working state

void UserExAdminWdg::refresh(bool isWorking)
{
    // Stopping also forgets the last failure, so the first failed connect after a new start is
    // logged again.
    if (!isWorking) {
        m_connectFailed = false;
        empty();
        updateNotice();
        return;
    }
    // Calls may come over and over: while the frame is filled, or on its way there, they do
    // nothing, and only one connect is out at a time.
    if (m_working || m_connecting || m_filling)
        return;
    IWemUserEx *userStore = store();
    if (!userStore || !m_refusal.isEmpty()) {
        updateNotice();
        return;
    }
    // Set before the connect is asked for, because a store may answer inside that call.
    // connectAnswered then clears the flag at once, and setting it afterwards would leave it on
    // and block each later refresh.
    m_connecting = true;
    m_noAnswer.clear();
    updateNotice();
    const QPointer<UserExAdminWdg> self(this);
    // Goes with the answer, so that connectAnswered can tell whether the frame was emptied while
    // the connect was out.
    const quint64 session = m_session;
    userStore->connectUserDbLater(this, [self, session](bool connected) {
        if (self)
            self->connectAnswered(connected, session);
    });
}

// Ends the connect that refresh began, whatever its outcome. If it was asked for in session 3 and
// a stop has made it 4 since, nothing is filled even though connected is true.
void UserExAdminWdg::connectAnswered(bool connected, quint64 session)
{
    m_connecting = false;
    // Emptied or refused meanwhile: the next refresh asks again.
    if (session != m_session || !m_refusal.isEmpty() || !store()) {
        updateNotice();
        return;
    }
    if (!connected) {
        // The flag still set by an earlier failure keeps the log to one line while refresh goes on
        // trying.
        if (!m_connectFailed)
            logWarning(connectFailedText(), WEM_SENDER);
        m_connectFailed = true;
        updateNotice();
        return;
    }
    m_connectFailed = false;
    fillAll();
}

// Reads the lists of all three tabs in one job, so they come back in one answer. The job may run
// on a worker: it writes into the shared Lists alone, which both lambdas keep alive, and the
// answer moves them into the widgets.
void UserExAdminWdg::fillAll()
{
    struct Lists
    {
        QMap<QString, int> users;
        WemRulesGroupList groups;
        WemRuleRecordList cardRules;
    };
    auto lists = std::make_shared<Lists>();
    m_filling = true;
    updateNotice();
    request(
        [lists](IWemUserEx &userStore) {
            lists->users = userStore.getUsers(QString(), true);
            lists->groups = userStore.getGroups();
            lists->cardRules = userStore.getCardRules();
            // Says nothing of the single reads: one that failed has left its list empty and was
            // reported by the store itself.
            return true;
        },
        [this, lists](bool) {
            m_filling = false;
            // Set before there is an item to select, as selectUser and fillGroupRules read nothing
            // while the frame is not working.
            m_working = true;
            updateNotice();
            showUsers(lists->users);
            showGroups(lists->groups);
            showCardRules(lists->cardRules);
        },
        [this] {
            // Connected, yet its database says nothing: the next refresh connects anew.
            m_filling = false;
            m_connectFailed = true;
            updateNotice();
        },
        Work::Fill);
}

// Returns the frame to its unfilled state and ends the session. refresh, setRefusal and storeGone
// all come through here, so what a session leaves behind needs to be cleared in this one place.
void UserExAdminWdg::empty()
{
    clearUsers();
    clearGroups();
    clearCardRules();
    m_working = false;
    m_filling = false;
    // Raised even if nothing was filled yet, so that a connect still out is caught as well as a
    // request.
    ++m_session;
    // The answers of work still under way belong to the session that ended.
    m_requests = 0;
    m_noAnswer.clear();
    // Switches the tabs on again now. The dropped answers would not do it, as request leaves
    // before requestEnded when the session differs.
    updateBusy();
    // An action's dialog still open gives no answer any more.
    if (m_openDialog) {
        // The rejection lets runDialog return inside the action that opened the dialog; that
        // action's guard then fails on the raised session number.
        m_openDialog->setEnabled(false);
        m_openDialog->reject();
    }
}

// Picks one text by rank: a refusal, connecting or filling, work under way, the store's last
// silence, a failed connect. When a connect is tried again after a failure, both flags are set and
// the connecting text wins. With nothing to say the line is hidden.
void UserExAdminWdg::updateNotice()
{
    const QString text = !m_refusal.isEmpty()          ? m_refusal
        : (m_connecting || m_filling)                   ? connectingText()
        : (m_working && isBusy())                       ? busyText()
        : !m_noAnswer.isEmpty()                         ? m_noAnswer
        : m_connectFailed                               ? connectFailedText()
                                                        : QString();
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

// -- work of the store

void UserExAdminWdg::request(IWemUserEx::Job job, Apply apply, std::function<void()> noAnswer, Work work)
{
    // Sends a job to the store and brings its answer back to the frame: apply when the store
    // answered, whatever the job returned, and noAnswer when it did not. Without a store neither
    // is called, nor after the frame or its session has gone.
    IWemUserEx *userStore = store();
    if (!userStore)
        return;
    // Only the first request switches the tabs off: a count going from 0 to 1 does it, from 1 to 2
    // changes nothing, and requestEnded switches them on when it is back at 0.
    if (m_requests++ == 0)
        updateBusy();
    const QPointer<UserExAdminWdg> self(this);
    const quint64 session = m_session;
    userStore->submit(
        this, std::move(job),
        [self, session, apply = std::move(apply), noAnswer = std::move(noAnswer), work](bool answered, bool ok,
                                                                                       const QString &error) {
            // What the answer opens (a warning, the record's dialog again) must not open
            // inside the controller's tick, which may let the answer through.
            ProcessController::outsideTick(self, [self, session, apply, noAnswer, work, answered, ok, error] {
                // Tested here and not before outsideTick, because the frame may be emptied or
                // destroyed while this call waits for the tick to end.
                if (!self || self->m_session != session)
                    return;
                // Counted off before the callbacks, so that after the last request the tabs are
                // enabled again by the time these fill them or open a dialog.
                self->requestEnded();
                if (!answered) {
                    self->tellNoAnswer(error, work);
                    // The window ran the event loop.
                    if (self && self->m_session == session && noAnswer)
                        noAnswer();
                    return;
                }
                // An answer shows that the database speaks again, so the old text goes, even when
                // the job itself returned false.
                if (!self->m_noAnswer.isEmpty()) {
                    self->m_noAnswer.clear();
                    self->updateNotice();
                }
                if (apply)
                    apply(ok);
            });
        });
}

// The count is not taken below zero; empty may have put it back to 0 before.
void UserExAdminWdg::requestEnded()
{
    if (m_requests > 0 && --m_requests == 0)
        updateBusy();
}

// Switches the tabs, the cursor and the notice between busy and idle. Disabling the tabs takes the
// focus from the widget inside them, so that widget is remembered first and gets the focus back
// when they are enabled.
void UserExAdminWdg::updateBusy()
{
    const bool busy = isBusy();
    if (busy) {
        QWidget *focus = QApplication::focusWidget();
        // A focus elsewhere, in another window for example, is not recorded and so not pulled back
        // later.
        if (focus && m_tabs->isAncestorOf(focus))
            m_focusBeforeBusy = focus;
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    m_tabs->setEnabled(!busy);
    // A list walked through with the keys goes on with them.
    if (!busy && m_focusBeforeBusy) {
        m_focusBeforeBusy->setFocus();
        m_focusBeforeBusy = nullptr;
    }
    updateNotice();
}

void UserExAdminWdg::tellNoAnswer(const QString &error, Work work)
{
    // A read that finds the store as silent as the last work did adds nothing to what the
    // notice already says; a write not confirmed is always told.
    const bool toldAlready = !m_noAnswer.isEmpty();
    // Read above before it is replaced here: once the new text is in, the first silence could not
    // be told from a repeated one.
    m_noAnswer = error;
    updateNotice();
    // A fill leaves it at the notice. Of two reads in a row without an answer the first opens a
    // window and the second does not, while a write after them opens one again. Nothing more opens
    // while such a window is still up.
    if (work == Work::Fill || m_tellingNoAnswer || (work == Work::Read && toldAlready))
        return;
    // Work that failed together is told once.
    m_tellingNoAnswer = true;
    const QPointer<UserExAdminWdg> self(this);
    const QString text = work == Work::Write ? error + QLatin1Char('\n') + notConfirmedText() : error;
    VisMessageDialog::warning(text, QStringLiteral("WEM - Администрирование пользователей"),
                              QApplication::activeWindow());
    // The window runs the event loop, and a frame destroyed in that time has no flag left to
    // reset.
    if (self)
        m_tellingNoAnswer = false;
}

// -- actions

int UserExAdminWdg::runDialog(QDialog *dialog)
{
    // While the dialog is open m_openDialog lets empty reject it. The frame may be destroyed in
    // the meantime, so its member is reset only through self and the result travels in a local.
    // The caller owns the dialog and may read its fields afterwards.
    const QPointer<UserExAdminWdg> self(this);
    m_openDialog = dialog;
    const int result = WemModal::exec(dialog);
    if (self)
        m_openDialog = nullptr;
    return result;
}

void UserExAdminWdg::editRecord(const std::shared_ptr<QDialog> &dialog, const JobOf &jobOf,
                                const std::function<void()> &reload)
{
    // The common path of adding and editing a record: run the dialog, let jobOf turn its fields
    // into a job, write, reload. When no answer comes the same dialog opens again with what was
    // typed in it, which is why it is shared: the callback holds it after this call has returned.
    const ActionGuard guard(this);
    const int result = runDialog(dialog.get());
    if (!guard.goOn())
        return;
    // An empty job stands for a cancelled dialog and also for input that jobOf turned down, such
    // as a membership without a group. Both end in a reload with no write.
    IWemUserEx::Job job = result == QDialog::Accepted ? jobOf() : IWemUserEx::Job();
    // Making the job may have told a refusal.
    if (!guard.goOn())
        return;
    if (!job) {
        reload();
        return;
    }
    request(
        std::move(job),
        [this, reload](bool ok) {
            // The answer comes long after the guard above has gone out of use, so it makes its own
            // to watch over the window that written may open. The reload follows a refused write
            // too.
            const ActionGuard guard(this);
            written(ok);
            if (guard.goOn())
                reload();
        },
        [this, dialog, jobOf, reload] { editRecord(dialog, jobOf, reload); }, Work::Write);
}

// Asks, deletes and reloads. A no changes nothing and reads nothing. There is no callback for a
// missing answer: request tells the operator, who can start the deletion again.
void UserExAdminWdg::deleteRecord(const QString &question, const QString &title, const IWemUserEx::Job &remove,
                                  const std::function<void()> &reload)
{
    const ActionGuard guard(this);
    // The order counts: the guard has to be asked after the question's window has closed, since it
    // is this window that runs the event loop.
    if (!askYes(question, title) || !guard.goOn())
        return;
    request(
        remove,
        [this, reload](bool ok) {
            const ActionGuard guard(this);
            written(ok);
            if (guard.goOn())
                reload();
        },
        {}, Work::Write);
}

// Tells of a refused write and hands ok back, so that a caller can test it in the same expression.
// After a false the window has run the event loop, and a guard is due before the frame is touched.
bool UserExAdminWdg::written(bool ok)
{
    if (!ok)
        UserExServices::tellWriteRefused(QApplication::activeWindow());
    return ok;
}

void UserExAdminWdg::warn(const QString &text, const QString &title)
{
    VisMessageDialog::warning(text, title, QApplication::activeWindow());
}

// ResultYes alone counts as consent; every other result of the query is a no.
bool UserExAdminWdg::askYes(const QString &text, const QString &title)
{
    return VisMessageDialog::query(text, title, QApplication::activeWindow()) == VisMessageDialog::ResultYes;
}

namespace {

// A user's login as the frame writes it, and what the store made of it. The users list
// holds one id per name, so a name borne by another user could be neither seen nor
// deleted: such a write is not made.
struct UserExLoginWrite
{
    // Set when the name belongs to another user and no write was tried. The job returns false for
    // that and for a refused write alike, so the answer chooses its message by this flag.
    bool taken = false;
    bool written = false;
    // The users as read after the write, which spares the answer a second request. When the name
    // is taken, adding leaves the list read before the write here, and updateUser leaves it empty.
    QMap<QString, int> users;
};

QString userExTakenText(const QString &login)
{
    return QStringLiteral("Пользователь '%1' уже есть. Укажите другое имя/логин.").arg(login);
}

QString userExBlankLoginText()
{
    return QStringLiteral("Имя/логин пользователя не может быть пустым.");
}

} // namespace

// -- users

void UserExAdminWdg::fillUsers(const std::function<void()> &then)
{
    // The list is not filled yet when this returns. A step that needs the new items belongs in
    // then, which may be empty.
    auto users = std::make_shared<QMap<QString, int>>();
    request(
        [users](IWemUserEx &userStore) {
            *users = userStore.getUsers(QString(), true);
            return true;
        },
        [this, users, then](bool) {
            showUsers(*users);
            if (then)
                then();
        });
}

void UserExAdminWdg::showUsers(const QMap<QString, int> &users)
{
    // Replaced before the items are made: an item holds a login and no id, and the login is looked
    // up in this map, so the two have to match. The map's key order also makes the list come out
    // sorted by login.
    m_users = users;
    m_usersList->clear();
    // Each name shows within the display bound and holds the whole login it stands for.
    for (auto it = m_users.constBegin(); it != m_users.constEnd(); ++it) {
        auto *item = new QListWidgetItem(filetext::caption(it.key()), m_usersList);
        item->setData(Qt::UserRole, it.key());
    }
}

void UserExAdminWdg::currentUserChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(previous)
    if (!current) {
        // Drops the answer of a page still being read, which would otherwise fill the fields that
        // are cleared here.
        ++m_userRead;
        clearUserInfo();
        return;
    }
    selectUser(m_users.value(current->data(Qt::UserRole).toString(), -1));
}

// Shows the login at once and the rest of the page when its job has answered. Until then m_userId
// is -1, and the card, membership and rule actions, which all test it, do nothing.
void UserExAdminWdg::selectUser(int id)
{
    // Nothing of another user stands for this one, nor can be saved over it, until its
    // page is read.
    clearUserInfo();
    // Searched by id, because the card actions call this with nothing else. An id that the map
    // does not hold gives an empty login.
    m_loginEdit->setText(m_users.key(id));
    if (!m_working)
        return;
    struct UserPage
    {
        QString name;
        QString descr;
        QString password;
        QString places;
        WemUserCardList cards;
        WemUserGroupList groups;
        WemRuleRecordList rules;
    };
    auto page = std::make_shared<UserPage>();
    // Only the newest read may fill the page. If one user is selected under number 7 and another
    // under 8, the answer to 7 finds m_userRead at 8 and is dropped.
    const quint64 serial = ++m_userRead;
    request(
        [id, page](IWemUserEx &userStore) {
            // All parts of the page are read in one job, so they appear together and belong to the
            // same user. For an unknown id the texts stay empty.
            userStore.getUserInfo(id, page->name, page->descr, page->password, page->places);
            page->cards = userStore.getUserCardList(id);
            page->groups = userStore.getUserGroups(id);
            page->rules = userStore.getUserRules(id);
            return true;
        },
        [this, id, page, serial](bool) {
            if (serial != m_userRead)
                return;
            // From here on the page is this user's and the actions on it are open. The copies kept
            // beside the fields are what updateUser compares with, so both are set from the same
            // values.
            m_userId = id;
            m_userName = page->name;
            m_userFullName = page->descr;
            m_userPassword = page->password;
            m_userPlaces = page->places;
            m_userCards = page->cards;
            m_loginEdit->setText(m_userName);
            m_fullNameEdit->setText(m_userFullName);
            m_passwordEdit->setText(m_userPassword);
            m_placesEdit->setText(m_userPlaces);
            m_cardsList->clear();
            // A card code comes from the users' database and the reader: the administrator
            // sees it within the display bound, the deletion takes it whole.
            for (const QString &card : qAsConst(m_userCards))
                m_cardsList->addItem(new CaptionListItem(card));
            showUserGroups(page->groups);
            showUserRules(page->rules);
        },
        [this, serial] {
            // No user is shown: a click on it reads its page again.
            if (serial == m_userRead)
                m_usersList->setCurrentItem(nullptr);
        });
}

// Goes by the whole login kept in the item, since the visible text may be shortened. A name that
// is not listed, such as that of a user whose adding was refused, leaves the selection as it is.
void UserExAdminWdg::selectUserByName(const QString &name)
{
    for (int row = 0; row < m_usersList->count(); ++row) {
        QListWidgetItem *item = m_usersList->item(row);
        if (item->data(Qt::UserRole).toString() == name) {
            m_usersList->setCurrentItem(item);
            return;
        }
    }
}

// Clears the kept values together with the fields: if only one side were cleared, updateUser would
// see a change that nobody made.
void UserExAdminWdg::clearUserInfo()
{
    m_userId = -1;
    m_userName.clear();
    m_userFullName.clear();
    m_userPassword.clear();
    m_userPlaces.clear();
    m_userCards.clear();
    m_userGroups.clear();
    m_userRules.clear();
    m_loginEdit->clear();
    m_passwordEdit->clear();
    m_fullNameEdit->clear();
    m_placesEdit->clear();
    m_cardsList->clear();
    m_userGroupsTable->setRowCount(0);
    m_userRulesTable->setRowCount(0);
}

void UserExAdminWdg::clearUsers()
{
    clearUserInfo();
    m_usersList->clear();
    m_users.clear();
}

// Reads the memberships alone, so a text typed into the user's fields but not saved yet survives a
// change of groups.
void UserExAdminWdg::fillUserGroups(int userId, const std::function<void()> &then)
{
    auto memberships = std::make_shared<WemUserGroupList>();
    request(
        [userId, memberships](IWemUserEx &userStore) {
            *memberships = userStore.getUserGroups(userId);
            return true;
        },
        [this, memberships, then](bool) {
            showUserGroups(*memberships);
            if (then)
                then();
        });
}

void UserExAdminWdg::showUserGroups(const WemUserGroupList &memberships)
{
    m_userGroups = memberships;
    // Down to zero rows first, which deletes the old cells and forgets the current row, and then
    // up to the new count.
    m_userGroupsTable->setRowCount(0);
    m_userGroupsTable->setRowCount(m_userGroups.size());
    for (int row = 0; row < m_userGroups.size(); ++row) {
        QTableWidgetItem *group = adminCell(m_userGroups.at(row).groupName);
        // The index into m_userGroups. currentRecord reads it back from column 0, so it has to sit
        // in that column.
        group->setData(Qt::UserRole, row);
        m_userGroupsTable->setItem(row, 0, group);
        m_userGroupsTable->setItem(row, 1, adminCell(m_userGroups.at(row).places));
    }
}

// Fills a row of the user's table or of the group's. column moves on only when a cell is placed,
// so the access text lands in column 3 with places and in column 2 without them.
void UserExAdminWdg::fillRuleRow(QTableWidget *table, int row, const WemRuleRecord &rule, bool withPlaces)
{
    QTableWidgetItem *order = adminCell(QString::number(rule.ord));
    // The index of the rule in the list behind the table, for currentRecord.
    order->setData(Qt::UserRole, row);
    int column = 0;
    table->setItem(row, column++, order);
    table->setItem(row, column++, adminCell(rule.expr));
    if (withPlaces)
        table->setItem(row, column++, adminCell(rule.places));
    table->setItem(row, column, adminCell(adminAllowedText(rule)));
}

void UserExAdminWdg::fillUserRules(int userId)
{
    auto rules = std::make_shared<WemRuleRecordList>();
    request(
        [userId, rules](IWemUserEx &userStore) {
            *rules = userStore.getUserRules(userId);
            return true;
        },
        [this, rules](bool) { showUserRules(*rules); });
}

void UserExAdminWdg::showUserRules(const WemRuleRecordList &rules)
{
    m_userRules = rules;
    m_userRulesTable->setRowCount(0);
    m_userRulesTable->setRowCount(m_userRules.size());
    for (int row = 0; row < m_userRules.size(); ++row)
        fillRuleRow(m_userRulesTable, row, m_userRules.at(row), true);
}

// The dialog is made apart from addUserWith, so that a write left without an answer can call that
// method again with the same dialog and its typed fields.
void UserExAdminWdg::addUser()
{
    if (!canAct())
        return;
    addUserWith(std::make_shared<UserExUserInfo>());
}

// Does not use editRecord, because its job has more to report than yes or no: the name may be
// taken, and the user list read after the write is shown straight from the outcome.
void UserExAdminWdg::addUserWith(const std::shared_ptr<UserExUserInfo> &dialog)
{
    const ActionGuard guard(this);
    const int result = runDialog(dialog.get());
    if (!guard.goOn())
        return;
    const QString name = dialog->login();
    // A cancelled dialog and a blank login both end in a fresh user list, the second after a
    // warning. A login of spaces counts as blank, but trimmed serves the test alone: the login is
    // stored as typed.
    if (result != QDialog::Accepted || name.trimmed().isEmpty()) {
        if (result == QDialog::Accepted)
            warn(userExBlankLoginText(), userExChangeTitle);
        if (guard.goOn())
            fillUsers();
        return;
    }
    const QString fullName = dialog->fullName();
    const QString password = dialog->password();
    const QString places = dialog->places();
    auto outcome = std::make_shared<UserExLoginWrite>();
    request(
        [name, fullName, password, places, outcome](IWemUserEx &userStore) {
            // Asked of the store and not of m_users, which may be out of date by now. With true
            // for all, users of other work places count too. The match is exact, so "Anna" and
            // "anna" are two names.
            outcome->users = userStore.getUsers(QString(), true);
            if (outcome->users.contains(name)) {
                outcome->taken = true;
                return false;
            }
            // 0 means success and is not the new user's id, which is why the answer looks the user
            // up by name.
            outcome->written = userStore.addUserInfo(name, fullName, password, places) == 0;
            outcome->users = userStore.getUsers(QString(), true);
            return outcome->written;
        },
        [this, name, outcome](bool) {
            const ActionGuard guard(this);
            if (outcome->taken)
                warn(userExTakenText(name), userExChangeTitle);
            else
                written(outcome->written);
            if (!guard.goOn())
                return;
            showUsers(outcome->users);
            // Done after a failure as well: if the name was taken, this shows the user who bears
            // it.
            selectUserByName(name);
        },
        [this, dialog] { addUserWith(dialog); }, Work::Write);
}

// Saves the page over the user it was read for. That user is found by m_userName, the login as
// stored, since the field may already hold a new one.
void UserExAdminWdg::updateUser()
{
    if (!canAct())
        return;
    const QString login = m_loginEdit->text();
    const QString fullName = m_fullNameEdit->text();
    const QString password = m_passwordEdit->text();
    const QString places = m_placesEdit->text();
    // An untouched password field is as empty as the kept value and compares equal, so a text
    // typed there is enough to count as a change.
    if (login == m_userName && fullName == m_userFullName && password == m_userPassword && places == m_userPlaces) {
        warn(QStringLiteral("Информация о пользователе не изменилась. Сохранение не требуется."), userExChangeTitle);
        return;
    }
    const QString storedName = m_userName;
    // While no page has been read m_userName is empty. Listed users have names that are not blank,
    // so the look-up gives -1 and nothing is written.
    const int id = m_users.value(storedName, -1);
    if (id < 0)
        return;
    if (login != storedName && login.trimmed().isEmpty()) {
        warn(userExBlankLoginText(), userExChangeTitle);
        return;
    }
    auto outcome = std::make_shared<UserExLoginWrite>();
    // What the page holds stays there until the store has answered: should it not, the
    // operator saves it again.
    request(
        [id, login, storedName, fullName, password, places, outcome](IWemUserEx &userStore) {
            if (login != storedName) {
                const QMap<QString, int> users = userStore.getUsers(QString(), true);
                // The login may turn up under the user's own id, for instance when an earlier save
                // did reach the database though its answer never came. That is no clash, and the
                // save goes on.
                if (users.contains(login) && users.value(login) != id) {
                    outcome->taken = true;
                    return false;
                }
            }
            // An empty password keeps the stored one: the store never gives it back.
            outcome->written = userStore.updateUserInfo(id, login, fullName, password, places);
            outcome->users = userStore.getUsers(QString(), true);
            return outcome->written;
        },
        [this, login, storedName, outcome](bool) {
            // Leaves before showUsers, which would clear the page: the typed fields stay, and only
            // the login has to be changed for another try.
            if (outcome->taken) {
                warn(userExTakenText(login), userExChangeTitle);
                return;
            }
            const ActionGuard guard(this);
            const bool ok = written(outcome->written);
            if (!guard.goOn())
                return;
            showUsers(outcome->users);
            // After a refused write the user is still listed under the login stored before.
            selectUserByName(ok ? login : storedName);
        },
        {}, Work::Write);
}

// Takes the user from the list's current item and not from the page, so it does not depend on
// m_userId. The store only marks the user as deleted; the fresh list then comes without it.
void UserExAdminWdg::delUser()
{
    if (!canAct())
        return;
    const QListWidgetItem *item = m_usersList->currentItem();
    if (!item)
        return;
    const int id = m_users.value(item->data(Qt::UserRole).toString(), -1);
    if (id < 0)
        return;
    deleteRecord(QStringLiteral("Удалить ползоватлея '%1'").arg(m_users.key(id)),
                 QStringLiteral("WEM - Удаление ползователя"),
                 [id](IWemUserEx &userStore) { return userStore.deleteUserInfo(id); }, [this] { fillUsers(); });
}

// Has a card code chosen in a dialog and gives it to the user in one job: look up the owner, add
// the card, mark its log records. The job stops at the first step that fails, and the answer reads
// from Binding which one that was.
void UserExAdminWdg::addUserCard()
{
    if (!canAct() || m_userId < 0)
        return;
    const int userId = m_userId;
    const ActionGuard guard(this);
    auto *dialog = new UserExCardLogDlg;
    dialog->setServices(store(), m_services.reader());
    const int result = runDialog(dialog);
    // Copied out before the dialog is given up. Both lines use locals alone and stand before the
    // guard, so the dialog is released even when the frame has gone.
    const QString code = dialog->cardCode();
    dialog->deleteLater();
    if (!guard.goOn())
        return;
    // An empty code must not reach the job: its owner look-up answers -1 without searching, which
    // there means that the card is free.
    if (result != QDialog::Accepted || code.isEmpty()) {
        selectUser(userId);
        return;
    }
    struct Binding
    {
        int ownerId = -1;
        QString owner;
        bool added = false;
        bool bound = false;
    };
    auto binding = std::make_shared<Binding>();
    request(
        [userId, code, binding](IWemUserEx &userStore) {
            binding->ownerId = userStore.getUserIdByCardCode(code, binding->owner);
            // Two owners would make the card log in an arbitrary one of them.
            if (binding->ownerId >= 0)
                return false;
            binding->added = userStore.addUserCard(userId, code);
            if (binding->added)
                binding->bound = userStore.bindCardLogCode(code);
            // bound can be true only after added is, so it stands for the whole job.
            return binding->bound;
        },
        [this, userId, binding](bool) {
            const ActionGuard guard(this);
            // An id of 0 or more is an owner found, and in that case nothing was written. The
            // message only differs by whether the owner is this same user.
            if (binding->ownerId >= 0) {
                warn(binding->ownerId == userId
                         ? QStringLiteral("Карта уже принадлежит этому пользователю.")
                         : QStringLiteral("Карта уже принадлежит пользователю '%1'.")
                               .arg(filetext::cut(binding->owner)),
                     QStringLiteral("WEM - Карта пользователя"));
            } else if (written(binding->added) && guard.goOn()) {
                // A card that was not added has been told of by the condition above; only an added
                // card comes this far, so at most one refusal is shown.
                written(binding->bound);
            }
            if (guard.goOn())
                selectUser(userId);
        },
        {}, Work::Write);
}

void UserExAdminWdg::delUserCard()
{
    if (!canAct() || m_userId < 0)
        return;
    const QListWidgetItem *item = m_cardsList->currentItem();
    if (!item)
        return;
    const int userId = m_userId;
    // The text on display may be shortened, while the store looks for the card by its code, so the
    // whole value is taken from the item.
    const QString code = item->data(Qt::EditRole).toString();
    deleteRecord(QStringLiteral("Удалить карту ползоватлея '%1'?").arg(filetext::cut(code)),
                 QStringLiteral("WEM - Удаление карты ползователя"),
                 [userId, code](IWemUserEx &userStore) { return userStore.delUserCard(userId, code); },
                 [this, userId] { selectUser(userId); });
}

// -- memberships

void UserExAdminWdg::addUserGroup()
{
    // The membership's id keeps its default; editMembership takes an id below 0 for a new record.
    if (!canAct() || m_userId < 0)
        return;
    WemUserGroup membership;
    membership.userId = m_userId;
    editMembership(membership);
}

void UserExAdminWdg::editUserGroup()
{
    if (!canAct() || m_userId < 0)
        return;
    // The slot leaves out the row that the signal offers: the double click has already made that
    // row the current one.
    const int index = currentRecord(m_userGroupsTable, m_userGroups.size());
    if (index < 0)
        return;
    editMembership(m_userGroups.at(index));
}

// Reads the groups first and opens the dialog from the answer, so the choice offers what the store
// holds now. For a new membership no field is preset, and after the reload its row is made
// current.
void UserExAdminWdg::editMembership(const WemUserGroup &membership)
{
    // The page's user: a membership shown is the user's own.
    const int userId = m_userId;
    auto groups = std::make_shared<WemRulesGroupList>();
    request(
        [groups](IWemUserEx &userStore) {
            *groups = userStore.getGroups();
            return true;
        },
        [this, userId, membership, groups](bool) {
            // Shared, because the reload still reads the chosen group's name from it after the
            // dialog has closed.
            auto dialog = std::make_shared<UserExUserGroupDlg>();
            dialog->setGroups(*groups);
            const bool isNew = membership.id < 0;
            if (!isNew) {
                dialog->setGroupName(membership.groupName);
                dialog->setPlaces(membership.places);
            }
            editRecord(
                dialog, [this, dialog, membership] { return membershipJob(*dialog, membership.id, membership.userId); },
                [this, userId, dialog, isNew] {
                    // The selection waits in then: the new row exists only once this second read
                    // has answered.
                    fillUserGroups(userId, [this, dialog, isNew] {
                        if (isNew)
                            selectCellByText(m_userGroupsTable, dialog->groupName());
                    });
                });
        });
}

// Gives an empty job, after saying why, when no group is chosen; editRecord takes that as nothing
// to write. The fields are copied out of the dialog here, on the frame's thread, because the job
// may run on a worker.
IWemUserEx::Job UserExAdminWdg::membershipJob(const UserExUserGroupDlg &dialog, int membershipId, int userId)
{
    if (!dialog.hasGroup()) {
        warn(membershipId < 0 ? QStringLiteral("Группа не выбрана: членство не сохранено.")
                               : QStringLiteral("Группа не выбрана: членство не изменено."),
             QStringLiteral("WEM - Группы пользователя"));
        return IWemUserEx::Job();
    }
    const int groupId = dialog.groupId();
    const QString places = dialog.places();
    if (membershipId < 0)
        return [userId, groupId, places](IWemUserEx &userStore) {
            return userStore.addUserGroup(userId, groupId, places);
        };
    return [membershipId, userId, groupId, places](IWemUserEx &userStore) {
        return userStore.updateUserGroup(membershipId, userId, groupId, places);
    };
}

void UserExAdminWdg::delUserGroup()
{
    if (!canAct() || m_userId < 0)
        return;
    const int index = currentRecord(m_userGroupsTable, m_userGroups.size());
    if (index < 0)
        return;
    // A copy, as the list may be replaced while the question is open and a reference into it would
    // then dangle.
    const WemUserGroup membership = m_userGroups.at(index);
    const int userId = m_userId;
    const int membershipId = membership.id;
    deleteRecord(QStringLiteral("Удалить группу ползоватлея '%1?'").arg(membership.groupName),
                 QStringLiteral("WEM - Удаление группы ползователя"),
                 [membershipId](IWemUserEx &userStore) { return userStore.delUserGroup(membershipId); },
                 [this, userId] { fillUserGroups(userId); });
}

// -- user rules

void UserExAdminWdg::addUserRule()
{
    if (!canAct() || m_userId < 0)
        return;
    const int userId = m_userId;
    auto dialog = std::make_shared<UserExUserRuleDlg>();
    editRecord(
        dialog,
        [dialog, userId]() -> IWemUserEx::Job {
            // Read when the dialog has been accepted and not inside the job, since a worker must
            // not touch a widget.
            const int order = dialog->order();
            const QString expression = dialog->expression();
            const QString places = dialog->places();
            const int allowed = dialog->allowed();
            // Copies just the values named inside. The dialog is not among them, so the job does
            // not hold it.
            return [=](IWemUserEx &userStore) {
                return userStore.addUserRule(userId, order, expression, places, allowed);
            };
        },
        [this, userId] { fillUserRules(userId); });
}

void UserExAdminWdg::editUserRule()
{
    if (!canAct() || m_userId < 0)
        return;
    const int index = currentRecord(m_userRulesTable, m_userRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_userRules.at(index);
    const int userId = m_userId;
    auto dialog = std::make_shared<UserExUserRuleDlg>();
    // Fills what the rules of users and of groups have in common. Places belong to a user's rules
    // only, hence the separate call after it.
    setRuleDialog(*dialog, rule);
    dialog->setPlaces(rule.places);
    editRecord(
        dialog,
        [dialog, userId, ruleId = rule.id]() -> IWemUserEx::Job {
            const int order = dialog->order();
            const QString expression = dialog->expression();
            const QString places = dialog->places();
            const int allowed = dialog->allowed();
            return [=](IWemUserEx &userStore) {
                return userStore.updateUserRule(ruleId, userId, order, expression, places, allowed);
            };
        },
        [this, userId] { fillUserRules(userId); });
}

// The rule is deleted by its own id; the user's id is kept for reading the table again.
void UserExAdminWdg::delUserRule()
{
    if (!canAct() || m_userId < 0)
        return;
    const int index = currentRecord(m_userRulesTable, m_userRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_userRules.at(index);
    const int userId = m_userId;
    const int ruleId = rule.id;
    deleteRecord(QStringLiteral("Удалить правило '%1?'").arg(rule.expr),
                 QStringLiteral("WEM - Удаление группы ползователя"),
                 [ruleId](IWemUserEx &userStore) { return userStore.delUserRule(ruleId); },
                 [this, userId] { fillUserRules(userId); });
}

// -- groups

void UserExAdminWdg::fillGroups(const std::function<void()> &then)
{
    // As with fillUsers, work on the new items belongs in then: addGroup selects the group it made
    // there.
    auto groups = std::make_shared<WemRulesGroupList>();
    request(
        [groups](IWemUserEx &userStore) {
            *groups = userStore.getGroups();
            return true;
        },
        [this, groups, then](bool) {
            showGroups(*groups);
            if (then)
                then();
        });
}

// Shows the groups twice, in the list and in the choice of a parent. A list item holds an index
// into m_groups and an entry of the choice holds a group's id, two numbers that must not be taken
// for each other.
void UserExAdminWdg::showGroups(const WemRulesGroupList &groups)
{
    m_groups = groups;
    m_groupsList->clear();
    m_parentChoice->clear();
    // The empty entry with the id 0 means no parent. It has to stay first, as selectGroup and
    // clearGroupInfo reach it by index 0.
    m_parentChoice->addItem(QString(), 0);
    for (int i = 0; i < m_groups.size(); ++i) {
        auto *item = new QListWidgetItem(filetext::caption(m_groups.at(i).name));
        item->setData(Qt::UserRole, i);
        m_groupsList->addItem(item);
        m_parentChoice->addItem(filetext::caption(m_groups.at(i).name), m_groups.at(i).id);
    }
}

void UserExAdminWdg::currentGroupChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(previous)
    if (!current) {
        // As in currentUserChanged, the raised number drops rules that are still on their way.
        ++m_groupRead;
        clearGroupInfo();
        return;
    }
    selectGroup(current->data(Qt::UserRole).toInt());
}

// The name and the parent come from m_groups and show at once; only the rules need a read.
void UserExAdminWdg::selectGroup(int index)
{
    m_groupIndex = index;
    if (!hasCurrentGroup()) {
        clearGroupInfo();
        return;
    }
    const WemRulesGroup &group = m_groups.at(index);
    m_groupNameEdit->setText(group.name);
    // Back to the empty entry before the search, or a parent that is not in the list would leave
    // the former group's choice standing.
    m_parentChoice->setCurrentIndex(0);
    for (int i = 0; i < m_parentChoice->count(); ++i) {
        if (m_parentChoice->itemData(i).toInt() == group.parentId)
            m_parentChoice->setCurrentIndex(i);
    }
    fillGroupRules(group.id);
}

// Case counts, and of several groups with one name the first in the list is taken.
void UserExAdminWdg::selectGroupByName(const QString &name)
{
    const QList<QListWidgetItem *> found = m_groupsList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_groupsList->setCurrentItem(found.first());
}

// Turns down the -1 left by clearGroupInfo, and also an index kept from a longer list: 5 is no
// group once only 5 are left.
bool UserExAdminWdg::hasCurrentGroup() const
{
    return m_groupIndex >= 0 && m_groupIndex < m_groups.size();
}

void UserExAdminWdg::clearGroupInfo()
{
    m_groupIndex = -1;
    m_groupNameEdit->clear();
    m_parentChoice->setCurrentIndex(0);
    m_groupRules.clear();
    m_groupRulesTable->setRowCount(0);
}

void UserExAdminWdg::clearGroups()
{
    clearGroupInfo();
    m_groupsList->clear();
    m_groups.clear();
    m_parentChoice->clear();
}

// The table is cleared before the read, so the former group's rules do not stand under the new
// name in the meantime. If no answer comes it stays empty.
void UserExAdminWdg::fillGroupRules(int groupId)
{
    if (!m_working)
        return;
    m_groupRules.clear();
    m_groupRulesTable->setRowCount(0);
    auto rules = std::make_shared<WemRuleRecordList>();
    const quint64 serial = ++m_groupRead;
    request(
        [groupId, rules](IWemUserEx &userStore) {
            *rules = userStore.getGroupRules(groupId);
            return true;
        },
        [this, rules, serial](bool) {
            // Another group, or none, was selected since; the table is no longer this answer's to
            // fill.
            if (serial != m_groupRead)
                return;
            m_groupRules = *rules;
            m_groupRulesTable->setRowCount(m_groupRules.size());
            for (int row = 0; row < m_groupRules.size(); ++row)
                fillRuleRow(m_groupRulesTable, row, m_groupRules.at(row), false);
        });
}

void UserExAdminWdg::addGroup()
{
    if (!canAct())
        return;
    auto dialog = std::make_shared<UserExGroupDlg>();
    // The parents to choose from are those already shown; unlike editMembership, no read goes
    // before the dialog.
    dialog->setGroupData(QString(), m_groups);
    editRecord(
        dialog,
        [dialog]() -> IWemUserEx::Job {
            const QString name = dialog->groupName();
            const int parentId = dialog->parentGroupId();
            return [name, parentId](IWemUserEx &userStore) { return userStore.addGroup(name, parentId); };
        },
        [this, dialog] { fillGroups([this, dialog] { selectGroupByName(dialog->groupName()); }); });
}

// Writes the name and the parent and rereads the groups in the same job. The answer redraws the
// list and selects the group by the name it bears now: the new one after a write, the stored one
// after a refusal.
void UserExAdminWdg::updateGroup()
{
    if (!canAct() || !hasCurrentGroup())
        return;
    // A copy, since showGroups replaces the list before the answer is through with the stored
    // name.
    const WemRulesGroup group = m_groups.at(m_groupIndex);
    const QString name = m_groupNameEdit->text();
    // The id held by the chosen entry, 0 for the empty one.
    const int parentId = m_parentChoice->currentData().toInt();
    if (name == group.name && parentId == group.parentId) {
        warn(QStringLiteral("Информация о группе не изменилась. Сохранение не требуется."), userExChangeTitle);
        return;
    }
    struct GroupWrite
    {
        bool written = false;
        WemRulesGroupList groups;
    };
    auto outcome = std::make_shared<GroupWrite>();
    // As the user's page: what the group's page holds stays until the store has answered.
    request(
        [groupId = group.id, name, parentId, outcome](IWemUserEx &userStore) {
            outcome->written = userStore.updateGroup(groupId, name, parentId);
            outcome->groups = userStore.getGroups();
            return outcome->written;
        },
        [this, name, storedName = group.name, outcome](bool) {
            const ActionGuard guard(this);
            const bool ok = written(outcome->written);
            if (!guard.goOn())
                return;
            showGroups(outcome->groups);
            selectGroupByName(ok ? name : storedName);
        },
        {}, Work::Write);
}

// Written out instead of going through deleteRecord, because here a no rereads the groups too. The
// store deletes the group's row alone; its rules and memberships stay.
void UserExAdminWdg::delGroup()
{
    if (!canAct() || !hasCurrentGroup())
        return;
    const WemRulesGroup group = m_groups.at(m_groupIndex);
    const ActionGuard guard(this);
    const bool yes = askYes(QStringLiteral("Удалить группу '%1?'").arg(group.name), QStringLiteral("WEM - Удаление группы"));
    if (!guard.goOn())
        return;
    if (!yes) {
        fillGroups();
        return;
    }
    request(
        [groupId = group.id](IWemUserEx &userStore) { return userStore.delGroup(groupId); },
        [this](bool ok) {
            const ActionGuard guard(this);
            written(ok);
            if (guard.goOn())
                fillGroups();
        },
        {}, Work::Write);
}

// -- group rules

void UserExAdminWdg::addGroupRule()
{
    if (!canAct() || !hasCurrentGroup())
        return;
    // The id and not the index: m_groups may be replaced before the job is made, and the same
    // index could then mean another group.
    const int groupId = m_groups.at(m_groupIndex).id;
    auto dialog = std::make_shared<UserExUserRuleDlg>();
    // The dialog of the user rules serves here in its group mode. No places are read from it, as a
    // group rule has none.
    dialog->setGroupRuleMode();
    editRecord(
        dialog,
        [dialog, groupId]() -> IWemUserEx::Job {
            const int order = dialog->order();
            const QString expression = dialog->expression();
            const int allowed = dialog->allowed();
            return [=](IWemUserEx &userStore) { return userStore.addGroupRule(groupId, order, expression, allowed); };
        },
        [this, groupId] { fillGroupRules(groupId); });
}

void UserExAdminWdg::editGroupRule()
{
    if (!canAct() || !hasCurrentGroup())
        return;
    const int index = currentRecord(m_groupRulesTable, m_groupRules.size());
    if (index < 0)
        return;
    // Copied, like the group's id below, so that neither depends on lists that may change while
    // the dialog is open.
    const WemRuleRecord rule = m_groupRules.at(index);
    const int groupId = m_groups.at(m_groupIndex).id;
    auto dialog = std::make_shared<UserExUserRuleDlg>();
    dialog->setGroupRuleMode();
    setRuleDialog(*dialog, rule);
    editRecord(
        dialog,
        [dialog, groupId, ruleId = rule.id]() -> IWemUserEx::Job {
            const int order = dialog->order();
            const QString expression = dialog->expression();
            const int allowed = dialog->allowed();
            return [=](IWemUserEx &userStore) {
                return userStore.updateGroupRule(ruleId, groupId, order, expression, allowed);
            };
        },
        [this, groupId] { fillGroupRules(groupId); });
}

// The rule's id is for the deletion and the group's for the reload after it.
void UserExAdminWdg::delGroupRule()
{
    if (!canAct() || !hasCurrentGroup())
        return;
    const int index = currentRecord(m_groupRulesTable, m_groupRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_groupRules.at(index);
    const int groupId = m_groups.at(m_groupIndex).id;
    const int ruleId = rule.id;
    deleteRecord(QStringLiteral("Удалить правило '%1?'").arg(rule.expr), QStringLiteral("WEM - Удаление правила группы"),
                 [ruleId](IWemUserEx &userStore) { return userStore.delGroupRule(ruleId); },
                 [this, groupId] { fillGroupRules(groupId); });
}

// -- card confirmations

void UserExAdminWdg::fillCardRules()
{
    // These entries hang on no selection, so the read needs neither an id nor a serial number: a
    // later answer just brings a newer list.
    auto rules = std::make_shared<WemRuleRecordList>();
    request(
        [rules](IWemUserEx &userStore) {
            *rules = userStore.getCardRules();
            return true;
        },
        [this, rules](bool) { showCardRules(*rules); });
}

void UserExAdminWdg::showCardRules(const WemRuleRecordList &rules)
{
    m_cardRules = rules;
    m_cardRulesTable->setRowCount(0);
    m_cardRulesTable->setRowCount(m_cardRules.size());
    for (int row = 0; row < m_cardRules.size(); ++row) {
        QTableWidgetItem *expression = adminCell(m_cardRules.at(row).expr);
        // Column 0 is the expression in this table, so it is the cell that carries the index for
        // currentRecord.
        expression->setData(Qt::UserRole, row);
        m_cardRulesTable->setItem(row, 0, expression);
        m_cardRulesTable->setItem(row, 1, adminCell(m_cardRules.at(row).places));
    }
}

void UserExAdminWdg::clearCardRules()
{
    m_cardRules.clear();
    m_cardRulesTable->setRowCount(0);
}

void UserExAdminWdg::addCardRule()
{
    if (!canAct())
        return;
    auto dialog = std::make_shared<UserExUserRuleDlg>();
    // The same dialog in a third mode: only the expression and the places are read from it.
    dialog->setCardRuleMode();
    editRecord(
        dialog,
        [dialog]() -> IWemUserEx::Job {
            const QString expression = dialog->expression();
            const QString places = dialog->places();
            return [=](IWemUserEx &userStore) { return userStore.addCardRule(expression, places); };
        },
        [this] { fillCardRules(); });
}

void UserExAdminWdg::editCardRule()
{
    if (!canAct())
        return;
    const int index = currentRecord(m_cardRulesTable, m_cardRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_cardRules.at(index);
    auto dialog = std::make_shared<UserExUserRuleDlg>();
    dialog->setCardRuleMode();
    // Set one by one and not through setRuleDialog, since a card confirmation is written without
    // an order number or an access value.
    dialog->setExpression(rule.expr);
    dialog->setPlaces(rule.places);
    editRecord(
        dialog,
        [dialog, ruleId = rule.id]() -> IWemUserEx::Job {
            const QString expression = dialog->expression();
            const QString places = dialog->places();
            return [=](IWemUserEx &userStore) { return userStore.updateCardRule(ruleId, expression, places); };
        },
        [this] { fillCardRules(); });
}

void UserExAdminWdg::delCardRule()
{
    if (!canAct())
        return;
    const int index = currentRecord(m_cardRulesTable, m_cardRules.size());
    if (index < 0)
        return;
    // Copied, as the job must not reach into m_cardRules from a worker.
    const int ruleId = m_cardRules.at(index).id;
    deleteRecord(QStringLiteral("Удалить правило '%1?'").arg(m_cardRules.at(index).expr),
                 QStringLiteral("WEM - Удаление правила"),
                 [ruleId](IWemUserEx &userStore) { return userStore.delCardRule(ruleId); },
                 [this] { fillCardRules(); });
}

// Presets the fields that user and group rules share; the caller adds the places where there are
// any.
void UserExAdminWdg::setRuleDialog(UserExUserRuleDlg &dialog, const WemRuleRecord &rule)
{
    dialog.setOrder(rule.ord);
    dialog.setExpression(rule.expr);
    dialog.setAllowed(rule.access);
    // access alone cannot carry a value of 2 or more, so such a value is handed over by itself,
    // after setAllowed. The bound is the one that adminAllowedText uses for the table; change them
    // together.
    if (rule.accessValue >= 2)
        dialog.keepInactive(rule.accessValue);
}

void UserExAdminWdg::selectCellByText(QTableWidget *table, const QString &text)
{
    // Blank cells are common, in the places column for one, and an empty text would select the
    // first of them.
    if (text.isEmpty())
        return;
    // Column by column, from the first; a cell holds the text as it shows it.
    const QString shown = filetext::caption(text);
    // If the text stands in row 3 of column 0 and in row 1 of column 1, row 3 is chosen. Without a
    // match the current cell stays.
    for (int column = 0; column < table->columnCount(); ++column) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *cell = table->item(row, column);
            if (cell && cell->text() == shown) {
                table->setCurrentCell(row, column);
                return;
            }
        }
    }
}

// Turns the table's current row into an index of the list behind it, or -1. Without a current row
// item finds no cell. An index at or past listSize, such as 4 in a list of 4, is turned down, so
// callers may use at with any answer that is not negative.
int UserExAdminWdg::currentRecord(QTableWidget *table, int listSize)
{
    const QTableWidgetItem *first = table->item(table->currentRow(), 0);
    if (!first)
        return -1;
    bool ok = false;
    // ok is false when the cell holds no number under this role, which a plain 0 could not tell
    // from the first record.
    const int index = first->data(Qt::UserRole).toInt(&ok);
    return ok && index >= 0 && index < listSize ? index : -1;
}
