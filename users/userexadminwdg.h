#pragma once

#include "core/wemuserexrecords.h"
#include "users/iwemuserex.h"
#include "users/userexservices.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IWemCardReader;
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
class UserExUserInfo;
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
// that cannot be connected (tried again at the next refresh). A store deleted under the
// frame empties it.
//
// The frame never waits on the store's database: the connect, and every read and write
// of its actions, go to the store (IWemUserEx::submit) and the frame takes the answer when
// it comes. Meanwhile it is busy: it says so, its tabs take no input, and an action asked
// for by other means is refused. A store that does not answer is told, naming its
// database; what the operator entered stays (the user's or the group's page keeps its
// fields, a record's dialog opens again with them) so that it can be saved again.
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
    static QString busyText() { return QStringLiteral("Ожидание ответа базы пользователей..."); }
    // Added to the store's word that it did not answer a write.
    static QString notConfirmedText() { return QStringLiteral("Изменение не подтверждено базой."); }
    // The store's connect asked for, or the first reading of the lists after it, has not
    // answered yet.
    bool isConnecting() const { return m_connecting || m_filling; }
    // Work handed to the store has not answered yet.
    bool isBusy() const { return m_requests > 0; }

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
    // The dialogs and questions of the actions run the event loop, and the store answers
    // later; meanwhile the station may stop working, the user log out or the frame go. An
    // action goes on only while this holds.
    class ActionGuard
    {
    public:
        explicit ActionGuard(UserExAdminWdg *frame);
        bool goOn() const;

    private:
        QPointer<UserExAdminWdg> m_frame;
        quint64 m_session;
    };

    // What became of the work handed to the store: Write adds to a no-answer that the
    // change is not confirmed; Fill, the first reading after the connect, tells it on the
    // frame's notice alone, since no action of the operator asked for it.
    enum class Work { Read, Write, Fill };
    // Takes the answer of work handed to the store, on the GUI thread, while the frame
    // still lives in the same session.
    using Apply = std::function<void(bool ok)>;
    // A record's write made from its accepted dialog; none when the dialog's input was
    // refused here (and the refusal told).
    using JobOf = std::function<IWemUserEx::Job()>;

    QWidget *buildUsersTab();
    QWidget *buildGroupsTab();
    QWidget *buildCardRulesTab();
    QTableWidget *newTable(const QStringList &headers, int stretchColumn);

    IWemUserEx *store() const { return m_services.store(); }
    // An action may start: the frame works and no work of the store is under way.
    bool canAct() const { return m_working && !isBusy(); }
    // Hands the job to the store; the frame is busy until the answer, which apply takes.
    // A store that did not answer is told, and then noAnswer runs.
    void request(IWemUserEx::Job job, Apply apply, std::function<void()> noAnswer = {}, Work work = Work::Read);
    void requestEnded();
    void updateBusy();
    void tellNoAnswer(const QString &error, Work work);
    // The answer of the store's connect asked for in the session given.
    void connectAnswered(bool connected, quint64 session);
    void fillAll();
    void storeGone();
    // Ends the working state: lists, tables and any open dialog of an action.
    void empty();
    void updateNotice();
    // Runs an action's dialog modally; it is closed and disabled if the frame empties.
    int runDialog(QDialog *dialog);
    // An action's record dialog: when it is accepted and the frame still works, the job
    // made from it goes to the store (a refusal is told); then, while the frame still
    // works, reload(). A store that did not answer has the dialog opened again, as the
    // operator left it.
    void editRecord(const std::shared_ptr<QDialog> &dialog, const JobOf &jobOf, const std::function<void()> &reload);
    // A deletion: the question, and on "Да" the job and reload() as above.
    void deleteRecord(const QString &question, const QString &title, const IWemUserEx::Job &remove,
                      const std::function<void()> &reload);
    // The job that adds (membershipId -1) or rewrites a membership; none with no group
    // chosen, which is said.
    IWemUserEx::Job membershipJob(const UserExUserGroupDlg &dialog, int membershipId, int userId);
    // A membership's dialog over the groups read first.
    void editMembership(const WemUserGroup &membership);
    static void setRuleDialog(UserExUserRuleDlg &dialog, const WemRuleRecord &rule);
    static void selectCellByText(QTableWidget *table, const QString &text);
    // Shows the refusal of a write; true when the write was taken. Static: the refusal's
    // window runs the event loop, after which the frame may be gone.
    static bool written(bool ok);
    void warn(const QString &text, const QString &title);
    bool askYes(const QString &text, const QString &title);
    void addUserWith(const std::shared_ptr<UserExUserInfo> &dialog);

    void fillUsers(const std::function<void()> &then = {});
    void showUsers(const QMap<QString, int> &users);
    void selectUser(int id);
    void selectUserByName(const QString &name);
    void clearUserInfo();
    void clearUsers();
    void fillUserGroups(int userId, const std::function<void()> &then = {});
    void showUserGroups(const WemUserGroupList &memberships);
    void fillUserRules(int userId);
    void showUserRules(const WemRuleRecordList &rules);
    void fillGroups(const std::function<void()> &then = {});
    void showGroups(const WemRulesGroupList &groups);
    void selectGroup(int index);
    void selectGroupByName(const QString &name);
    void clearGroupInfo();
    void clearGroups();
    void fillGroupRules(int groupId);
    void fillCardRules();
    void showCardRules(const WemRuleRecordList &rules);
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
    bool m_filling = false;
    // Work of this session handed to the store and not answered yet.
    int m_requests = 0;
    // Counts the reads of a user's or a group's page: only the latest one's answer shows.
    quint64 m_userRead = 0;
    quint64 m_groupRead = 0;
    // The last word of a store that did not answer, until it answers again.
    QString m_noAnswer;
    bool m_tellingNoAnswer = false;
    QPointer<QWidget> m_focusBeforeBusy;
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
