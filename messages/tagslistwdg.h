#pragma once

#include <QDialog>
#include <QMap>
#include <QPair>
#include <QString>

class ITagsHistViewer;
class IWemTagHistory;
class QTreeWidget;
class QTreeWidgetItem;

// The tag list dialog: named tag groups in a tree beside a tag-history viewer (the
// snapshot table). A click on a group loads its tags and column titles into the viewer.
class TagsListWdg : public QDialog
{
    Q_OBJECT
public:
    explicit TagsListWdg(QWidget *parent = nullptr);
    ~TagsListWdg() override;

    // May be null: the viewer then reads nothing.
    void setTagHistory(IWemTagHistory *history);
    // Replaces a group of the same name.
    void addGroup(const QString &name, const QString &tags, const QString &legend);

    ITagsHistViewer *viewer() const { return m_viewer; }
    QTreeWidget *tree() const { return m_tree; }
    QStringList groupNames() const { return m_groups.keys(); }
    QPair<QString, QString> group(const QString &name) const { return m_groups.value(name); }

public slots:
    void clickeItem(QTreeWidgetItem *item, int column);
    // Enter does not close the dialog.
    void accept() override;
    // Escape and the title bar close the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ITagsHistViewer *m_viewer = nullptr;
    QTreeWidget *m_tree = nullptr;
    // Name -> tags text, legend text.
    QMap<QString, QPair<QString, QString>> m_groups;
};
