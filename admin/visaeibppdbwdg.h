#pragma once

#include "admin/visaedbsettingswdg.h"

#include <QPointer>

class DpIBPPDB;

// The page of the server and the tag and message databases of a DpIBPPDB.
class VisAEIBPPDBWdg : public VisAEDBSettingsWdg
{
    Q_OBJECT
public:
    explicit VisAEIBPPDBWdg(QWidget *parent = nullptr);

    // Not owned; may be null. The fields show the provider's values.
    void setProvider(DpIBPPDB *provider);

protected:
    bool hasProvider() const override;
    QStringList providerValues() const override;
    void setProviderValues(const QStringList &values) override;
    bool saveProvider() override;

private:
    QPointer<DpIBPPDB> m_provider;
};
