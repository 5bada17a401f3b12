/*
 * Decides whether an operator may enter administration, by one of two ways that doAction picks
 * from the kind of the project's current user: a non-zero kind goes through the card and the
 * rights check, kind 0 through the password dialog. The controller can be deleted while either way
 * waits, so both hold a QPointer to it and test that before touching a member again. The project
 * is looked up in start and dropped in workStop; outside that span doAction refuses.
 */
#include "visual/visadminctrl.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/passwordcheck.h"
#include "core/passwordhash.h"
#include "core/settingsfile.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "visual/passworddialog.h"
#include "visual/visgroupctrl.h"

#include <QSettings>

namespace {
const char visAdminOperation[] = "Администрирование";
}

VisAdminCtrl::VisAdminCtrl(QObject *parent)
    : UserActionController(parent)
{
}

QString VisAdminCtrl::defaultPasswordHash()
{
    return QStringLiteral("$pbkdf2-sha256$100000$7T5eT+2wLHhKJnL5SM1Vxw==$4WjEA+4SfezXYyp0XYbD1P19iYar8CkaNoYLdNTDFnY=");
}

QString VisAdminCtrl::effectivePassword() const
{
    // The controller's own password wins outright: the station file is then not even opened.
    if (!m_adminPassword.isEmpty())
        return m_adminPassword;
    const std::unique_ptr<QSettings> ini = settingsfile::open(settingsFile(), WEM_SENDER);
    if (!ini)
        return defaultPasswordHash();
    const QString stored = ini->value(QStringLiteral("Administration/PasswordHash")).toString();
    // Without this test an unreadable file would pass for one that lacks the key. The default
    // applies in both cases, but only here does the log say why.
    if (ini->status() != QSettings::NoError) {
        logWarning(QStringLiteral("Не удалось прочитать файл настроек \"%1\" (ошибка %2); пароль администрирования "
                                  "по умолчанию")
                       .arg(ini->fileName())
                       .arg(int(ini->status())),
                   WEM_SENDER);
        return defaultPasswordHash();
    }
    return stored.isEmpty() ? defaultPasswordHash() : stored;
}

bool VisAdminCtrl::passwordMatches(const QString &entry) const
{
    const QString stored = effectivePassword();
    const QString given = entry.toLower();
    const bool hashed = PasswordHash::isHashed(stored);
    if (!hashed) {
        // A plain one left in a project or the station file: still valid, compared in
        // constant time, and reported so that it is replaced.
        logWarning(QStringLiteral("%1: пароль администрирования хранится открытым текстом; замените его хэшем")
                       .arg(filetext::cut(fullName())),
                   WEM_SENDER);
        if (given.isEmpty())
            return false;
    }
    // Only a plain stored text is lowered. The Base64 parts of a hash are case-sensitive, so a
    // hash goes in unchanged. An entry "Abc" is checked as "abc" either way.
    return PasswordCheck::wait(given, hashed ? stored : stored.toLower()) == PasswordCheck::Outcome::Match;
}

void VisAdminCtrl::start(ProcessController *controller)
{
    UserActionController::start(controller);
    m_project = visualProject();
}

void VisAdminCtrl::workStop()
{
    m_project = nullptr;
    UserActionController::workStop();
}

void VisAdminCtrl::copyContentTo(Component *target)
{
    UserActionController::copyContentTo(target);
    if (auto *other = qobject_cast<VisAdminCtrl *>(target))
        other->setAdminPassword(m_adminPassword);
}

bool VisAdminCtrl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool VisAdminCtrl::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(visual)
    Q_UNUSED(params)
    // A second click while the password is checked: the check under way decides.
    if (!m_project || m_checking)
        return false;
    return m_project->user()->kind != 0 ? permittedToUser() : passwordAccepted();
}

QString VisAdminCtrl::operationName()
{
    return QString::fromUtf8(visAdminOperation);
}

bool VisAdminCtrl::permittedToUser()
{
    const QString operation = operationName();
    const QPointer<VisAdminCtrl> self(this);
    const bool carded = m_project->confirmByCard(operation);
    // The project is tested as well as the controller: a workStop during the card confirmation
    // leaves the controller alive but clears m_project.
    if (!self || !m_project)
        return false;
    // The user is read anew after the card, so the right is tested on whoever is current then. A
    // refused card and a missing right end in the same alarm.
    if (carded && m_project->user()->isPermitted(WemUser::ADMIN, operation))
        return true;
    VisMessageDialog::alarm(QStringLiteral("«Режим аминистрирования проекта»\nНедостаточно прав на выполнение операции!"),
                            QString());
    return false;
}

bool VisAdminCtrl::passwordAccepted()
{
    const QPointer<VisAdminCtrl> self(this);
    PasswordDialog dialog;
    const int result = WemModal::exec(&dialog);
    // The self test covers a controller deleted while the dialog was open; a cancelled dialog ends
    // here too, without a log entry or an alarm.
    if (!self || result != QDialog::Accepted)
        return false;
    bool matches = false;
    {
        // The block bounds the life of the busy mark, which is gone before the result is logged
        // and an alarm opens.
        const PasswordCheck::Busy busy(&dialog);
        // The wait turns the event loop, so another click can reach doAction before the answer;
        // the flag makes that call return false. It is cleared only once self is known to be
        // alive, because it is a member.
        m_checking = true;
        matches = passwordMatches(dialog.password());
        if (!self)
            return false;
        m_checking = false;
    }
    if (matches) {
        logInfo(QStringLiteral("%1: вход в режим администрирования по паролю").arg(filetext::cut(fullName())), WEM_SENDER);
        return true;
    }
    logWarning(QStringLiteral("%1: неправильный пароль администрирования").arg(filetext::cut(fullName())), WEM_SENDER);
    VisMessageDialog::alarm(QStringLiteral("Неправильный пароль!"), QString());
    return false;
}
