#include "users/userexadminwdg.h"

#include "core/classlogger.h"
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

const QString userExChangeTitle = QStringLiteral("WEM - Изменение пользователя");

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
    panel->addLayout(adminPlusMinusRow(list->parentWidget(), name, frame, add, remove));
    return panel;
}

QTableWidgetItem *adminCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString adminAllowedText(const WemRuleRecord &rule)
{
    if (rule.accessValue >= 2)
        return UserExUserRuleDlg::inactiveText();
    return rule.access ? QStringLiteral("да") : QStringLiteral("нет");
}

} // namespace

UserExAdminWdg::ActionGuard::ActionGuard(UserExAdminWdg *frame)
    : m_frame(frame)
    , m_session(frame->m_session)
{
}

bool UserExAdminWdg::ActionGuard::goOn() const
{
    return m_frame && m_frame->m_working && m_frame->m_session == m_session && m_frame->store();
}

UserExAdminWdg::UserExAdminWdg(QWidget *parent)
    : QFrame(parent)
{
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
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
    return QSize(adminDefaultWidth, adminDefaultHeight).expandedTo(minimumSizeHint());
}

QTableWidget *UserExAdminWdg::newTable(const QStringList &headers, int stretchColumn)
{
    auto *table = new QTableWidget(0, headers.size(), this);
    table->setHorizontalHeaderLabels(headers);
    table->setShowGrid(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    return table;
}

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
    details->addWidget(cardPanel, 0, 2, 5, 1);

    m_userGroupsTable = newTable({QStringLiteral("Группа"), QStringLiteral("Рабочее место")}, 0);
    m_userGroupsTable->setObjectName(QStringLiteral("userGroups"));
    auto *memberships = new QVBoxLayout;
    memberships->setContentsMargins(0, 0, 0, 0);
    memberships->addWidget(new QLabel(QStringLiteral("Группы пользователя"), tab));
    memberships->addWidget(m_userGroupsTable);
    memberships->addLayout(adminPlusMinusRow(tab, QStringLiteral("UserGroup"), this, &UserExAdminWdg::addUserGroup,
                                             &UserExAdminWdg::delUserGroup));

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
    layout->addLayout(listPanel, 1);
    layout->addLayout(userPanel, 4);

    connect(m_usersList, &QListWidget::currentItemChanged, this, &UserExAdminWdg::currentUserChanged);
    connect(save, &QPushButton::released, this, &UserExAdminWdg::updateUser);
    connect(m_userGroupsTable, &QTableWidget::cellDoubleClicked, this, &UserExAdminWdg::editUserGroup);
    connect(m_userRulesTable, &QTableWidget::cellDoubleClicked, this, &UserExAdminWdg::editUserRule);
    return tab;
}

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

void UserExAdminWdg::setServices(IWemUserEx *store, IWemCardReader *reader)
{
    disconnect(m_storeGone);
    m_services = UserExServices(store, reader);
    m_connecting = false;
    if (auto *object = dynamic_cast<QObject *>(store))
        m_storeGone = connect(object, &QObject::destroyed, this, &UserExAdminWdg::storeGone);
}

void UserExAdminWdg::storeGone()
{
    // Its connect will never answer, and a filled frame has nothing to write to.
    m_connecting = false;
    m_connectFailed = true;
    empty();
    updateNotice();
}

void UserExAdminWdg::setRefusal(const QString &why)
{
    m_refusal = why;
    if (!m_refusal.isEmpty() && m_working)
        empty();
    updateNotice();
}

// -- working state

void UserExAdminWdg::refresh(bool isWorking)
{
    if (!isWorking) {
        m_connectFailed = false;
        empty();
        updateNotice();
        return;
    }
    if (m_working || m_connecting)
        return;
    IWemUserEx *userStore = store();
    if (!userStore || !m_refusal.isEmpty()) {
        updateNotice();
        return;
    }
    m_connecting = true;
    updateNotice();
    const QPointer<UserExAdminWdg> self(this);
    const quint64 session = m_session;
    userStore->connectUserDbLater(this, [self, session](bool connected) {
        if (self)
            self->connectAnswered(connected, session);
    });
}

