#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// The page of the operator's tag lists in "tags_list.ini" of the working folder, which
// the tag-history controls read.
class VisAETagsList : public VisAEPanel
{
    Q_OBJECT
    // Kept in the project file with the panel; the page does not use it.
    Q_PROPERTY(WemLink getDataLink READ getDataLink WRITE setGetDataLink)
public:
    Q_INVOKABLE explicit VisAETagsList(QObject *parent);
    Q_INVOKABLE VisAETagsList();

    WemLink getDataLink() const { return m_dataLink; }
    void setGetDataLink(const WemLink &link) { m_dataLink = link; }

    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    QWidget *createWidget() override;

private:
    WemLink m_dataLink;
};
