#include "users/dpfbuserex.h"

#include "core/classlogger.h"
#include "core/passwordcheck.h"
#include "core/passwordhash.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemsettings.h"
#include "core/dataprovidersgroup.h"
#include "core/filetext.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbdetach.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"

#include <utility>

namespace {

const QString userExSubmitSender = QStringLiteral("DpFBUserEx::submit");
const QString userExConnectSender = QStringLiteral("DpFBUserEx::connectUserDbLater");

} // namespace

DpFBUserEx::DpFBUserEx(QObject *parent)
    : WemDataProvider(parent)
    // No retries of its own: the store has no process server, its callers ask again.
    , m_attacher(new FbAttacher(
          this, [] {}, [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_aside(new FbReads(this, [this] { return databaseHandle(); }))
{
}

DpFBUserEx::~DpFBUserEx()
{
    m_attacher->switchOff();
    // Not left to the handle's destructor, which would detach on the GUI thread.
    disconnectUserDb();
}

void DpFBUserEx::start(ProcessController *controller)
{
    m_controller = controller;
    loadSettings();
    Component::start(controller);
}

bool DpFBUserEx::canBeChildOf(Component *parent, int mode)
{
    if (!qobject_cast<DataProvidersGroup *>(parent))
        return false;
    if (mode == 0)
        setParent(parent);
    return true;
}

void DpFBUserEx::loadSettings()
{
    if (!m_controller || !m_controller->projectSettings())
        return;
    WemSettings *settings = m_controller->projectSettings();
    const QString group = fullName();
    const QVariant host = settings->value(group, QStringLiteral("Host"));
    if (host.isValid())
        m_host = host.toString();
    const QVariant database = settings->value(group, QStringLiteral("Database"));
    if (database.isValid())
        m_dbName = database.toString();
}

bool DpFBUserEx::canSaveSettings() const
{
    return m_controller && m_controller->projectSettings() && m_controller->projectSettings()->hasFile();
}

bool DpFBUserEx::saveSettings()
{
    if (!canSaveSettings())
        return false;
    WemSettings *settings = m_controller->projectSettings();
    const QString group = fullName();
    settings->setValue(group, QStringLiteral("Host"), m_host);
    settings->setValue(group, QStringLiteral("Database"), m_dbName);
    return settings->sync();
}

QString DpFBUserEx::maskedCardCode(const QString &code)
{
    // A code too short to hide anything is hidden whole.
    const int shown = code.size() > 4 ? 4 : 0;
    return QString(code.size() - shown, QLatin1Char('*')) + code.right(shown);
}

bool DpFBUserEx::connectUserDb()
{
    try {
        m_database = databaseHandle();
        m_database.connect();
        if (!m_database.connected())
            return false;
        m_aside->switchOn();
        return true;
    } catch (const IBPP::Exception &) {
        // The caller decides what a store it cannot reach means; nothing to log here.
        return false;
    }
}

void DpFBUserEx::connectUserDbLater(QObject *context, std::function<void(bool connected)> done)
{
    m_waiting.append(Waiting{context, std::move(done)});
    if (m_attacher->isBusy())
        return;
    m_attacher->switchOn();
    if (m_attacher->start(0, databaseHandle()))
        return;
    // The worker of an attach given up on still waits for its host.
    m_attacher->switchOff();
    logError(UserExStatements::driverMessage(FbAttacher::previousNotAnsweredText()), userExConnectSender);
    m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
    answerWaiting(false);
}

void DpFBUserEx::attachFinished(FbAttacher::Outcome &outcome)
{
    // Until the next ask: a late attachment of a silent host is not waited for.
    m_attacher->switchOff();
    if (outcome.connected) {
        disconnectUserDb();
        m_database = outcome.database;
        m_aside->switchOn();
    } else {
        // The driver's text goes to the log; the operator reads of a server that did not
        // answer, and of a database the engine refused (its file missing, damaged or
        // refused for its rights) with the engine's reason: no retry mends it, and the
        // log may not be writable either.
        logError(UserExStatements::driverMessage(outcome.error), userExConnectSender);
        if (outcome.timedOut)
            m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
        else
            m_noAnswer = DbFaults::notOpened(QStringLiteral("База пользователей"), filetext::cut(outcome.path), outcome.error);
    }
    answerWaiting(outcome.connected);
}

void DpFBUserEx::answerWaiting(bool connected)
{
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    const QPointer<DpFBUserEx> self(this);
    for (const Waiting &one : waiting) {
        // An answer may delete the store, or what waits on it.
        if (!self)
            return;
        if (one.context)
            one.done(connected);
    }
}

void DpFBUserEx::disconnectUserDb()
{
    m_noAnswer.clear();
    // The reads' attachment first: the store's own is then the last, whose detach is the
    // one that closes an embedded engine's file. The jobs it forgets are answered here.
    m_aside->switchOff();
    m_submitted.refuseAll([text = closedText()](const Done &done) { done(false, false, text); });
    // A detach asks the server, which may have stopped answering: off the GUI thread. So
    // does the embedded engine's, closing the file as its last attachment goes, which it
    // does at the end of every login. A refusal is a connection that is gone anyway, and
    // only logged.
    releaseAttachmentOffThread(std::exchange(m_database, IBPP::Database()), UserExStatements::connectionName(),
                               QStringLiteral("DpFBUserEx::disconnectUserDb"));
}

QString DpFBUserEx::effectiveUser() const
{
    return m_userName.isEmpty() ? StationDbLogin::read().user : m_userName;
}

IBPP::Database DpFBUserEx::databaseHandle() const
{
    return IBPP::Database(m_host, m_dbName, effectiveUser(), effectivePassword());
}

QString DpFBUserEx::notActiveText() const
{
    return QStringLiteral("\n База %1 не активна.\n %2").arg(UserExStatements::connectionName(), m_dbName);
}

QString DpFBUserEx::effectivePassword() const
{
    return m_password.isEmpty() ? StationDbLogin::read().password : m_password;
}

bool DpFBUserEx::isConnected() const
{
    return !m_database.isNull() && m_database.connected();
}

void DpFBUserEx::reportError(const QString &message, const QString &source, const QString &cardCode)
{
    ++m_failCount;
    QString text = message;
    // The engine quotes key values in some of its messages.
    if (!cardCode.isEmpty())
        text.replace(cardCode, maskedCardCode(cardCode), Qt::CaseInsensitive);
    logError(text, source);
    if (m_failCount > 3)
        VisMessageDialog::alarm(source, QStringLiteral("\nIBPP data prov"), nullptr);
}

void DpFBUserEx::tell(const QList<UserExStatements::Outcome> &outcomes)
{
    const QPointer<DpFBUserEx> self(this);
    for (const UserExStatements::Outcome &outcome : outcomes) {
        if (!self)
            return;
        if (outcome.ok)
            m_failCount = 0;
        else
            reportError(outcome.failure, outcome.source, outcome.cardCode);
    }
}

template <class Call>
auto DpFBUserEx::onOwnAttachment(Call call)
{
    UserExStatements statements(m_database);
    auto result = call(statements);
    tell(statements.takeOutcomes());
    return result;
}

QString DpFBUserEx::noAnswerText(const QString &reason) const
{
    const QString database = m_host.isEmpty()
        ? QStringLiteral("База пользователей \"%1\"").arg(m_dbName)
        : QStringLiteral("База пользователей \"%1\" на сервере \"%2\"").arg(m_dbName, m_host);
    return QStringLiteral("%1 не отвечает. %2").arg(database, reason);
}

QString DpFBUserEx::closedText() const
{
    return QStringLiteral("База пользователей \"%1\" закрыта: запрос не выполнен.").arg(m_dbName);
}

void DpFBUserEx::submit(QObject *context, Job job, Done done)
{
    const AnswersOut<Done>::Ticket ticket = m_submitted.add(context, std::move(done));
    const QPointer<DpFBUserEx> self(this);
    if (!isConnected() || !m_aside->isOn()) {
        // Nothing to ask: every operation of the job fails at once, as the plain ones of a
        // closed store do.
        QMetaObject::invokeMethod(
            this,
            [self, ticket, job = std::move(job)] {
                if (!self)
                    return;
                UserExStatements statements{IBPP::Database()};
                const bool ok = job(statements);
                self->answerSubmitted(ticket, true, ok, QString(), statements.takeOutcomes());
            },
            Qt::QueuedConnection);
        return;
    }
    // Filled by the worker; read here only once it has answered.
    auto outcomes = std::make_shared<QList<UserExStatements::Outcome>>();
    m_aside->read(
        QString(), this,
        [job = std::move(job), outcomes](IBPP::Database &database) {
            UserExStatements statements(database);
            const bool ok = job(statements);
            *outcomes = statements.takeOutcomes();
            return QVariant(ok);
        },
        [self, ticket, outcomes](bool answered, const QVariant &value, const QString &error) {
            if (!self)
                return;
            // Queued also when the worker refused the job at once, inside read().
            QMetaObject::invokeMethod(
                self.data(),
                [self, ticket, outcomes, answered, value, error] {
                    if (self)
                        self->answerSubmitted(ticket, answered, answered && value.toBool(), error,
                                              answered ? *outcomes : QList<UserExStatements::Outcome>());
                },
                Qt::QueuedConnection);
        });
}

void DpFBUserEx::answerSubmitted(const AnswersOut<Done>::Ticket &ticket, bool answered, bool ok,
                                 const QString &reason, const QList<UserExStatements::Outcome> &outcomes)
{
    // A report may open a window, which must not open inside the controller's step that
    // let the answer through.
    ProcessController::outsideTick(this, [this, ticket, answered, ok, reason, outcomes] {
        // A disconnect has answered it already.
        if (!m_submitted.take(ticket))
            return;
        const QString text = answered ? QString() : noAnswerText(reason);
        if (answered)
            tell(outcomes);
        else
            reportError(UserExStatements::driverMessage(reason), userExSubmitSender);
        // A report may have opened a window, and the store gone meanwhile: only what was
        // taken out of it is touched now.
        AnswersOut<Done>::answer(ticket, answered, ok, text);
    });
}

bool DpFBUserEx::runAside(Access access, const QString &source, const std::function<void(IBPP::Statement &)> &body,
                          const QString &cardCode)
{
    // Filled by the worker; read here only once it has answered.
    auto failure = std::make_shared<QString>();
    const QPointer<DpFBUserEx> self(this);
    QVariant ran;
    QString noAnswer;
    const bool answered = m_aside->readAndWait(
        [access, body, failure](IBPP::Database &database) {
            return QVariant(UserExStatements::runIn(database, access == Access::Write, body, *failure));
        },
        &ran, &noAnswer);
    if (!self)
        return false;
    if (!answered) {
        // Nothing when the store was disconnected meanwhile.
        if (!noAnswer.isEmpty()) {
            // The server is named, whether this call or one before it went unanswered.
            m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
            reportError(UserExStatements::driverMessage(noAnswer), source, cardCode);
        }
        return false;
    }
    if (!ran.toBool()) {
        m_noAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        reportError(UserExStatements::driverMessage(*failure), source, cardCode);
        return false;
    }
    m_noAnswer.clear();
    m_failCount = 0;
    return true;
}

// Users

bool DpFBUserEx::isUserPasswordCorrect(const QString &name, const QString &password)
{
    if (name.isEmpty() || !isConnected())
        return false;
    const QString source = QStringLiteral("DpFBUserEx::isUserPasswordCorrect");
    // The look-up, the check and a plain password's replacement run on a worker over an
    // attachment of their own (PasswordCheck): the store's stays with the GUI thread.
    auto row = std::make_shared<UserExStatements::PasswordRow>();
    auto attachment = std::make_shared<IBPP::Database>(databaseHandle());
    PasswordCheck::Fetch fetch = [row, attachment, name](QString &stored) {
        const bool found = UserExStatements::fetchPassword(*attachment, name, *row);
        stored = row->stored;
        return found;
    };
    PasswordCheck::Upgrade upgrade = [row, attachment = std::move(attachment)](const QString &plain) {
        UserExStatements::replacePlainPassword(*attachment, row->userId, plain, row->columnWidth);
    };
    const QPointer<DpFBUserEx> self(this);
    const PasswordCheck::Outcome outcome =
        PasswordCheck::wait(password, std::move(fetch), std::move(upgrade), FbAttacher::connectTimeoutMs);
    if (!self)
        return false;
    if (outcome == PasswordCheck::Outcome::Unchecked) {
        m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
        reportError(UserExStatements::driverMessage(FbAttacher::noAnswerText(m_host)), source);
        return false;
    }
    // The fetch has ended: what it left is the worker's no more.
    if (!row->failure.isEmpty()) {
        m_noAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        reportError(UserExStatements::driverMessage(row->failure), source);
        return false;
    }
    m_noAnswer.clear();
    m_failCount = 0;
    return outcome == PasswordCheck::Outcome::Match;
}

void DpFBUserEx::getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists)
{
    lists.clear();
    if (!isConnected()) {
        reportError(notActiveText(), QStringLiteral("DpFBUserEx::getUserPrivileges"));
        return;
    }
    onOwnAttachment([&](UserExStatements &statements) {
        statements.getUserPrivileges(userId, place, lists);
        return true;
    });
}

void DpFBUserEx::getLoginRecords(int userId, const QString &place, QList<WemAccessRuleList> &lists,
                                 WemUserCardList &cards, WemCardConfirmList &confirmations)
{
    const QString source = QStringLiteral("DpFBUserEx::getUserPrivileges");
    lists.clear();
    cards.clear();
    confirmations.clear();
    if (!isConnected()) {
        reportError(notActiveText(), source);
        return;
    }
    // Filled on the worker; read here only once it has answered.
    struct Records
    {
        QList<WemAccessRuleList> lists;
        bool rulesRead = false;
        QString rulesStep;
        QString rulesFailure;
        WemUserCardList cards;
        bool cardsRead = false;
        QString cardsFailure;
        WemCardConfirmList confirmations;
        bool confirmationsRead = false;
        QString confirmationsFailure;
    };
    auto records = std::make_shared<Records>();
    const QPointer<DpFBUserEx> self(this);
    QString noAnswer;
    const bool answered = m_aside->readAndWait(
        [records, userId, place, source](IBPP::Database &database) {
            Records &r = *records;
            r.rulesStep = source;
            r.rulesRead = UserExStatements::runIn(
                database, false,
                [&](IBPP::Statement &statement) {
                    UserExStatements::readRuleLists(statement, userId, place, r.lists, r.rulesStep);
                    r.rulesStep = source;
                },
                r.rulesFailure);
            r.cardsRead = UserExStatements::runIn(
                database, false,
                [&](IBPP::Statement &statement) { r.cards = UserExStatements::cardListOf(statement, userId); },
                r.cardsFailure);
            r.confirmationsRead = UserExStatements::runIn(
                database, false,
                [&](IBPP::Statement &statement) { r.confirmations = UserExStatements::cardConfirmListOf(statement); },
                r.confirmationsFailure);
            return QVariant();
        },
        nullptr, &noAnswer);
    if (!self)
        return;
    if (!answered) {
        // Nothing when the store was disconnected meanwhile.
        if (!noAnswer.isEmpty()) {
            // The server is named, whether this call or one before it went unanswered.
            m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
            reportError(UserExStatements::driverMessage(noAnswer), source);
        }
        return;
    }
    // A record the login keeps that could not be read leaves the user without it: the
    // login refuses rather than let the user in so.
    if (records->rulesRead && records->cardsRead && records->confirmationsRead)
        m_noAnswer.clear();
    else
        m_noAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
    // Told in the order the login used to read them, each a store operation of its own;
    // from the fourth failure in a row a report opens a window, and the store may go with it.
    if (!records->rulesRead) {
        reportError(UserExStatements::driverMessage(records->rulesFailure), records->rulesStep);
        if (!self)
            return;
    } else {
        lists = records->lists;
    }
    if (!records->cardsRead) {
        reportError(UserExStatements::driverMessage(records->cardsFailure), QStringLiteral("DpFBUserEx::getUserCardList"));
        if (!self)
            return;
    } else {
        cards = records->cards;
        m_failCount = 0;
    }
    if (!records->confirmationsRead) {
        reportError(UserExStatements::driverMessage(records->confirmationsFailure),
                    QStringLiteral("DpFBUserEx::getCardConfirmList"));
    } else {
        confirmations = records->confirmations;
        m_failCount = 0;
    }
}

QMap<QString, int> DpFBUserEx::getUsers(const QString &place, bool all)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getUsers(place, all); });
}