void UserExAdminWdg::connectAnswered(bool connected, quint64 session)
{
    m_connecting = false;
    // Emptied or refused meanwhile: the next refresh asks again.
    if (session != m_session || !m_refusal.isEmpty() || !store()) {
        updateNotice();
        return;
    }
    if (!connected) {
        if (!m_connectFailed)
            logWarning(connectFailedText(), WEM_SENDER);
        m_connectFailed = true;
        updateNotice();
        return;
    }
    m_connectFailed = false;
    m_working = true;
    updateNotice();
    fillUsers();
    fillGroups();
    fillCardRules();
}

void UserExAdminWdg::empty()
{
    clearUsers();
    clearGroups();
    clearCardRules();
    m_working = false;
    ++m_session;
    // An action's dialog still open gives no answer any more.
    if (m_openDialog) {
        m_openDialog->setEnabled(false);
        m_openDialog->reject();
    }
}

void UserExAdminWdg::updateNotice()
{
    const QString text = !m_refusal.isEmpty() ? m_refusal
        : m_connecting                          ? connectingText()
        : m_connectFailed                       ? connectFailedText()
                                                : QString();
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

int UserExAdminWdg::runDialog(QDialog *dialog)
{
    const QPointer<UserExAdminWdg> self(this);
    m_openDialog = dialog;
    const int result = WemModal::exec(dialog);
    if (self)
        m_openDialog = nullptr;
    return result;
}

void UserExAdminWdg::editRecord(QDialog *dialog, const std::function<bool()> &write,
                                const std::function<void()> &reload)
{
    const ActionGuard guard(this);
    const int result = runDialog(dialog);
    if (!guard.goOn())
        return;
    if (result == QDialog::Accepted) {
        written(write());
        if (!guard.goOn())
            return;
    }
    reload();
}

void UserExAdminWdg::deleteRecord(const QString &question, const QString &title, const std::function<bool()> &remove,
                                  const std::function<void()> &reload)
{
    const ActionGuard guard(this);
    if (!askYes(question, title) || !guard.goOn())
        return;
    written(remove());
    if (!guard.goOn())
        return;
    reload();
}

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

bool UserExAdminWdg::askYes(const QString &text, const QString &title)
{
    return VisMessageDialog::query(text, title, QApplication::activeWindow()) == VisMessageDialog::ResultYes;
}

bool UserExAdminWdg::loginAvailable(const QString &login, int exceptId)
{
    if (login.trimmed().isEmpty()) {
        warn(QStringLiteral("Имя/логин пользователя не может быть пустым."), userExChangeTitle);
        return false;
    }
    const QMap<QString, int> users = store()->getUsers(QString(), true);
    if (users.contains(login) && users.value(login) != exceptId) {
        warn(QStringLiteral("Пользователь '%1' уже есть. Укажите другое имя/логин.").arg(login), userExChangeTitle);
        return false;
    }
    return true;
}

// -- users

void UserExAdminWdg::fillUsers()
{
    IWemUserEx *userStore = store();
    if (!userStore) {
        clearUsers();
        return;
    }
    m_users = userStore->getUsers(QString(), true);
    m_usersList->clear();
    for (auto it = m_users.constBegin(); it != m_users.constEnd(); ++it)
        m_usersList->addItem(it.key());
}

void UserExAdminWdg::currentUserChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(previous)
    if (!current) {
        clearUserInfo();
        return;
    }
    selectUser(m_users.value(current->text(), -1));
}

void UserExAdminWdg::selectUser(int id)
{
    m_loginEdit->setText(m_users.key(id));
    m_userId = id;
    m_userName.clear();
    m_userFullName.clear();
    m_userPassword.clear();
    m_userPlaces.clear();
    m_userCards.clear();
    IWemUserEx *userStore = store();
    if (userStore) {
        userStore->getUserInfo(id, m_userName, m_userFullName, m_userPassword, m_userPlaces);
        m_userCards = userStore->getUserCardList(id);
    }
    m_loginEdit->setText(m_userName);
    m_fullNameEdit->setText(m_userFullName);
    m_passwordEdit->setText(m_userPassword);
    m_placesEdit->setText(m_userPlaces);
    m_cardsList->clear();
    m_cardsList->addItems(m_userCards);
    fillUserGroups(id);
    fillUserRules(id);
}

