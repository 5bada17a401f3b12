#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class CompSlotsModel;
class CompTreeModel;
class Component;
class QItemSelectionModel;
class QListView;
class WemTreeView;

// "Инспектор слотов": the user picks a receiver in the project's tree and one of its
// public slots. "Ok" stores both and accepts the dialog, so a handler of accepted() finds
// them in receiver() and slotSignature(); "Отмена" leaves the last result as it was.
class WemSlotsViewer : public QDialog
{
    Q_OBJECT
public:
    explicit WemSlotsViewer(QWidget *parent = nullptr);

    // The receiver tree follows the project's tree when the sender's selection model
    // works on one with this root, and is rebuilt at every call otherwise.
    void setRoot(Component *root);
    void setSenderSelectionModel(QItemSelectionModel *model);

    QString slotSignature() const { return m_slot; }
    // Null also when the receiver was deleted after the choice.
    Component *receiver() const;
    void clearResult();

    CompSlotsModel *slotsModel() const { return m_slotsModel; }
    QListView *slotsView() const { return m_slotsView; }
    WemTreeView *receiverTree() const { return m_tree; }

signals:
    void slotsPrepared();

public slots:
    void currentReciverChanged(const QModelIndex &current, const QModelIndex &previous);
    void currentSenderChanged();
    void prepareOutPutData();

private:
    void followReceivers();

    QPointer<Component> m_receiver;
    QPointer<Component> m_root;
    CompSlotsModel *m_slotsModel;
    CompTreeModel *m_treeModel;
    QPointer<QItemSelectionModel> m_senderSelection;
    QListView *m_slotsView;
    WemTreeView *m_tree;
    QString m_slot;
};
