#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>

#include <functional>

class FbReads;
class IWemUser;
class QCheckBox;
class QPushButton;
class QTableWidget;
class VisAEAddUserWdg;
class VisualProject;

// The users page: the store's users on the left, its privileges as check boxes on the
// right. Only a logged-in user with the users right (after the card step, where the user
// store wants one) may act; for anyone else the page is inert. Ticks stay on screen until
// "Принять" grants and withdraws them.
//
// The page never waits on the store's database: its reads and changes run on a worker
// over an attachment of their own (the store's userStoreHandle, UserStatements), one
// after the other in the order asked, and the page follows their answers. A database that
// does not answer within FbAttacher::connectTimeoutMs is told. A store without a handle
// (not attached, or one used only on the GUI thread) is asked on the GUI thread when the
// event loop comes back, answered the same way, unless it has attached by then.
class VisAEUsersWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEUsersWdg(QWidget *parent = nullptr);

    // The provider that answers IWemUser (or anything else: then there is no store) and
    // the project whose logged-in user acts.
    void setStore(QObject *provider, VisualProject *project);

    // Whether the current user may act, as the last check found.
    bool isPermitted() const { return m_permitted; }
    int selectedUserId() const { return m_selectedId; }
    // Work of the store is under way.
    bool isBusy() const { return m_jobs > 0; }
    // What the administrator reads when the store's database did not answer.
    static QString notAnsweredText(const QString &reason);

public slots:
    void refreshAll();
    void addUser();
    void remUser();
    void acptRule();
    void declRule();
    void createRules();
    void preloadRules();
    void addUserToDB();
    void remUserFrmDB();
    void updateUserInDB(const QModelIndex &index);
    void loadUsers();
    void procsAddRemRules();
    void loadUserRules(const QString &name);
    void addUserRules(const QList<int> &rights);
    void remUserRules(const QList<int> &rights);
    void showAllRules();
    void showUserRules(const QModelIndex &index);
    void changeUserRules(const QString &name);
    void markUserRule(const QString &name, int id);
    void unMarkUserRule();
    void checkRulesToAct();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a piece of the store's work answered: answered false when the database did not
    // answer (the administrator has been told); ok what the work returned.
    using StoreDone = std::function<void(bool answered, bool ok)>;
    // Runs the work, written for both IWemUser and UserStatements, off the GUI thread
    // where the store allows; done follows queued, while the page lives.
    template <class Work>
    void runStoreWork(Work work, StoreDone done);
    // How the page takes a piece of work's outcome, with the reason it was not answered.
    using StoreFinish = std::function<void(bool answered, bool ok, const QString &error)>;
    // Runs the work on a worker over the store's handle; finish follows queued.
    template <class Work>
    void readStoreWork(Work work, StoreFinish finish);
    void tellNotAnswered(const QString &reason);
    // False when the user store refused the change, which the administrator is then told.
    bool told(bool ok, const QString &text);
    IWemUser *store() const;
    void setPendingButtons(bool on);
    // Runs the dialog through the modal seam; false when cancelled or the page went.
    bool runDialog();

    QPointer<QObject> m_provider;
    QPointer<VisualProject> m_project;
    QTableWidget *m_userList = nullptr;
    QTableWidget *m_ruleList = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_decline = nullptr;
    QMap<QString, int> m_allRules;
    QMap<QString, int> m_userRules;
    QMap<QString, int> m_users;
    QList<QCheckBox *> m_boxes;
    // The whole name of the right each box stands for; the box shows it within the
    // display bound.
    QStringList m_boxRights;
    int m_selectedId = -1; // -1: nobody clicked yet; 0: a name not in the list
    bool m_editMode = false;
    bool m_permitted = false;
    VisAEAddUserWdg *m_dialog = nullptr;
    FbReads *m_reads = nullptr;
    int m_jobs = 0;
    // Counts the loads of a user's privileges: only the latest one's answer shows, and
    // none is accepted while one is under way.
    quint64 m_rulesSerial = 0;
    bool m_rulesLoading = false;
    bool m_tellingNotAnswered = false;
};
