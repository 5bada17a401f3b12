/*
 * Lets the user choose a receiver in a tree and one of its public slots in a list. A new current
 * row in the tree refills the list, and the choice is copied into the result only when "Ok" is
 * clicked. The result outlives the closing of the dialog, until the next "Ok" or clearResult; its
 * receiver is a QPointer and turns null if the component is deleted.
 */
#include "editor/actions/wemslotsviewer.h"

#include "core/component.h"
#include "editor/actions/compslotsmodel.h"
#include "editor/actions/receivertree.h"
#include "editor/comptreemodel.h"
#include "editor/wemtreeview.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

WemSlotsViewer::WemSlotsViewer(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Инспектор слотов"));
    m_slotsModel = new CompSlotsModel(this);
    m_slotsView = new QListView(this);
    m_slotsView->setModel(m_slotsModel);
    m_treeModel = new CompTreeModel(this);
    m_tree = new WemTreeView(this);
    m_tree->setModel(m_treeModel);
    m_tree->setHeaderHidden(true);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(1);
    lists->setContentsMargins(2, 2, 2, 2);
    lists->addWidget(m_slotsView);
    lists->addWidget(m_tree);
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(10);
    buttons->addStretch();
    auto *ok = new QPushButton(tr("Ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(m_tree, &WemTreeView::currentItemChanged, this, &WemSlotsViewer::currentReciverChanged);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // "Ok" is not tied to accept directly: prepareOutPutData stores the result and then emits
    // slotsPrepared, which accepts. Handlers of accepted() therefore read the new result, not the
    // last one.
    connect(ok, &QPushButton::clicked, this, &WemSlotsViewer::prepareOutPutData);
    connect(this, &WemSlotsViewer::slotsPrepared, this, &QDialog::accept);
}

void WemSlotsViewer::setRoot(Component *root)
{
    m_root = root;
    followReceivers();
}

void WemSlotsViewer::setSenderSelectionModel(QItemSelectionModel *model)
{
    if (m_senderSelection)
        disconnect(m_senderSelection, nullptr, this, nullptr);
    m_senderSelection = model;
    if (model)
        connect(model, &QItemSelectionModel::currentChanged, this, &WemSlotsViewer::currentSenderChanged);
    followReceivers();
}

void WemSlotsViewer::followReceivers()
{
    // Once the tree's rows are replaced no receiver is current, so its slots must not stay on
    // offer.
    if (showReceiverTree(m_tree, m_treeModel, m_root, m_senderSelection))
        m_slotsModel->setObject(nullptr);
}

// Cancelling keeps the previous result, so a dialog used again needs this call to tell a fresh
// choice from an old one.
void WemSlotsViewer::clearResult()
{
    m_receiver = nullptr;
    m_slot.clear();
}

void WemSlotsViewer::currentReciverChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    m_slotsModel->setObject(CompTreeModel::componentOf(current));
}

void WemSlotsViewer::currentSenderChanged()
{
    // The viewer offers the same receivers whatever the sender is.
}

void WemSlotsViewer::prepareOutPutData()
{
    // Either half can be missing: without a current slot the signature is empty, and without a
    // receiver the pointer is null. The dialog is accepted all the same, so acceptance alone does
    // not mean a complete choice.
    m_receiver = qobject_cast<Component *>(m_slotsModel->object());
    m_slot = m_slotsView->currentIndex().data().toString();
    emit slotsPrepared();
}

Component *WemSlotsViewer::receiver() const
{
    return m_receiver;
}
