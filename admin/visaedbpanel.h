#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// Base of the database panels: the link to the database provider whose server and paths
// the page moves. The concrete panels differ only in the provider they accept.
class VisAEDBPanel : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink firebirdDB READ firebirdDB WRITE setFirebirdDB)
public:
    explicit VisAEDBPanel(QObject *parent = nullptr);

    WemLink firebirdDB() const { return m_firebirdDB; }
    void setFirebirdDB(const WemLink &link) { m_firebirdDB = link; }

    // Only under a VisAdminSettingsEditor.
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

private:
    WemLink m_firebirdDB;
};
