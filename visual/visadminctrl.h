#pragma once

#include "visual/useractioncontroller.h"

#include <QPointer>
#include <QString>

class VisualProject;

// Guards the way into the project's administration: a logged-in user needs the
// administration right (after the card the user's rules ask for); with nobody logged in
// the operator types the administration password. The controller itself switches
// nothing and records nothing: the calling visual's own action opens what it opens.
//
// The password is kept only as our salted hash of its lower-case form: adminPassword of
// the controller, or, left empty, "PasswordHash" of group "Administration" in the
// station's "wem.ini", whose default is the hash of the historical password. A plain
// text found in either place still works (compared in constant time), and the log asks
// for its hash instead. Entries are lower-cased before the check, as the operators are
// used to; neither an entry nor a stored password is ever logged.
class VisAdminCtrl : public UserActionController
{
    Q_OBJECT
    // A copy through the clipboard keeps the hash, so it is never weaker than its original.
    Q_CLASSINFO("passwordHashes", "adminPassword")
    Q_PROPERTY(QString adminPassword READ adminPassword WRITE setAdminPassword)
public:
    Q_INVOKABLE explicit VisAdminCtrl(QObject *parent = nullptr);

    QString adminPassword() const { return m_adminPassword; }

    // The stored password that applies: the controller's own, else the station's.
    QString effectivePassword() const;
    // The built-in default of the station setting: a hash, never the password itself.
    static QString defaultPasswordHash();
    static QString settingsFile() { return QStringLiteral("wem.ini"); }
    // The operation whose administration right a logged-in user needs; the settings pages
    // that act on the plant ask the same.
    static QString operationName();
    // Whether the entry, lower-cased, matches the stored password (hash or plain). The
    // check runs off the GUI thread while the caller waits with the event loop turning
    // (PasswordCheck): the caller checks that it still lives after the call.
    bool passwordMatches(const QString &entry) const;

    void start(ProcessController *controller) override;
    void workStop() override;
    // The password goes along as it is kept: a copy without it would open with the
    // station's password, often the built-in default, and refuse the original's.
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams) override { return false; }
    bool actionDone(UserActionParams) override { return false; }

public slots:
    void setAdminPassword(QString password) { m_adminPassword = password; }

private:
    bool permittedToUser();
    bool passwordAccepted();

    QString m_adminPassword;
    QPointer<VisualProject> m_project;
    // A password check is under way.
    bool m_checking = false;
};
