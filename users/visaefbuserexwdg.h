#pragma once

#include <QFrame>
#include <QPointer>

class DpFBUserEx;
class QLineEdit;
class QPushButton;

// The page that edits the server and the database of an extended user store and saves
// them as the store's run-time settings ("Host" and "Database" under its full name in the
// running project's settings). The values apply at the store's next connection.
class VisAEFbUserExWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEFbUserExWdg(QWidget *parent = nullptr);

    // Not owned; may be null. The fields show the store's values.
    void setProvider(DpFBUserEx *provider);

    QLineEdit *hostEdit() const { return m_host; }
    QLineEdit *databaseEdit() const { return m_database; }
    QPushButton *saveButton() const { return m_save; }

public slots:
    // Takes the fields into the store and saves them. Where they cannot be saved (the
    // project does not run, or the file cannot be written) the store keeps its values
    // and the administrator is told.
    void saveDBSettings();

private:
    QLineEdit *m_host;
    QLineEdit *m_database;
    QPushButton *m_save;
    QPointer<DpFBUserEx> m_provider;
};
