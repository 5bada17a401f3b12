#pragma once

#include "core/wemlink.h"
#include "propedit/extlistdialog.h"

#include <QPointer>

#include "core/component.h"

// "Редактор списка компонентов": the links of a list with each target's name and full
// name ("nullptr" for an empty or dead link); targets are chosen in the component
// chooser on the tree under root. Insert adds a row.
class ExtWemLinkListDlg : public ExtListDialog
{
    Q_OBJECT
public:
    explicit ExtWemLinkListDlg(QWidget *parent = nullptr);

    void setLinks(const WemLinkList &links, Component *root);
    WemLinkList links() const { return m_links; }

public slots:
    void prmAdd() override;
    void prmEdit() override;

protected:
    int itemCount() const override;
    QString cellText(int row, int column) const override;
    void swapItems(int first, int second) override;
    void removeItem(int row) override;

private:
    WemLinkList m_links;
    QPointer<Component> m_root;
};