void UserExAdminWdg::selectUserByName(const QString &name)
{
    const QList<QListWidgetItem *> found = m_usersList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_usersList->setCurrentItem(found.first());
}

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

void UserExAdminWdg::fillUserGroups(int userId)
{
    if (!m_working || !store())
        return;
    m_userGroups = store()->getUserGroups(userId);
    m_userGroupsTable->setRowCount(0);
    m_userGroupsTable->setRowCount(m_userGroups.size());
    for (int row = 0; row < m_userGroups.size(); ++row) {
        QTableWidgetItem *group = adminCell(m_userGroups.at(row).groupName);
        group->setData(Qt::UserRole, row);
        m_userGroupsTable->setItem(row, 0, group);
        m_userGroupsTable->setItem(row, 1, adminCell(m_userGroups.at(row).places));
    }
}

void UserExAdminWdg::fillRuleRow(QTableWidget *table, int row, const WemRuleRecord &rule, bool withPlaces)
{
    QTableWidgetItem *order = adminCell(QString::number(rule.ord));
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
    if (!m_working || !store())
        return;
    m_userRules = store()->getUserRules(userId);
    m_userRulesTable->setRowCount(0);
    m_userRulesTable->setRowCount(m_userRules.size());
    for (int row = 0; row < m_userRules.size(); ++row)
        fillRuleRow(m_userRulesTable, row, m_userRules.at(row), true);
}

void UserExAdminWdg::addUser()
{
    if (!m_working)
        return;
    const ActionGuard guard(this);
    UserExUserInfo dialog;
    const int result = runDialog(&dialog);
    if (!guard.goOn())
        return;
    const QString name = result == QDialog::Accepted ? dialog.login() : QString();
    if (result == QDialog::Accepted && loginAvailable(name, -1) && guard.goOn())
        written(store()->addUserInfo(name, dialog.fullName(), dialog.password(), dialog.places()) == 0);
    if (!guard.goOn())
        return;
    fillUsers();
    selectUserByName(name);
}

void UserExAdminWdg::updateUser()
{
    if (!m_working)
        return;
    const QString login = m_loginEdit->text();
    const QString fullName = m_fullNameEdit->text();
    const QString password = m_passwordEdit->text();
    const QString places = m_placesEdit->text();
    if (login == m_userName && fullName == m_userFullName && password == m_userPassword && places == m_userPlaces) {
        warn(QStringLiteral("Информация о пользователе не изменилась. Сохранение не требуется."), userExChangeTitle);
        return;
    }
    const QString storedName = m_userName;
    const int id = m_users.value(storedName, -1);
    if (id < 0)
        return;
    const ActionGuard guard(this);
    if (login != storedName && !loginAvailable(login, id))
        return;
    if (!guard.goOn())
        return;
    // An empty password keeps the stored one: the store never gives it back.
    const bool ok = written(store()->updateUserInfo(id, login, fullName, password, places));
    if (!guard.goOn())
        return;
    fillUsers();
    selectUserByName(ok ? login : storedName);
}

void UserExAdminWdg::delUser()
{
    if (!m_working)
        return;
    const QListWidgetItem *item = m_usersList->currentItem();
    if (!item)
        return;
    const int id = m_users.value(item->text(), -1);
    if (id < 0)
        return;
    deleteRecord(QStringLiteral("Удалить ползоватлея '%1'").arg(m_users.key(id)),
                 QStringLiteral("WEM - Удаление ползователя"), [=] { return store()->deleteUserInfo(id); },
                 [this] { fillUsers(); });
}

void UserExAdminWdg::addUserCard()
{
    if (!m_working || m_userId < 0)
        return;
    const int userId = m_userId;
    const ActionGuard guard(this);
    auto *dialog = new UserExCardLogDlg;
    dialog->setServices(store(), m_services.reader());
    const int result = runDialog(dialog);
    const QString code = dialog->cardCode();
    dialog->deleteLater();
    if (!guard.goOn())
        return;
    if (result == QDialog::Accepted && !code.isEmpty()) {
        QString owner;
        const int ownerId = store()->getUserIdByCardCode(code, owner);
        if (ownerId >= 0) {
            // Two owners would make the card log in an arbitrary one of them.
            warn(ownerId == userId ? QStringLiteral("Карта уже принадлежит этому пользователю.")
                                   : QStringLiteral("Карта уже принадлежит пользователю '%1'.").arg(owner),
                 QStringLiteral("WEM - Карта пользователя"));
        } else if (written(store()->addUserCard(userId, code)) && guard.goOn()) {
            written(store()->bindCardLogCode(code));
        }
    }
    if (!guard.goOn())
        return;
    selectUser(userId);
}

