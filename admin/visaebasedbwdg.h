#pragma once

#include "admin/visaedbsettingswdg.h"

#include <QPointer>

class IDPDBSettings;

// The page of the server and the database path of a provider that keeps them as its
// database settings (the plant base, the thermometry database).
class VisAEBaseDBWdg : public VisAEDBSettingsWdg
{
    Q_OBJECT
public:
    explicit VisAEBaseDBWdg(QWidget *parent = nullptr);

    // Not owned; may be null. The fields show the provider's values.
    void setDBSettings(IDPDBSettings *settings);

protected:
    bool hasProvider() const override;
    QStringList providerValues() const override;
    void setProviderValues(const QStringList &values) override;
    bool saveProvider() override;

private:
    IDPDBSettings *m_settings = nullptr;
    // The object behind the interface: the interface is used only while it lives.
    QPointer<QObject> m_owner;
};
