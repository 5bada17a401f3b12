#pragma once

#include "admin/visaedbsettingswdg.h"

#include <QPointer>

class DpFirebirdDB;

// The page of the server and the tag and message databases of a DpFirebirdDB.
class VisAEFirebirdDBWdg : public VisAEDBSettingsWdg
{
    Q_OBJECT
public:
    explicit VisAEFirebirdDBWdg(QWidget *parent = nullptr);

    // Not owned; may be null. The fields show the provider's values.
    void setProvider(DpFirebirdDB *provider);

protected:
    bool hasProvider() const override;
    QStringList providerValues() const override;
    void setProviderValues(const QStringList &values) override;
    bool saveProvider() override;

private:
    QPointer<DpFirebirdDB> m_provider;
};
