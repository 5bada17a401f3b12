#pragma once

#include "admin/visaepanel.h"

#include <QPointer>

class WemSettings;

// The page of the route editor on the routes database that the sequence-control route
// sets read. The panel holds the database's connection settings only.
class VisAESEQCEditor : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(QString getHost READ getHost WRITE setGetHost)
    Q_PROPERTY(QString getPath READ getPath WRITE setGetPath)
    // Empty user and password: the station's login.
    Q_PROPERTY(QString getUser READ getUser WRITE setGetUser)
    // Never shown on the page and never logged.
    Q_PROPERTY(QString getPassword READ getPassword WRITE setGetPassword)
public:
    Q_INVOKABLE explicit VisAESEQCEditor(QObject *parent);
    Q_INVOKABLE VisAESEQCEditor();

    QString getHost() const { return m_host; }
    void setGetHost(const QString &host) { m_host = host; }
    QString getPath() const { return m_path; }
    void setGetPath(const QString &path) { m_path = path; }
    QString getUser() const { return m_user; }
    void setGetUser(const QString &user) { m_user = user; }
    QString getPassword() const { return m_password; }
    void setGetPassword(const QString &password) { m_password = password; }

    // Keeps the administrator settings only.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    QWidget *createWidget() override;

private:
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password;
    QPointer<WemSettings> m_adminSettings;
};