void UserExAdminWdg::delUserCard()
{
    if (!m_working || m_userId < 0)
        return;
    const QListWidgetItem *item = m_cardsList->currentItem();
    if (!item)
        return;
    const int userId = m_userId;
    const QString code = item->text();
    deleteRecord(QStringLiteral("Удалить карту ползоватлея '%1'?").arg(code),
                 QStringLiteral("WEM - Удаление карты ползователя"), [=] { return store()->delUserCard(userId, code); },
                 [=] { selectUser(userId); });
}

// -- memberships

void UserExAdminWdg::addUserGroup()
{
    if (!m_working || m_userId < 0)
        return;
    const int userId = m_userId;
    UserExUserGroupDlg dialog;
    dialog.setGroups(store()->getGroups());
    editRecord(
        &dialog, [&] { return writeMembership(dialog, -1, userId); },
        [&] {
            fillUserGroups(userId);
            selectCellByText(m_userGroupsTable, dialog.groupName());
        });
}

void UserExAdminWdg::editUserGroup()
{
    if (!m_working || m_userId < 0)
        return;
    const int index = currentRecord(m_userGroupsTable, m_userGroups.size());
    if (index < 0)
        return;
    const WemUserGroup membership = m_userGroups.at(index);
    const int userId = m_userId;
    UserExUserGroupDlg dialog;
    dialog.setGroups(store()->getGroups());
    dialog.setGroupName(membership.groupName);
    dialog.setPlaces(membership.places);
    editRecord(
        &dialog, [&] { return writeMembership(dialog, membership.id, membership.userId); },
        [=] { fillUserGroups(userId); });
}

void UserExAdminWdg::delUserGroup()
{
    if (!m_working || m_userId < 0)
        return;
    const int index = currentRecord(m_userGroupsTable, m_userGroups.size());
    if (index < 0)
        return;
    const WemUserGroup membership = m_userGroups.at(index);
    const int userId = m_userId;
    deleteRecord(QStringLiteral("Удалить группу ползоватлея '%1?'").arg(membership.groupName),
                 QStringLiteral("WEM - Удаление группы ползователя"),
                 [=] { return store()->delUserGroup(membership.id); }, [=] { fillUserGroups(userId); });
}

// -- user rules

void UserExAdminWdg::addUserRule()
{
    if (!m_working || m_userId < 0)
        return;
    const int userId = m_userId;
    UserExUserRuleDlg dialog;
    editRecord(
        &dialog,
        [&] {
            return store()->addUserRule(userId, dialog.order(), dialog.expression(), dialog.places(), dialog.allowed());
        },
        [=] { fillUserRules(userId); });
}

