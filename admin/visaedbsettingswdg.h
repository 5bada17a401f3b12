#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class ProviderLinkLabel;
class QLineEdit;
class QPushButton;

// Base of the database pages: one field per label and "Сохранить настройки". Saving
// takes the fields into the provider and writes its run-time settings; where they did not
// reach the settings file the provider keeps its former values (what the file does not
// hold must not take effect at the next attach either) and the administrator is told.
class VisAEDBSettingsWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEDBSettingsWdg(const QStringList &labels, QWidget *parent = nullptr);

    QLineEdit *field(int index) const { return m_fields.value(index); }
    QPushButton *saveButton() const { return m_save; }
    // Under the fields: why the provider has no link to its database; hidden while it has.
    ProviderLinkLabel *linkStateLabel() const { return m_linkState; }

protected:
    // Whether a provider stands behind the page (it may go while the page is open).
    virtual bool hasProvider() const = 0;
    // The provider's values, one per field, and their opposite.
    virtual QStringList providerValues() const = 0;
    virtual void setProviderValues(const QStringList &values) = 0;
    // The provider's own save of its run-time settings.
    virtual bool saveProvider() = 0;
    // Fills the fields from the provider (the object behind the page; may be null), and
    // watches its link; empty without one.
    void fillFields(QObject *provider);

private slots:
    void saveDBSettings();

private:
    QList<QLineEdit *> m_fields;
    QPushButton *m_save;
    ProviderLinkLabel *m_linkState;
};

// The message-and-tag database providers share the fields "Сервер", "База тегов" and
// "База сообщений" and their property names.
namespace TwinDBFields {
inline QStringList labels()
{
    return {QStringLiteral("Сервер"), QStringLiteral("База тегов"), QStringLiteral("База сообщений")};
}
template<class Provider>
QStringList values(const Provider *provider)
{
    return {provider->host(), provider->dbTags(), provider->dbMessages()};
}
template<class Provider>
void setValues(Provider *provider, const QStringList &values)
{
    provider->setHost(values.value(0));
    provider->setDbTags(values.value(1));
    provider->setDbMessages(values.value(2));
}
} // namespace TwinDBFields
