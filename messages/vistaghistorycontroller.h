#pragma once

#include "core/wemlink.h"
#include "visual/useractioncontroller.h"

#include <QPointer>

class TagsListWdg;

// The tag-history controller of a control group: a button or label that names it opens
// a tag list dialog with the groups of "tags_list.ini" in the working folder, reading
// archived values through the provider `getLink` names.
class VisTagHistoryController : public UserActionController
{
    Q_OBJECT
    Q_PROPERTY(WemLink getLink READ getLink WRITE setGetLink)
public:
    Q_INVOKABLE explicit VisTagHistoryController(QObject *parent);
    Q_INVOKABLE VisTagHistoryController();
    ~VisTagHistoryController() override;

    WemLink getLink() const { return m_getLink; }
    void setGetLink(const WemLink &link) { m_getLink = link; }

    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams params) override;
    bool actionDone(UserActionParams params) override;

    // Gives the dialog every group of "tags_list.ini"; a later group of the same name
    // replaces an earlier one.
    static void readTagsList(TagsListWdg *dialog);

    // The dialog opened last; null once it is closed (it frees itself).
    TagsListWdg *lastDialog() const;

private:
    WemLink m_getLink;
    QPointer<TagsListWdg> m_lastDialog;
};
