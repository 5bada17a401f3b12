#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>

class CompTreeModel;
class CompTreeSelectionModel;
class Component;
class QCheckBox;
class QListWidget;
class QPushButton;

// Collects the components that go to the system clipboard: the tree's selection, on
// request the objects they link to (one level deep) and whole equipment groups instead of
// their members. It fills the caller's list and writes nothing itself.
class BoxCopyWizard : public QDialog
{
    Q_OBJECT
public:
    explicit BoxCopyWizard(QWidget *parent = nullptr);

    // The tree model plays no part; the list is the caller's and is refilled here.
    void setup(CompTreeModel *model, CompTreeSelectionModel *selection, QList<Component *> *list);

    QList<Component *> groups() const;
    QListWidget *componentView() const { return m_componentView; }
    QListWidget *groupView() const { return m_groupView; }
    QCheckBox *linkedBox() const { return m_linked; }
    QCheckBox *groupBox() const { return m_wholeGroups; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

private slots:
    void refreshObjectList();
    void findEqGroup();

private:
    void appendLinkedObjects(Component *component, QSet<Component *> &listed);

    QPointer<CompTreeSelectionModel> m_selection;
    QList<Component *> *m_list = nullptr;
    QList<QPointer<Component>> m_groups;
    QListWidget *m_componentView;
    QListWidget *m_groupView;
    QCheckBox *m_linked;
    QCheckBox *m_wholeGroups;
    QPushButton *m_apply;
    QPushButton *m_cancel;
};
