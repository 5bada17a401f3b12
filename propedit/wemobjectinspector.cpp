/*
 * Ties a component tree's selection to two pages and a hint label. A changed selection gives the
 * property model all selected objects, while a changed current component sets the header, the
 * actions model and the object whose class the hints are looked up for. Edits flow back out as
 * dataCahnged() and as an announcement to the tree. setSelectionModel() is needed before anything
 * is shown; without hints or settings the panel works, but shows no hint and stores nothing.
 */
#include "propedit/wemobjectinspector.h"

#include "core/component.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/actions/compsignalsmodel.h"
#include "editor/actions/wemslotsviewer.h"
#include "editor/comptreeselectionmodel.h"
#include "propedit/editorfonts.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/selectionproperties.h"
#include "propedit/wempropertydelegat.h"
#include "propedit/weminfohints.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Prefix of the geometry, position and font keys; closeEvent() writes under it what the
// constructor reads back.
const QString group = QStringLiteral("ObjectInspector");

} // namespace

WemObjectInspector::WemObjectInspector(QWidget *parent, QSettings *settings)
    : QFrame(parent)
    , m_settings(settings)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Объект: "), this));
    m_objectLabel = new QLabel(QStringLiteral("*"), this);
    // Object names are free text, so a name holding markup is shown literally instead of being
    // rendered.
    m_objectLabel->setTextFormat(Qt::PlainText);
    header->addWidget(m_objectLabel);
    header->addStretch();

    m_propertyModel = new PropertyEditorModel(this);
    m_propertyView = createPropertyView(m_propertyModel, this);
    // Mouse clicks and keyboard activation both lead to the same slot, which remembers the row and
    // shows its hint.
    connect(m_propertyView, &QTreeView::clicked, this, &WemObjectInspector::propertyElementChanged);
    connect(m_propertyView, &QTreeView::activated, this, &WemObjectInspector::propertyElementChanged);
    connect(m_propertyModel, &QAbstractItemModel::dataChanged, this, &WemObjectInspector::dataCahnged);
    auto *properties = new QWidget(this);
    auto *propertiesLayout = new QHBoxLayout(properties);
    propertiesLayout->setContentsMargins(2, 2, 2, 2);
    propertiesLayout->addWidget(m_propertyView);

    m_actionsModel = new CompSignalsModel(this);
    m_actionsView = new QTreeView(this);
    m_actionsView->setModel(m_actionsModel);
    // One viewer serves every request: getSlots() fills and shows it, and its accepted() signal
    // hands the choice to addNewAction().
    m_slotsViewer = new WemSlotsViewer(this);
    connect(m_slotsViewer, &QDialog::accepted, this, &WemObjectInspector::addNewAction);
    connect(m_actionsView, &QTreeView::doubleClicked, this, &WemObjectInspector::getSlots);
    connect(m_actionsModel, &CompSignalsModel::actionsChanged, this, &WemObjectInspector::dataCahnged);
    auto *add = new QPushButton(QStringLiteral("+"), this);
    auto *remove = new QPushButton(QStringLiteral("-"), this);
    connect(add, &QPushButton::clicked, this, &WemObjectInspector::getSlots);
    connect(remove, &QPushButton::clicked, this, &WemObjectInspector::removeAction);
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(10);
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto *actions = new QWidget(this);
    auto *actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(2, 2, 2, 2);
    actionsLayout->addWidget(m_actionsView);
    actionsLayout->addLayout(buttons);

    m_pages = new QTabWidget(this);
    m_pages->addTab(properties, QStringLiteral("Свойства"));
    m_pages->addTab(actions, QStringLiteral("Действия"));

    m_helpLabel = new QLabel(QStringLiteral("по-русски"), this);
    m_helpLabel->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addSpacing(5);
    layout->addLayout(header);
    layout->addWidget(m_pages);
    layout->addWidget(m_helpLabel);
    layout->addSpacing(5);
    setWindowTitle(QStringLiteral("Инспектор объектов"));

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *find = new QAction(QStringLiteral("find"), this);
    connect(find, &QAction::triggered, this, &WemObjectInspector::findLinkedComponent);
    addAction(find);

    // The stored geometry, else the size the panel's captions need.
    if (m_settings && m_settings->contains(group + QStringLiteral("/Geometry")))
        placeOnScreen(this, m_settings->value(group + QStringLiteral("/Geometry"), QRect(0, 0, 50, 100)).toRect());
    else
        resize(sizeHint());
    // Applied after the geometry, so this point decides where the panel stands and the rectangle
    // above only its size. With settings but no stored position it goes to (50, 100).
    if (m_settings)
        placeOnScreen(this, m_settings->value(group + QStringLiteral("/Position"), QPoint(50, 100)).toPoint());
    // These fonts stay when there are no settings, since applyFontSettings() then returns at once.
    m_propertyView->setFont(propertyTreeFont());
    m_actionsView->setFont(propertyTreeFont());
    m_slotsViewer->setFont(propertyTreeFont());
    applyFontSettings(m_settings);

    // The label gets its own menu, with the refresh entry, in place of the panel's "find" action.
    m_helpLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_helpLabel, &QWidget::customContextMenuRequested, this, &WemObjectInspector::showContextMenu);
}

