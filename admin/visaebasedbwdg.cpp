/*
 * Supplies the base page with two fields, host and database. The captions, providerValues and
 * setProviderValues must keep the same order, since values are matched by position.
 */
#include "admin/visaebasedbwdg.h"

#include "providers/db/idpdbsettings.h"

VisAEBaseDBWdg::VisAEBaseDBWdg(QWidget *parent)
    : VisAEDBSettingsWdg({QStringLiteral("Сервер"), QStringLiteral("База данных")}, parent)
{
}

void VisAEBaseDBWdg::setDBSettings(IDPDBSettings *settings)
{
    m_settings = settings;
    // The cross cast finds the object whose deletion m_owner can notice; null settings give a null
    // owner.
    m_owner = dynamic_cast<QObject *>(settings);
    fillFields(m_owner);
}

bool VisAEBaseDBWdg::hasProvider() const
{
    return m_settings && m_owner;
}

QStringList VisAEBaseDBWdg::providerValues() const
{
    return {m_settings->host(), m_settings->dataBase()};
}

void VisAEBaseDBWdg::setProviderValues(const QStringList &values)
{
    m_settings->setHost(values.value(0));
    m_settings->setDataBase(values.value(1));
}

bool VisAEBaseDBWdg::saveProvider()
{
    return m_settings->saveRuntimeSettings();
}
