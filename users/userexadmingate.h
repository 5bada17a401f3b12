#pragma once

#include <QObject>
#include <QString>

class VisualProject;
class WemUser;

// Whether the user logged in on the project may administer the extended users: the
// right USERS for the operation "Пользователи~Администрирование", with the card
// confirmation where the store wants one. Asked once per login, never inside the
// controller's tick (the card wait is a modal window); a logout withdraws the answer.
// A refusal opens no message window: the hosts' frame says it.
class UserExAdminGate : public QObject
{
    Q_OBJECT
public:
    static QString operationName() { return QStringLiteral("Пользователи~Администрирование"); }
    static QString noProjectText() { return QStringLiteral("Права пользователя проверить негде: нет проекта"); }
    static QString noUserText() { return QStringLiteral("Пользователь не вошёл в систему"); }
    static QString checkingText() { return QStringLiteral("Проверка прав пользователя..."); }
    static QString noRightText() { return QStringLiteral("Недостаточно прав на администрирование пользователей"); }
    static QString noCardText()
    {
        return QStringLiteral("Администрирование пользователей не подтверждено картой");
    }

    // The project's one gate, made on first use: every host of the frame on the project
    // shares its answer, so a login is asked once however many frames there are. Null
    // without a project.
    static UserExAdminGate *forProject(VisualProject *project);

    VisualProject *project() const { return m_project; }

    // Empty when the logged-in user may administer users now, else why not. A login not
    // decided yet is put to the rights check once the controller's running step is over.
    QString refusal();

signals:
    // A decision was made, or withdrawn by a logout.
    void changed();

private:
    enum class Decision { None, Pending, Granted, Refused };

    explicit UserExAdminGate(VisualProject *project);
    static QString loginKey(const WemUser *user);
    void schedule();
    void check();
    void withdraw();

    // The gate's parent: it never outlives the project.
    VisualProject *m_project;
    // The login the decision belongs to, and a count of logouts, so that a check that
    // outlived its login decides nothing.
    QString m_loginKey;
    quint64 m_logouts = 0;
    Decision m_decision = Decision::None;
    QString m_reason;
};