QMap<QString, int> DpFBUserEx::getLoginUsers(const QString &place)
{
    // A closed store answers at once, as getUsers does.
    if (!isConnected())
        return getUsers(place, false);
    auto users = std::make_shared<QMap<QString, int>>();
    if (!runAside(Access::Read, UserExStatements::usersSender(), [users, place](IBPP::Statement &statement) {
            *users = UserExStatements::usersOf(statement, place, false);
        }))
        return QMap<QString, int>();
    return *users;
}

QString DpFBUserEx::hashOfNewPassword(const QString &password)
{
    // A closed store writes nothing: no hash is made for it.
    return isConnected() ? PasswordCheck::hashOf(password) : QString();
}

int DpFBUserEx::addUserInfo(const QString &name, const QString &descr, const QString &psw, const QString &places)
{
    const QPointer<DpFBUserEx> self(this);
    const QString hashed = hashOfNewPassword(psw);
    if (!self)
        return -1;
    return onOwnAttachment([&](UserExStatements &statements) {
        return statements.addUserInfoHashed(name, descr, psw, hashed, places);
    });
}

bool DpFBUserEx::getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.getUserInfo(id, name, descr, psw, places); });
}

bool DpFBUserEx::updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                                const QString &places)
{
    const QPointer<DpFBUserEx> self(this);
    const QString hashed = psw.isEmpty() ? QString() : hashOfNewPassword(psw);
    if (!self)
        return false;
    return onOwnAttachment([&](UserExStatements &statements) {
        return statements.updateUserInfoHashed(id, name, descr, psw, hashed, places);
    });
}

