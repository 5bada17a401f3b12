/*
 * Binds the common settings form to one kind of provider through a QPointer, which turns null when
 * the provider is deleted. The other overrides dereference it, so hasProvider must have answered
 * true first.
 */
#include "admin/visaefirebirddbwdg.h"

#include "providers/db/dpfirebirddb.h"

VisAEFirebirdDBWdg::VisAEFirebirdDBWdg(QWidget *parent)
    : VisAEDBSettingsWdg(TwinDBFields::labels(), parent)
{
}

void VisAEFirebirdDBWdg::setProvider(DpFirebirdDB *provider)
{
    // Set before fillFields, which asks hasProvider and providerValues about this pointer.
    m_provider = provider;
    fillFields(provider);
}

bool VisAEFirebirdDBWdg::hasProvider() const
{
    return !m_provider.isNull();
}

QStringList VisAEFirebirdDBWdg::providerValues() const
{
    return TwinDBFields::values(m_provider.data());
}

void VisAEFirebirdDBWdg::setProviderValues(const QStringList &values)
{
    TwinDBFields::setValues(m_provider.data(), values);
}

bool VisAEFirebirdDBWdg::saveProvider()
{
    return m_provider->saveRuntimeSettings();
}
