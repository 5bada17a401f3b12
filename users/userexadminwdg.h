#pragma once

#include "core/wemuserexrecords.h"
#include "users/userexservices.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

class IWemCardReader;
class IWemUserEx;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTableWidget;
class UserExUserGroupDlg;
class UserExUserRuleDlg;

// The editor of the extended user store, in three tabs: users with their cards,
// memberships and own rules; groups with their parent and rules; the operations that need
// a card confirmation. It reaches the data only through IWemUserEx, reloads every list
// after each write, and keeps nothing of its own.
//
// Its hosts call refresh(true) on every refresh while the station works and may
// administer users, refresh(false) otherwise: the first true connects the store and fills
// the frame, false empties it. While empty, every action is inert; a refusal set by the
// host (the user may not administer users) keeps it empty and says why, as does a store
// that cannot be connected (tried again at the next refresh). The connect never holds the
// GUI thread: the frame fills when the store answers it, and says meanwhile that it
// connects. A store deleted under the frame empties it.
class UserExAdminWdg : public QFrame
{
    Q_OBJECT
public:
    explicit UserExAdminWdg(QWidget *parent = nullptr);
    ~UserExAdminWdg() override;

    // Either may be null; the components behind them are not owned.
    void setServices(IWemUserEx *store, IWemCardReader *reader);
    // Why the frame must stay empty although the station works; an empty text lifts it.
    // A refusal empties a filled frame at once.
    void setRefusal(const QString &why);

    // Room for the user page with its tables, and every tab's caption whole.
    QSize sizeHint() const override;

    bool isWorking() const { return m_working; }
    bool hasStore() const { return m_services.store() != nullptr; }
    // The line that says why the frame is empty; hidden while it is filled.
    QLabel *noticeLabel() const { return m_notice; }
    QTabWidget *tabs() const { return m_tabs; }
    int currentUserId() const { return m_userId; }

    static QString connectFailedText() { return QStringLiteral("Нет связи с базой пользователей"); }
    static QString connectingText() { return QStringLiteral("Подключение к базе пользователей..."); }
    // The store's connect asked for has not answered yet.
    bool isConnecting() const { return m_connecting; }

public slots:
    void refresh(bool isWorking);

private slots:
    void currentUserChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void currentGroupChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void addUser();
    void updateUser();
    void delUser();
    void addUserCard();
    void delUserCard();
    void addUserGroup();
    void editUserGroup();
    void delUserGroup();
    void addUserRule();
    void editUserRule();
    void delUserRule();
    void addGroup();
    void updateGroup();
    void delGroup();
    void addGroupRule();
    void editGroupRule();
    void delGroupRule();
    void addCardRule();
    void editCardRule();
    void delCardRule();

private:
    // The dialogs and questions of the actions run the event loop; meanwhile the station
    // may stop working, the user log out or the frame go. An action goes on to write only
    // while this holds.
    class ActionGuard
    {
    public:
        explicit ActionGuard(UserExAdminWdg *frame);
        bool goOn() const;

    private:
        QPointer<UserExAdminWdg> m_frame;
        quint64 m_session;
    };

    QWidget *buildUsersTab();
    QWidget *buildGroupsTab();
    QWidget *buildCardRulesTab();
    QTableWidget *newTable(const QStringList &headers, int stretchColumn);

    IWemUserEx *store() const { return m_services.store(); }
    // The answer of the store's connect asked for in the session given.
    void connectAnswered(bool connected, quint64 session);
    void storeGone();
    // Ends the working state: lists, tables and any open dialog of an action.
    void empty();
    void updateNotice();
    // Runs an action's dialog modally; it is closed and disabled if the frame empties.
    int runDialog(QDialog *dialog);
    // An action's record dialog: when it is accepted and the frame still works, write()
    // goes to the store (a refusal is told); then, while the frame still works, reload().
    void editRecord(QDialog *dialog, const std::function<bool()> &write, const std::function<void()> &reload);
    // A deletion: the question, and on "Да" remove() and reload() as above.
    void deleteRecord(const QString &question, const QString &title, const std::function<bool()> &remove,
                      const std::function<void()> &reload);
    // Adds (membershipId -1) or rewrites a membership; with no group chosen it writes
    // nothing and says so.
    bool writeMembership(const UserExUserGroupDlg &dialog, int membershipId, int userId);
    static void setRuleDialog(UserExUserRuleDlg &dialog, const WemRuleRecord &rule);
    static void selectCellByText(QTableWidget *table, const QString &text);
    // Shows the refusal of a write; true when the write was taken. Static: it follows
    // writes that may run the event loop (a password's hash), after which the frame may
    // be gone.
    static bool written(bool ok);
    void warn(const QString &text, const QString &title);
    bool askYes(const QString &text, const QString &title);
    // A name that is blank or borne by another user than exceptId is refused, and said so:
    // the users list holds one id per name, so such a user could be neither seen nor
    // deleted.
    bool loginAvailable(const QString &login, int exceptId);

    void fillUsers();
    void selectUser(int id);
    void selectUserByName(const QString &name);
    void clearUserInfo();
    void clearUsers();
    void fillUserGroups(int userId);
    void fillUserRules(int userId);
    void fillGroups();
    void selectGroup(int index);
    void selectGroupByName(const QString &name);
    void clearGroupInfo();
    void clearGroups();
    void fillGroupRules(int groupId);
    void fillCardRules();
    void clearCardRules();
    bool hasCurrentGroup() const;
    // The record index that the current row of the table carries; -1 when there is no
    // current row or the index is outside a list of that size.
    static int currentRecord(QTableWidget *table, int listSize);
    static void fillRuleRow(QTableWidget *table, int row, const WemRuleRecord &rule, bool withPlaces);

    UserExServices m_services;
    bool m_working = false;
    // Counts the working sessions: a session ends whenever the frame empties.
    quint64 m_session = 0;
    QString m_refusal;
    bool m_connectFailed = false;
    bool m_connecting = false;
    QMetaObject::Connection m_storeGone;
    QPointer<QDialog> m_openDialog;

    QMap<QString, int> m_users;
    int m_userId = -1;
    QString m_userName;
    QString m_userFullName;
    QString m_userPassword;
    QString m_userPlaces;
    WemUserCardList m_userCards;
    WemUserGroupList m_userGroups;
    WemRuleRecordList m_userRules;
    WemRulesGroupList m_groups;
    int m_groupIndex = -1;
    WemRuleRecordList m_groupRules;
    WemRuleRecordList m_cardRules;

    QLabel *m_notice = nullptr;
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_usersList = nullptr;
    QLineEdit *m_loginEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_fullNameEdit = nullptr;
    QLineEdit *m_placesEdit = nullptr;
    QListWidget *m_cardsList = nullptr;
    QTableWidget *m_userGroupsTable = nullptr;
    QTableWidget *m_userRulesTable = nullptr;
    QListWidget *m_groupsList = nullptr;
    QLineEdit *m_groupNameEdit = nullptr;
    QComboBox *m_parentChoice = nullptr;
    QTableWidget *m_groupRulesTable = nullptr;
    QTableWidget *m_cardRulesTable = nullptr;
};