bool DpFBUserEx::deleteUserInfo(int id)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.deleteUserInfo(id); });
}

// Cards

int DpFBUserEx::getUserIdByCardCode(const QString &code, QString &name)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getUserIdByCardCode(code, name); });
}

int DpFBUserEx::getLoginCardUser(const QString &code, const QDateTime &time, const QString &place, QString &name)
{
    // A closed store answers at once, as the plain operations do.
    if (!isConnected())
        return IWemUserEx::getLoginCardUser(code, time, place, name);
    const QString key = UserExStatements::cardCodeKey(code);
    const QPointer<DpFBUserEx> self(this);
    // Every card presented goes to the log, found or not.
    runAside(
        Access::Write, UserExStatements::logCardNumberSender(),
        [key, time, place](IBPP::Statement &statement) { UserExStatements::logCard(statement, key, time, place); },
        key);
    // No card read must never resolve to a user.
    if (!self || code.isEmpty())
        return -1;
    auto owner = std::make_shared<UserExStatements::CardOwner>();
    if (!runAside(
            Access::Read, UserExStatements::cardOwnerSender(),
            [owner, code](IBPP::Statement &statement) { *owner = UserExStatements::cardOwnerOf(statement, code); },
            code))
        return -1;
    name = owner->name;
    return owner->id;
}

