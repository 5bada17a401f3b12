/*
 * Fits the shared database settings page to one DpIBPPDB: TwinDBFields supplies the field labels
 * and moves the values both ways as one string list.
 */
#include "admin/visaeibppdbwdg.h"

#include "providers/db/dpibppdb.h"

VisAEIBPPDBWdg::VisAEIBPPDBWdg(QWidget *parent)
    : VisAEDBSettingsWdg(TwinDBFields::labels(), parent)
{
}

void VisAEIBPPDBWdg::setProvider(DpIBPPDB *provider)
{
    m_provider = provider;
    fillFields(provider);
}

bool VisAEIBPPDBWdg::hasProvider() const
{
    return !m_provider.isNull();
}

QStringList VisAEIBPPDBWdg::providerValues() const
{
    return TwinDBFields::values(m_provider.data());
}

void VisAEIBPPDBWdg::setProviderValues(const QStringList &values)
{
    TwinDBFields::setValues(m_provider.data(), values);
}

// Uses m_provider unchecked, so it may be called only while hasProvider() is true.
bool VisAEIBPPDBWdg::saveProvider()
{
    return m_provider->saveRuntimeSettings();
}