void WemObjectInspector::setProject(Component *root)
{
    m_project = root;
}

void WemObjectInspector::setInfoHints(WemInfoHints *hints)
{
    m_hints = hints;
}

void WemObjectInspector::setSelectionModel(CompTreeSelectionModel *selection)
{
    // With a null selection nothing is connected and the views keep what they show.
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentChanged, this, &WemObjectInspector::currentSenderChanged);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &WemObjectInspector::refreshObjectList);
    // The lambda reads m_selection when an edit happens. It is a plain connection, so a second
    // call of this method would announce each edit twice.
    connect(m_propertyModel, &QAbstractItemModel::dataChanged, this,
            [this] { announceEditInTree(m_propertyModel, m_selection); });
    // The signals tell only of later changes, so the selection that already exists is taken over
    // by hand.
    refreshObjectList();
    currentSenderChanged();
}

void WemObjectInspector::applyFontSettings(QSettings *settings)
{
    if (!settings)
        return;
    settings->beginGroup(group);
    // Starts from the font in use and replaces only family and size, so its other attributes stay.
    // The same goes for the text font below.
    QFont tree = propertyTreeFont();
    tree.setFamily(settings->value(QStringLiteral("TreeFontName"), QStringLiteral("Sans Serif")).toString());
    tree.setPointSize(settings->value(QStringLiteral("TreeFontSize"), 10).toInt());
    QFont text = textEditorFont();
    text.setFamily(settings->value(QStringLiteral("TextEditorFontName"), QStringLiteral("Courier")).toString());
    text.setPointSize(settings->value(QStringLiteral("TextEditorFontSize"), 10).toInt());
    settings->endGroup();
    setPropertyTreeFont(tree);
    // No widget of this panel takes the text font; it is only handed on for the text editors.
    setTextEditorFont(text);
    m_propertyView->setFont(tree);
    if (m_slotsViewer)
        m_slotsViewer->setFont(tree);
    m_actionsView->setFont(tree);
}

QString WemObjectInspector::currentClassName() const
{
    return m_inspected ? QString::fromLatin1(m_inspected->metaObject()->className()) : QString();
}

QModelIndex WemObjectInspector::propertyRow(const QModelIndex &index)
{
    // Climbs from a sub-row to its property, then moves to the name column: the value cell of a
    // sub-row under row 3 gives row 3, column 0. An invalid index stays invalid, and its data
    // reads as an empty name.
    QModelIndex row = index;
    while (row.parent().isValid())
        row = row.parent();
    return row.siblingAtColumn(0);
}

QString WemObjectInspector::currentPropertyName() const
{
    return propertyRow(m_propertyView->currentIndex()).data().toString();
}

// The model gets every selected object, unlike the header and the actions, which follow the
// current component alone.
void WemObjectInspector::refreshObjectList()
{
    // What the user typed belongs to the objects it was typed for.
    WemPropertyDelegat::commitOpenEditor(m_propertyView);
    m_propertyModel->setObjects(selectedObjects(m_selection));
}

void WemObjectInspector::refreshData()
{
    m_propertyModel->refresh();
}

void WemObjectInspector::currentSenderChanged()
{
    // Drops the lambda connected below for the previous component. Otherwise its later deletion
    // would blank the header of the component inspected by then, and choosing the same component
    // again would stack up connections.
    if (m_inspected)
        disconnect(m_inspected, &QObject::destroyed, this, nullptr);
    m_inspected = m_selection ? m_selection->currentComponent() : nullptr;
    m_actionsModel->setObject(m_inspected);
    if (m_inspected) {
        // Deleted mid-way through a change of the tree: the tree is not asked again then.
        connect(m_inspected, &QObject::destroyed, this, [this] {
            m_inspected = nullptr;
            m_objectLabel->clear();
        });
        // Both parts are filled in by one arg() call, so a name such as "a%2" is not taken for the
        // place of the class name.
        m_objectLabel->setText(
            QStringLiteral("%1 (%2)").arg(filetext::cut(m_inspected->objectName()), currentClassName()));
    } else {
        m_objectLabel->clear();
    }
}