WemUserCardList DpFBUserEx::getUserCardList(int userId)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getUserCardList(userId); });
}

bool DpFBUserEx::addUserCard(int userId, const QString &code)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.addUserCard(userId, code); });
}

bool DpFBUserEx::delUserCard(int userId, const QString &code)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.delUserCard(userId, code); });
}

WemCardConfirmList DpFBUserEx::getCardConfirmList()
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getCardConfirmList(); });
}

// Card log

WemCardLogRecordList DpFBUserEx::getCardLogList()
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getCardLogList(); });
}

bool DpFBUserEx::clearCardLogList()
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.clearCardLogList(); });
}

bool DpFBUserEx::bindCardLogCode(const QString &code)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.bindCardLogCode(code); });
}

bool DpFBUserEx::logCardNumber(const QString &code, const QDateTime &time, const QString &place)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.logCardNumber(code, time, place); });
}

// Memberships

WemUserGroupList DpFBUserEx::getUserGroups(int userId)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getUserGroups(userId); });
}

bool DpFBUserEx::addUserGroup(int userId, int groupId, const QString &places)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.addUserGroup(userId, groupId, places); });
}

bool DpFBUserEx::updateUserGroup(int id, int userId, int groupId, const QString &places)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.updateUserGroup(id, userId, groupId, places); });
}

