/*
 * Shows the host and database name of a user store in two fields and writes them back when the
 * button is pressed. setProvider() fills the fields; saveDBSettings() moves their text into the
 * store, asks it to save, and puts the old values back if that fails. The store is held by a
 * QPointer, so a page that outlives it finds null and a click does nothing.
 */
#include "users/visaefbuserexwdg.h"

#include "core/vismessagedialog.h"
#include "users/dpfbuserex.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString fbUserExSettingsTitle = QStringLiteral("WEM - Настройки базы пользователей");
} // namespace

VisAEFbUserExWdg::VisAEFbUserExWdg(QWidget *parent)
    : QFrame(parent)
    , m_host(new QLineEdit(this))
    , m_database(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("Сохранить настройки"), this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(new QLabel(QStringLiteral("Сервер"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(m_host, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("База"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(m_database, 1, 1);
    // The empty row 3 takes the spare height and pushes the button to the bottom edge.
    grid->setRowStretch(3, 1);
    grid->addWidget(m_save, 4, 0, 1, 2, Qt::AlignRight);
    connect(m_save, &QPushButton::clicked, this, &VisAEFbUserExWdg::saveDBSettings);
}

void VisAEFbUserExWdg::setProvider(DpFBUserEx *provider)
{
    m_provider = provider;
    if (!m_provider)
        return;
    m_host->setText(m_provider->host());
    m_database->setText(m_provider->dbName());
}

void VisAEFbUserExWdg::saveDBSettings()
{
    if (!m_provider)
        return;
    // Tested before the store is touched, so this refusal needs no rollback.
    if (!m_provider->canSaveSettings()) {
        VisMessageDialog::warning(QStringLiteral("Проект не запущен: настройки базы пользователей не сохранены."),
                                  fbUserExSettingsTitle, this);
        return;
    }
    // saveSettings() takes no arguments, so the new values have to be in the store first; the old
    // ones are kept for a failed write.
    const QString oldHost = m_provider->host();
    const QString oldDatabase = m_provider->dbName();
    m_provider->setHost(m_host->text());
    m_provider->setDbName(m_database->text());
    if (m_provider->saveSettings())
        return;
    // What the file does not hold must not take effect either.
    m_provider->setHost(oldHost);
    m_provider->setDbName(oldDatabase);
    VisMessageDialog::warning(QStringLiteral("Не удалось записать настройки базы пользователей в файл настроек проекта."),
                              fbUserExSettingsTitle, this);
}
