/*
 * Lays out a tree view under a tool bar and a caption for the current component, and turns the
 * user's gestures into signals. Double clicks, the tree's move signals and the menu's own actions
 * end in the same few signals, so the owner answers each operation in one place. The owner hands
 * in the model, the selection model and the extra actions through the setters, and the context
 * menu is put together from them anew at each request. The window geometry is read from the
 * settings in the constructor and written back on close.
 */
#include "editor/comptreedialog.h"

#include "core/component.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/wemtreeview.h"
#include "visual/visbase.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString treeDialogGroup = QStringLiteral("ProjectInspector");

} // namespace

// A null settings pointer is allowed: the geometry is then neither read nor saved. Otherwise the
// pointer is used again in closeEvent, so the settings must still exist then.
CompTreeDialog::CompTreeDialog(QWidget *parent, QSettings *settings)
    : QDialog(parent)
    , m_settings(settings)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(new QLabel(QStringLiteral("Текущий: "), this));
    m_current = new QLabel(this);
    // Component names come from the project file.
    m_current->setTextFormat(Qt::PlainText);
    row->addWidget(m_current);
    row->addStretch();

    m_tree = new WemTreeView(this);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setHeaderHidden(true);
    connect(m_tree, &WemTreeView::currentItemChanged, this, &CompTreeDialog::currentChanged);
    // Signal to signal: the clicked index is dropped on the way, so a receiver of showEditor has
    // to ask the tree which component is meant.
    connect(m_tree, &QTreeView::doubleClicked, this, &CompTreeDialog::showEditor);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CompTreeDialog::createPopUpMenu);
    connect(m_tree, &WemTreeView::moveUp, this, &CompTreeDialog::moveComponentUp);
    connect(m_tree, &WemTreeView::moveDown, this, &CompTreeDialog::moveComponentDown);

    m_toolBar = new QToolBar(this);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(5, 5, 5, 5);
    inner->setSpacing(3);
    inner->addLayout(row);
    inner->addWidget(m_tree);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_toolBar);
    layout->addLayout(inner);

    // The stored default of the shared key, 50 by 100, would cut the captions: without a
    // stored geometry the dialog opens at the size its layout asks for.
    if (m_settings && m_settings->contains(treeDialogGroup + QStringLiteral("/Geometry")))
        placeOnScreen(this, m_settings->value(treeDialogGroup + QStringLiteral("/Geometry"), QRect(10, 10, 50, 100)).toRect());
    createActions();
}

void CompTreeDialog::setModel(QAbstractItemModel *model, QItemSelectionModel *selectionModel)
{
    // The model goes first: setting it gives the view a fresh selection model, which would
    // displace a shared one set earlier, and a view refuses a selection model that works on
    // another model. With a null selectionModel the view keeps its own.
    m_tree->setModel(model);
    if (selectionModel)
        m_tree->setSelectionModel(selectionModel);
}

// Neither the tool bar nor the menu takes ownership of the action. A null one is left out of the
// context menu.
void CompTreeDialog::setEditAction1(QAction *action)
{
    m_edit1 = action;
    if (action)
        m_toolBar->addAction(action);
}

void CompTreeDialog::setEditAction2(QAction *action)
{
    m_edit2 = action;
    if (action)
        m_toolBar->addAction(action);
}

void CompTreeDialog::setEditAction3(QAction *action)
{
    m_edit3 = action;
}

void CompTreeDialog::setVisualAction1(QAction *action)
{
    m_visual1 = action;
}

void CompTreeDialog::setVisualAction2(QAction *action)
{
    m_visual2 = action;
}

// The actions are children of the dialog and live as long as it does, so successive context menus
// can show the same ones.
void CompTreeDialog::createActions()
{
    auto make = [this](const QString &text) {
        auto *a = new QAction(text, this);
        a->setStatusTip(text);
        return a;
    };
    m_add = make(QStringLiteral("Добавить"));
    connect(m_add, &QAction::triggered, this, &CompTreeDialog::componentAdd);
    m_delete = make(QStringLiteral("Удалить"));
    connect(m_delete, &QAction::triggered, this, &CompTreeDialog::componentDelete);
    m_properties = make(QStringLiteral("Свойства"));
    connect(m_properties, &QAction::triggered, this, &CompTreeDialog::showEditor);
    m_show = make(QStringLiteral("Отобразить"));
    connect(m_show, &QAction::triggered, this, &CompTreeDialog::showVisual);
    m_up = make(QStringLiteral("Вверх"));
    connect(m_up, &QAction::triggered, this, &CompTreeDialog::moveComponentUp);
    m_down = make(QStringLiteral("Вниз"));
    connect(m_down, &QAction::triggered, this, &CompTreeDialog::moveComponentDown);
}

void CompTreeDialog::moveComponentUp()
{
    emit moveComponent(true);
}

void CompTreeDialog::moveComponentDown()
{
    emit moveComponent(false);
}

void CompTreeDialog::currentChanged(const QModelIndex &current, const QModelIndex &)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside a component name stays
    // plain text.
    if (Component *c = CompTreeModel::componentOf(current))
        m_current->setText(QStringLiteral("%1 (%2)").arg(filetext::cut(c->objectName()),
                                                         QString::fromLatin1(c->metaObject()->className())));
    else
        m_current->clear();
}

void CompTreeDialog::createPopUpMenu(QPoint aPos)
{
    // The menu lives on the stack and only borrows its actions; they remain for the next request.
    QMenu menu(this);
    menu.addAction(m_add);
    for (QAction *a : {m_edit1, m_edit2, m_edit3})
        if (a)
            menu.addAction(a);
    menu.addAction(m_delete);
    menu.addAction(m_properties);
    // The display and order entries need a visual component as the current one. The cast of a null
    // component is null too, so without a current row they are left out.
    if (qobject_cast<VisBase *>(CompTreeModel::componentOf(m_tree->currentIndex()))) {
        menu.addSeparator();
        menu.addAction(m_show);
        menu.addSeparator();
        if (m_visual1)
            menu.addAction(m_visual1);
        menu.addAction(m_up);
        menu.addAction(m_down);
        if (m_visual2)
            menu.addAction(m_visual2);
    }
    // A scroll area reports the position in viewport coordinates, so the viewport has to map it;
    // the tree's own origin can differ by its frame.
    WemModal::execMenu(&menu, m_tree->viewport()->mapToGlobal(aPos));
}

void CompTreeDialog::closeEvent(QCloseEvent *event)
{
    if (m_settings)
        m_settings->setValue(treeDialogGroup + QStringLiteral("/Geometry"), geometry());
    QDialog::closeEvent(event);
}