void UserExAdminWdg::editUserRule()
{
    if (!m_working || m_userId < 0)
        return;
    const int index = currentRecord(m_userRulesTable, m_userRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_userRules.at(index);
    const int userId = m_userId;
    UserExUserRuleDlg dialog;
    setRuleDialog(dialog, rule);
    dialog.setPlaces(rule.places);
    editRecord(
        &dialog,
        [&] {
            return store()->updateUserRule(rule.id, userId, dialog.order(), dialog.expression(), dialog.places(),
                                           dialog.allowed());
        },
        [=] { fillUserRules(userId); });
}

void UserExAdminWdg::delUserRule()
{
    if (!m_working || m_userId < 0)
        return;
    const int index = currentRecord(m_userRulesTable, m_userRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_userRules.at(index);
    const int userId = m_userId;
    deleteRecord(QStringLiteral("Удалить правило '%1?'").arg(rule.expr),
                 QStringLiteral("WEM - Удаление группы ползователя"), [=] { return store()->delUserRule(rule.id); },
                 [=] { fillUserRules(userId); });
}

// -- groups

void UserExAdminWdg::fillGroups()
{
    IWemUserEx *userStore = store();
    if (!userStore) {
        clearGroups();
        return;
    }
    m_groups = userStore->getGroups();
    m_groupsList->clear();
    m_parentChoice->clear();
    m_parentChoice->addItem(QString(), 0);
    for (int i = 0; i < m_groups.size(); ++i) {
        auto *item = new QListWidgetItem(m_groups.at(i).name);
        item->setData(Qt::UserRole, i);
        m_groupsList->addItem(item);
        m_parentChoice->addItem(m_groups.at(i).name, m_groups.at(i).id);
    }
}

void UserExAdminWdg::currentGroupChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(previous)
    if (!current) {
        clearGroupInfo();
        return;
    }
    selectGroup(current->data(Qt::UserRole).toInt());
}

void UserExAdminWdg::selectGroup(int index)
{
    m_groupIndex = index;
    if (!hasCurrentGroup()) {
        clearGroupInfo();
        return;
    }
    const WemRulesGroup &group = m_groups.at(index);
    m_groupNameEdit->setText(group.name);
    m_parentChoice->setCurrentIndex(0);
    for (int i = 0; i < m_parentChoice->count(); ++i) {
        if (m_parentChoice->itemData(i).toInt() == group.parentId)
            m_parentChoice->setCurrentIndex(i);
    }
    fillGroupRules(group.id);
}

void UserExAdminWdg::selectGroupByName(const QString &name)
{
    const QList<QListWidgetItem *> found = m_groupsList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_groupsList->setCurrentItem(found.first());
}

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

void UserExAdminWdg::fillGroupRules(int groupId)
{
    if (!m_working || !store())
        return;
    m_groupRules = store()->getGroupRules(groupId);
    m_groupRulesTable->setRowCount(0);
    m_groupRulesTable->setRowCount(m_groupRules.size());
    for (int row = 0; row < m_groupRules.size(); ++row)
        fillRuleRow(m_groupRulesTable, row, m_groupRules.at(row), false);
}

void UserExAdminWdg::addGroup()
{
    if (!m_working)
        return;
    UserExGroupDlg dialog;
    dialog.setGroupData(QString(), m_groups);
    editRecord(
        &dialog, [&] { return store()->addGroup(dialog.groupName(), dialog.parentGroupId()); },
        [&] {
            fillGroups();
            selectGroupByName(dialog.groupName());
        });
}

void UserExAdminWdg::updateGroup()
{
    if (!m_working || !hasCurrentGroup())
        return;
    const WemRulesGroup group = m_groups.at(m_groupIndex);
    const QString name = m_groupNameEdit->text();
    const int parentId = m_parentChoice->currentData().toInt();
    if (name == group.name && parentId == group.parentId) {
        warn(QStringLiteral("Информация о группе не изменилась. Сохранение не требуется."), userExChangeTitle);
        return;
    }
    const ActionGuard guard(this);
    const bool ok = written(store()->updateGroup(group.id, name, parentId));
    if (!guard.goOn())
        return;
    fillGroups();
    selectGroupByName(ok ? name : group.name);
}

void UserExAdminWdg::delGroup()
{
    if (!m_working || !hasCurrentGroup())
        return;
    const WemRulesGroup group = m_groups.at(m_groupIndex);
    const ActionGuard guard(this);
    const bool yes = askYes(QStringLiteral("Удалить группу '%1?'").arg(group.name), QStringLiteral("WEM - Удаление группы"));
    if (!guard.goOn())
        return;
    if (yes) {
        written(store()->delGroup(group.id));
        if (!guard.goOn())
            return;
    }
    fillGroups();
}

// -- group rules

void UserExAdminWdg::addGroupRule()
{
    if (!m_working || !hasCurrentGroup())
        return;
    const int groupId = m_groups.at(m_groupIndex).id;
    UserExUserRuleDlg dialog;
    dialog.setGroupRuleMode();
    editRecord(
        &dialog, [&] { return store()->addGroupRule(groupId, dialog.order(), dialog.expression(), dialog.allowed()); },
        [=] { fillGroupRules(groupId); });
}

void UserExAdminWdg::editGroupRule()
{
    if (!m_working || !hasCurrentGroup())
        return;
    const int index = currentRecord(m_groupRulesTable, m_groupRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_groupRules.at(index);
    const int groupId = m_groups.at(m_groupIndex).id;
    UserExUserRuleDlg dialog;
    dialog.setGroupRuleMode();
    setRuleDialog(dialog, rule);
    editRecord(
        &dialog,
        [&] {
            return store()->updateGroupRule(rule.id, groupId, dialog.order(), dialog.expression(), dialog.allowed());
        },
        [=] { fillGroupRules(groupId); });
}

void UserExAdminWdg::delGroupRule()
{
    if (!m_working || !hasCurrentGroup())
        return;
    const int index = currentRecord(m_groupRulesTable, m_groupRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_groupRules.at(index);
    const int groupId = m_groups.at(m_groupIndex).id;
    deleteRecord(QStringLiteral("Удалить правило '%1?'").arg(rule.expr), QStringLiteral("WEM - Удаление правила группы"),
                 [=] { return store()->delGroupRule(rule.id); }, [=] { fillGroupRules(groupId); });
}

// -- card confirmations

void UserExAdminWdg::fillCardRules()
{
    if (!m_working || !store())
        return;
    m_cardRules = store()->getCardRules();
    m_cardRulesTable->setRowCount(0);
    m_cardRulesTable->setRowCount(m_cardRules.size());
    for (int row = 0; row < m_cardRules.size(); ++row) {
        QTableWidgetItem *expression = adminCell(m_cardRules.at(row).expr);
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
    if (!m_working)
        return;
    UserExUserRuleDlg dialog;
    dialog.setCardRuleMode();
    editRecord(
        &dialog, [&] { return store()->addCardRule(dialog.expression(), dialog.places()); },
        [this] { fillCardRules(); });
}

void UserExAdminWdg::editCardRule()
{
    if (!m_working)
        return;
    const int index = currentRecord(m_cardRulesTable, m_cardRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_cardRules.at(index);
    UserExUserRuleDlg dialog;
    dialog.setCardRuleMode();
    dialog.setExpression(rule.expr);
    dialog.setPlaces(rule.places);
    editRecord(
        &dialog, [&] { return store()->updateCardRule(rule.id, dialog.expression(), dialog.places()); },
        [this] { fillCardRules(); });
}

void UserExAdminWdg::delCardRule()
{
    if (!m_working)
        return;
    const int index = currentRecord(m_cardRulesTable, m_cardRules.size());
    if (index < 0)
        return;
    const WemRuleRecord rule = m_cardRules.at(index);
    deleteRecord(QStringLiteral("Удалить правило '%1?'").arg(rule.expr), QStringLiteral("WEM - Удаление правила"),
                 [=] { return store()->delCardRule(rule.id); }, [this] { fillCardRules(); });
}

bool UserExAdminWdg::writeMembership(const UserExUserGroupDlg &dialog, int membershipId, int userId)
{
    if (!dialog.hasGroup()) {
        warn(membershipId < 0 ? QStringLiteral("Группа не выбрана: членство не сохранено.")
                               : QStringLiteral("Группа не выбрана: членство не изменено."),
             QStringLiteral("WEM - Группы пользователя"));
        return true;
    }
    if (membershipId < 0)
        return store()->addUserGroup(userId, dialog.groupId(), dialog.places());
    return store()->updateUserGroup(membershipId, userId, dialog.groupId(), dialog.places());
}

void UserExAdminWdg::setRuleDialog(UserExUserRuleDlg &dialog, const WemRuleRecord &rule)
{
    dialog.setOrder(rule.ord);
    dialog.setExpression(rule.expr);
    dialog.setAllowed(rule.access);
    if (rule.accessValue >= 2)
        dialog.keepInactive(rule.accessValue);
}

void UserExAdminWdg::selectCellByText(QTableWidget *table, const QString &text)
{
    if (text.isEmpty())
        return;
    // Column by column, from the first.
    for (int column = 0; column < table->columnCount(); ++column) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *cell = table->item(row, column);
            if (cell && cell->text() == text) {
                table->setCurrentCell(row, column);
                return;
            }
        }
    }
}

int UserExAdminWdg::currentRecord(QTableWidget *table, int listSize)
{
    const QTableWidgetItem *first = table->item(table->currentRow(), 0);
    if (!first)
        return -1;
    bool ok = false;
    const int index = first->data(Qt::UserRole).toInt(&ok);
    return ok && index >= 0 && index < listSize ? index : -1;
}
