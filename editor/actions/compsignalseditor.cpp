/*
 * Connects three views: the sender's signals with their stored actions, the receiver tree, and the
 * chosen receiver's slots. A new current row in the sender's selection model resets the signals
 * model, and a new current row in the receiver tree refills the slots list. The add button reads
 * the current rows of both lists and hands them, with the receiver, to the signals model, which
 * edits the sender and reports back through actionsChanged. The sender, receiver root and
 * selection model are held as QPointers, so each reads as null once deleted.
 */
#include "editor/actions/compsignalseditor.h"

#include "core/component.h"
#include "core/wemfunctions.h"
#include "editor/actions/compsignalsmodel.h"
#include "editor/actions/compslotsmodel.h"
#include "editor/actions/receivertree.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/wemtreeview.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString signalsEditorGroup = QStringLiteral("SignalsEditor");
}

CompSignalsEditor::CompSignalsEditor(QWidget *parent, QSettings *settings)
    : QDialog(parent)
    , m_settings(settings)
{
    // The settings may be null: the dialog then opens wherever the window system puts it, and
    // closeEvent stores nothing.
    if (m_settings) {
        m_settings->beginGroup(signalsEditorGroup);
        placeOnScreen(this, m_settings->value(QStringLiteral("Position"), QPoint(50, 100)).toPoint());
        m_settings->endGroup();
    }
    setWindowTitle(QStringLiteral("Инспектор действий"));

    m_signalsModel = new CompSignalsModel(this);
    m_signalsView = new QTreeView(this);
    m_signalsView->setModel(m_signalsModel);
    m_slotsModel = new CompSlotsModel(this);
    m_slotsView = new QListView(this);
    m_slotsView->setModel(m_slotsModel);
    auto *add = new QPushButton(QStringLiteral("Добавить"), this);
    auto *remove = new QPushButton(QStringLiteral("Удалить"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(m_signalsView);
    column->addWidget(m_slotsView);
    column->addLayout(buttons);

    m_receiverModel = new CompTreeModel(this);
    m_tree = new WemTreeView(this);
    m_tree->setModel(m_receiverModel);
    m_tree->setHeaderHidden(true);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(column);
    layout->addWidget(m_tree);

    connect(m_tree, &WemTreeView::currentItemChanged, this, &CompSignalsEditor::currentReciverChanged);
    connect(add, &QPushButton::clicked, this, &CompSignalsEditor::addNewAction);
    connect(remove, &QPushButton::clicked, this, &CompSignalsEditor::removeAction);
    connect(m_signalsModel, &CompSignalsModel::actionsChanged, this, &CompSignalsEditor::actionsChanged);
}

void CompSignalsEditor::setSenderSelectionModel(QItemSelectionModel *model)
{
    // Without this cut, a tree shown earlier would go on changing the sender. It drops every
    // connection from the old selection model to this dialog.
    if (m_senderSelection)
        disconnect(m_senderSelection, nullptr, this, nullptr);
    m_senderSelection = model;
    if (model)
        connect(model, &QItemSelectionModel::currentChanged, this, &CompSignalsEditor::currentSenderChanged);
    // currentChanged tells only of later changes, so the component already current is read here by
    // hand.
    currentSenderChanged();
    followReceivers();
}

void CompSignalsEditor::setReceiverRoot(Component *root)
{
    m_receiverRoot = root;
    followReceivers();
}

void CompSignalsEditor::followReceivers()
{
    // A replaced tree has lost its current row. The slots list is emptied with it, or the add
    // button could still link to a receiver that is no longer chosen.
    if (showReceiverTree(m_tree, m_receiverModel, m_receiverRoot, m_senderSelection))
        m_slotsModel->setObject(nullptr);
}

void CompSignalsEditor::currentSenderChanged()
{
    // A selection model of another type, or none, gives a null sender, which leaves the signals
    // model without rows.
    auto *selection = qobject_cast<CompTreeSelectionModel *>(m_senderSelection.data());
    m_sender = selection ? selection->currentComponent() : nullptr;
    m_signalsModel->setObject(m_sender);
}

void CompSignalsEditor::currentReciverChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    m_slotsModel->setObject(CompTreeModel::componentOf(current));
}

bool CompSignalsEditor::addNewAction()
{
    // Nothing is checked here: without a current slot the text is empty, without a receiver the
    // cast gives null, and addAction refuses both.
    return m_signalsModel->addAction(m_signalsView->currentIndex(), m_slotsView->currentIndex().data().toString(),
                                     qobject_cast<Component *>(m_slotsModel->object()));
}

bool CompSignalsEditor::removeAction()
{
    return m_signalsModel->removeAction(m_signalsView->currentIndex());
}

void CompSignalsEditor::closeEvent(QCloseEvent *event)
{
    if (m_settings) {
        m_settings->beginGroup(signalsEditorGroup);
        m_settings->setValue(QStringLiteral("Position"), pos());
        m_settings->endGroup();
    }
    QDialog::closeEvent(event);
}

Component *CompSignalsEditor::sender() const
{
    return m_sender;
}
