#pragma once

#include <QDialog>
#include <QPointer>

class CompSignalsModel;
class CompSlotsModel;
class CompTreeModel;
class Component;
class QItemSelectionModel;
class QListView;
class QPushButton;
class QSettings;
class QTreeView;
class WemTreeView;

// "Инспектор действий": the stored actions of the current component of a component tree
// (the sender), with a tree of receivers, the chosen receiver's public slots and the
// buttons "Добавить" and "Удалить". It keeps its position in group "SignalsEditor".
class CompSignalsEditor : public QDialog
{
    Q_OBJECT
public:
    CompSignalsEditor(QWidget *parent, QSettings *settings);

    void setSenderSelectionModel(QItemSelectionModel *model);
    // The receiver tree follows the project's tree when the sender's selection model
    // works on one with this root, and is rebuilt at every call otherwise.
    void setReceiverRoot(Component *root);

    Component *sender() const;
    CompSignalsModel *signalsModel() const { return m_signalsModel; }
    QTreeView *signalsView() const { return m_signalsView; }
    QListView *slotsView() const { return m_slotsView; }
    WemTreeView *receiverTree() const { return m_tree; }

signals:
    // An action was added to the sender or removed from it: the project changed.
    void actionsChanged();

public slots:
    void currentReciverChanged(const QModelIndex &current, const QModelIndex &previous);
    void currentSenderChanged();

private slots:
    bool addNewAction();
    bool removeAction();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void followReceivers();

    QPointer<Component> m_sender;
    QPointer<Component> m_receiverRoot;
    CompSignalsModel *m_signalsModel;
    CompSlotsModel *m_slotsModel;
    CompTreeModel *m_receiverModel;
    QPointer<QItemSelectionModel> m_senderSelection;
    QTreeView *m_signalsView;
    QListView *m_slotsView;
    WemTreeView *m_tree;
    QSettings *m_settings;
};
