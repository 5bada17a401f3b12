/*
 * Lets the user pick one component from a tree and hands it back through the tree's current row.
 * The caller sets the root, runs the dialog and, once it is accepted, reads selectedComponent(),
 * which also stores the path that the next setRoot() selects. Search hits move the same current
 * row, so a hit is chosen like a row clicked by hand. The window's geometry is kept in the
 * application settings between dialogs.
 */
#include "editor/getcompdialog.h"

#include "app/mainwindow.h"
#include "app/searchdialog.h"
#include "core/component.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/equipmentsearch.h"
#include "editor/wemtreeview.h"
#include "equipment/equipmentproject.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
const QString settingsKey = QStringLiteral("GetCompDialog/Geometry");

// Whether every name from the root down to the component can stand in a path.
bool hasPlainPath(Component *root, Component *component)
{
    // The root's own name is not checked, as the path is relative to it. A "/" inside a name would
    // read as a separator when the path is resolved later.
    for (QObject *o = component; o && o != root; o = o->parent())
        if (o->objectName().contains(QLatin1Char('/')))
            return false;
    return true;
}
} // namespace

QString &GetCompDialog::lastChosenPath()
{
    static QString path;
    return path;
}

GetCompDialog::GetCompDialog(QWidget *parent)
    : QDialog(parent)
    , m_model(new CompTreeModel(this))
    , m_view(new WemTreeView(this))
    , m_zero(new QPushButton(QStringLiteral("0"), this))
    , m_ok(new QPushButton(QStringLiteral("Ok"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_search(new QShortcut(QKeySequence(QStringLiteral("Alt+F")), this))
    , m_next(new QShortcut(QKeySequence(Qt::Key_F3), this))
{
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    connect(m_view, &QTreeView::doubleClicked, this, &GetCompDialog::tvDoubleClicked);
    connect(m_zero, &QPushButton::clicked, this, &GetCompDialog::btnZeroClicked);
    connect(m_ok, &QPushButton::clicked, this, &GetCompDialog::btnOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &GetCompDialog::btnCancelClicked);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_zero);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    setMinimumSize(250, 100);
    m_ok->setFocus();
    connect(m_search, &QShortcut::activated, this, &GetCompDialog::on_search_called);
    connect(m_next, &QShortcut::activated, this, &GetCompDialog::next_found);
    setWindowTitle(QStringLiteral("Выбор компонента"));
}

// Saving here covers every way of leaving the dialog, as long as it is destroyed while the
// settings still exist.
GetCompDialog::~GetCompDialog()
{
    if (QSettings *settings = applicationSettings())
        settings->setValue(settingsKey, geometry());
}

void GetCompDialog::setRoot(Component *root)
{
    // The model needs the new root first, because selectComponent() looks the component up in the
    // model.
    m_model->setRoot(root);
    if (root && !lastChosenPath().isEmpty())
        selectComponent(findByRelativePath(root, lastChosenPath()));
}

void GetCompDialog::selectComponent(Component *component)
{
    const QModelIndex index = componentIndex(m_model, component);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

// Reading has a side effect: with no current row the remembered path is emptied. Cancel leaves the
// current row in place, so the caller must check the dialog's result before using the component.
Component *GetCompDialog::selectedComponent()
{
    Component *component = CompTreeModel::componentOf(m_view->currentIndex());
    Component *root = m_model->root();
    lastChosenPath() = component && hasPlainPath(root, component) ? relativePath(root, component) : QString();
    return component;
}

void GetCompDialog::btnZeroClicked()
{
    // Clearing the row before accepting makes "0" an accepted choice of no component, which the
    // caller can tell from Cancel by the result.
    m_view->setCurrentIndex(QModelIndex());
    accept();
}

void GetCompDialog::btnOkClicked()
{
    accept();
}

void GetCompDialog::btnCancelClicked()
{
    reject();
}

void GetCompDialog::tvDoubleClicked(const QModelIndex &index)
{
    // The double click has already made the row current, and selectedComponent() reads it from
    // there.
    Q_UNUSED(index)
    accept();
}

void GetCompDialog::on_search_called()
{
    Component *root = m_model->root();
    QObject *start = root;
    // The search starts at the first equipment project directly under the root, or at the root
    // itself when there is none.
    if (root)
        for (QObject *child : root->children())
            if (qobject_cast<EquipmentProject *>(child)) {
                start = child;
                break;
            }
    m_found.clear();
    // Stays the search text when the search dialog is not accepted; the search below still runs
    // with it.
    QString text = QStringLiteral("----");
    auto *search = new SearchDialog(nullptr, QStringLiteral("Устройств"));
    search->move(pos() + QPoint(width() / 2, height() / 2));
    // The search dialog runs its own event loop, in which this dialog or the start object may be
    // destroyed. Both are checked before any member is used again. The search dialog has no
    // parent, so it outlives this one and can still be read and released.
    QPointer<GetCompDialog> self(this);
    QPointer<QObject> guardedStart(start);
    if (WemModal::exec(search) == QDialog::Accepted)
        text = search->textLine()->text();
    search->deleteLater();
    if (!self || !guardedStart)
        return;
    searchEquipmentNames(start, text, [this](Component *hit) { selectComponent(hit); }, m_found);
}

void GetCompDialog::next_found()
{
    // A null hit leaves the current row where it is.
    if (Component *hit = takeLastHit(m_found))
        selectComponent(hit);
}

void GetCompDialog::keyPressEvent(QKeyEvent *event)
{
    // Accepts directly, because QDialog would click its default button on Enter. Other keys, such
    // as Escape, keep their usual handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GetCompDialog::closeEvent(QCloseEvent *event)
{
    // A dialog shown again after being closed must not offer F3 the hits of the earlier search.
    m_found.clear();
    QDialog::closeEvent(event);
}

void GetCompDialog::showEvent(QShowEvent *event)
{
    // The stored geometry is applied once, so later shows keep a size the user has set since.
    // Without a stored value the dialog gets 250 by 300 at (50, 50).
    if (m_firstShow) {
        m_firstShow = false;
        if (QSettings *settings = applicationSettings())
            placeOnScreen(this, settings->value(settingsKey, QRect(50, 50, 250, 300)).toRect());
    }
    // Runs on every show and after the stored geometry, so the parent's middle decides the
    // position: a parent at (100, 100) of 800 by 600 gives (500, 400).
    if (QWidget *parent = parentWidget())
        placeOnScreen(this, parent->pos() + QPoint(parent->width() / 2, parent->height() / 2));
    QDialog::showEvent(event);
}
