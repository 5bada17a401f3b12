#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// The settings page of an extended user store: where its database lives.
class VisAEFbUserEx : public VisAEPanel
{
    Q_OBJECT
    // The store (a DpFBUserEx) whose server and database the page edits.
    Q_PROPERTY(WemLink userExDB READ userExDB WRITE setUserExDB)
public:
    Q_INVOKABLE explicit VisAEFbUserEx(QObject *parent = nullptr);

    WemLink userExDB() const { return m_userExDB; }
    void setUserExDB(const WemLink &link) { m_userExDB = link; }

    // The panel's copy, and the link: the copy edits the same store.
    void copyContentTo(Component *target) override;
    // Only under a VisAdminSettingsEditor.
    bool canBeChildOf(Component *parent, int mode) override;
    // A VisAEFbUserExWdg on the linked store; its fields stay empty without one.
    QWidget *createWidget() override;

private:
    WemLink m_userExDB;
};
