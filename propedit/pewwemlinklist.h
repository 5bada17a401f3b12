#pragma once

#include "core/wemlink.h"
#include "propedit/pewlistbutton.h"

#include <QPointer>

#include "core/component.h"

// Cell editor of a link-list row: "Редактировать" opens the link-list dialog on a copy.
class PewWemLinkList : public PewListButton
{
    Q_OBJECT
public:
    explicit PewWemLinkList(QWidget *parent = nullptr);

    void setLinks(const WemLinkList &links, Component *root);
    WemLinkList links() const { return m_links; }

protected:
    QDialog *createDialog() override;
    void takeList(QDialog *dialog) override;

private:
    WemLinkList m_links;
    QPointer<Component> m_root;
};