bool DpFBUserEx::delUserGroup(int id)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.delUserGroup(id); });
}

// Groups

WemRulesGroupList DpFBUserEx::getGroups()
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getGroups(); });
}

bool DpFBUserEx::addGroup(const QString &name, int parentId)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.addGroup(name, parentId); });
}

bool DpFBUserEx::updateGroup(int id, const QString &name, int parentId)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.updateGroup(id, name, parentId); });
}

bool DpFBUserEx::delGroup(int id)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.delGroup(id); });
}

// Rules of users and groups

WemRuleRecordList DpFBUserEx::getUserRules(int userId)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getUserRules(userId); });
}

bool DpFBUserEx::addUserRule(int userId, int ord, const QString &expr, const QString &places, int access)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.addUserRule(userId, ord, expr, places, access); });
}

bool DpFBUserEx::updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places, int access)
{
    return onOwnAttachment([&](UserExStatements &statements) {
        return statements.updateUserRule(id, userId, ord, expr, places, access);
    });
}

bool DpFBUserEx::delUserRule(int id)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.delUserRule(id); });
}

WemRuleRecordList DpFBUserEx::getGroupRules(int groupId)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getGroupRules(groupId); });
}

bool DpFBUserEx::addGroupRule(int groupId, int ord, const QString &expr, int access)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.addGroupRule(groupId, ord, expr, access); });
}

bool DpFBUserEx::updateGroupRule(int id, int groupId, int ord, const QString &expr, int access)
{
    return onOwnAttachment(
        [&](UserExStatements &statements) { return statements.updateGroupRule(id, groupId, ord, expr, access); });
}

bool DpFBUserEx::delGroupRule(int id)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.delGroupRule(id); });
}

// Card confirmations for the editor

WemRuleRecordList DpFBUserEx::getCardRules()
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.getCardRules(); });
}

bool DpFBUserEx::addCardRule(const QString &expr, const QString &places)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.addCardRule(expr, places); });
}

bool DpFBUserEx::updateCardRule(int id, const QString &expr, const QString &places)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.updateCardRule(id, expr, places); });
}

bool DpFBUserEx::delCardRule(int id)
{
    return onOwnAttachment([&](UserExStatements &statements) { return statements.delCardRule(id); });
}