void WemObjectInspector::currentReciverChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(current)
    Q_UNUSED(previous)
}

void WemObjectInspector::propertyElementChanged(QModelIndex mdlElemIdx)
{
    const QModelIndex row = propertyRow(mdlElemIdx);
    // An invalid index leaves the remembered row alone; the hint is then asked for an empty name,
    // which gives "none" for an inspected component.
    if (row.isValid())
        m_rememberedRow = row.row();
    showPropertyHelp(row.data().toString());
}

void WemObjectInspector::showPropertyHelp(const QString &name)
{
    if (!m_hints)
        return;
    m_currentPropertyName = name;
    // The hints come from a file of the installation.
    m_helpLabel->setText(m_inspected ? filetext::caption(m_hints->hintText(m_inspected, name)) : QString());
}

void WemObjectInspector::refreshHelp()
{
    // The cache goes first, so the hint shown next is read from the pages as they are now.
    if (m_hints)
        m_hints->clearCache();
    const QModelIndex current = m_propertyView->currentIndex();
    if (current.isValid())
        showPropertyHelp(propertyRow(current).data().toString());
    else
        m_helpLabel->clear();
}

void WemObjectInspector::showContextMenu(QPoint pos)
{
    QMenu menu;
    connect(menu.addAction(QStringLiteral("Обновить")), &QAction::triggered, this, &WemObjectInspector::refreshHelp);
    // The position comes from the label's own signal, so the label has to map it, not the panel.
    WemModal::execMenu(&menu, m_helpLabel->mapToGlobal(pos));
}

void WemObjectInspector::findLinkedComponent()
{
    selectLinkedComponent(m_propertyView->currentIndex(), m_selection);
}

void WemObjectInspector::setFocusFromF11()
{
    const QString className = currentClassName();
    // The remembered row holds only while the class stays the same between calls. After a call on
    // class A and a click on row 4, a call on another A returns to row 4, while a call on class B
    // starts at row 0.
    if (className != m_rememberedClass) {
        m_rememberedClass = className;
        m_rememberedRow = 0;
    }
    activateWindow();
    // The row is still -1 when nothing was clicked and no component has been inspected at a call;
    // the view then gets no current cell.
    const QModelIndex row = m_rememberedRow >= 0 ? m_propertyModel->index(m_rememberedRow, 0) : QModelIndex();
    m_propertyView->setCurrentIndex(row);
    m_propertyView->setFocus();
    propertyElementChanged(row);
}

void WemObjectInspector::getSlots()
{
    // Root and selection are set at each showing, so the viewer follows a project set since the
    // last one.
    m_slotsViewer->setRoot(m_project);
    m_slotsViewer->setSenderSelectionModel(m_selection);
    m_slotsViewer->show();
}

void WemObjectInspector::clearSlots()
{
    if (m_slotsViewer)
        m_slotsViewer->clearResult();
}

bool WemObjectInspector::addNewAction()
{
    if (!m_slotsViewer || !m_inspected)
        return false;
    // The action goes to the row that is current in the actions view when the viewer is accepted,
    // which may differ from the one current when it was opened.
    const bool added = m_actionsModel->addAction(m_actionsView->currentIndex(), m_slotsViewer->slotSignature(),
                                                 m_slotsViewer->receiver());
    // The choice is cleared only after success; a refused one stays in the viewer.
    if (added)
        m_slotsViewer->clearResult();
    return added;
}

bool WemObjectInspector::removeAction()
{
    return m_actionsModel->removeAction(m_actionsView->currentIndex());
}

void WemObjectInspector::closeEvent(QCloseEvent *event)
{
    if (m_settings) {
        m_settings->beginGroup(group);
        // geometry() leaves out the window frame and pos() includes it, so the two are stored
        // separately and the constructor applies both.
        m_settings->setValue(QStringLiteral("Geometry"), geometry());
        m_settings->setValue(QStringLiteral("Position"), pos());
        m_settings->endGroup();
    }
    QFrame::closeEvent(event);
}

// Must stay out of the header while that only forward-declares Component: reading the QPointer
// casts from QObject and needs the complete type. The same holds for slotsViewer() below.
Component *WemObjectInspector::inspectedComponent() const
{
    return m_inspected;
}

WemSlotsViewer *WemObjectInspector::slotsViewer() const
{
    return m_slotsViewer;
}
