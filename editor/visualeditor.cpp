/*
 * Lets the visuals of a component tree be selected, moved and resized by mouse and keys on their
 * own live widgets in a scroll area. setRoot() installs the event filter and fills m_hits, which
 * leads from a widget back to its visual; eventFilter() then passes mouse and key events to the
 * handlers. The selection is kept in the selection model: clicks change that model, and its
 * signals return through changeSelectionList(), which rebuilds the handle sets in m_handles. Moves
 * and resizes work on those sets, and init() supplies the selection model and the actions.
 */
#include "editor/visualeditor.h"

#include "app/wemunit.h"
#include "core/component.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projecteditor.h"
#include "editor/visedtelement.h"
#include "editor/visedtsizecontrol.h"
#include "visual/visbase.h"
#include "visual/viscontainer.h"

#include <QAction>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString visualEditorGroup = QStringLiteral("VisualEditor");

// A band this high or lower is taken for a slip of the hand, not a selection.
const int bandMinHeight = 18;

// A step read from the settings; below 1 it would divide by zero or snap backwards.
int gridStep(const QVariant &value)
{
    bool ok = false;
    const int step = value.toInt(&ok);
    return ok && step >= 1 ? step : 1;
}

// The editor's actions by the kinds of ProjectEditor::createAction, in the order the
// context menu lists them.
enum Kind {
    Add = 0,
    Delete = 1,
    Properties = 2,
    Cut = 3,
    Copy = 4,
    Paste = 5,
    CopyToClipboard = 6,
    PasteFromClipboard = 7,
    ToFront = 10,
    ToBack = 11,
    Template = 12,
    AlignV = 13,
    AlignH = 14,
    Rename = 15,
    FindEquipment = 16,
};

// Relies on the four corner kinds being consecutive, 0 to 3; a kind inserted between them would
// count as a corner too.
bool isCorner(const VisEdtElement *element)
{
    return element->kind() >= VisEdtElement::TopLeft && element->kind() <= VisEdtElement::BottomRight;
}

} // namespace

VisualEditor::VisualEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // The root widget keeps its own size and is scrolled, instead of being stretched to the
    // viewport.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll);
    // With the filter here too, Ctrl or Shift with an arrow key reaches handleKey() before the
    // scroll area could use it for scrolling.
    m_scroll->installEventFilter(this);
    resize(800, 600);
}

VisualEditor::~VisualEditor()
{
    if (m_settings) {
        m_settings->beginGroup(visualEditorGroup);
        m_settings->setValue(QStringLiteral("Geometry"), geometry());
        m_settings->endGroup();
    }
    releaseRoot();
    clearSelectionList();
}

void VisualEditor::init(ProjectEditor *editor, QSettings *settings)
{
    m_editor = editor;
    if (editor)
        setSelectionModel(editor->selectionModel());
    createActions();
    // Actions added to a widget also answer to their shortcuts there, without the context menu
    // being open.
    for (int kind : {Copy, Paste, CopyToClipboard, PasteFromClipboard, Delete, Add, Template, AlignV, AlignH})
        addAction(m_actions.value(kind));
    if (!settings)
        return;
    m_settings = settings;
    m_settings->beginGroup(visualEditorGroup);
    placeOnScreen(this, m_settings->value(QStringLiteral("Geometry"), QRect(10, 10, 800, 600)).toRect());
    m_settings->endGroup();
    loadSettings(settings);
}

void VisualEditor::loadSettings(QSettings *settings)
{
    if (!settings)
        return;
    settings->beginGroup(visualEditorGroup);
    m_gridX = gridStep(settings->value(QStringLiteral("GridStepX"), 4));
    m_gridY = gridStep(settings->value(QStringLiteral("GridStepY"), 4));
    m_snap = settings->value(QStringLiteral("GridEnabled"), true).toBool();
    settings->endGroup();
}

void VisualEditor::createActions()
{
    // A second init() must not create and connect the actions again, or one trigger would run its
    // slot twice.
    if (!m_actions.isEmpty())
        return;
    // Up and down (kinds 8 and 9) are the tree's own.
    for (int kind : {Add, Delete, Properties, Cut, Copy, Paste, CopyToClipboard, PasteFromClipboard, ToFront, ToBack,
                     Template, AlignV, AlignH, Rename, FindEquipment})
        m_actions.insert(kind, ProjectEditor::createAction(kind, this));
    connect(m_actions.value(Add), &QAction::triggered, this, &VisualEditor::componentAdd);
    connect(m_actions.value(Paste), &QAction::triggered, this, &VisualEditor::componentPaste);
    connect(m_actions.value(PasteFromClipboard), &QAction::triggered, this, &VisualEditor::componentPasteFromClipBoard);
    connect(m_actions.value(Properties), &QAction::triggered, this, &VisualEditor::execObjectEditor);
    connect(m_actions.value(Template), &QAction::triggered, this, &VisualEditor::execTemplateEditor);
    // m_editor is read when the action fires and not when it is connected, so the actions follow a
    // later init() with another editor and do nothing without one.
    auto toEditor = [this](int kind, void (ProjectEditor::*slot)()) {
        connect(m_actions.value(kind), &QAction::triggered, this, [this, slot]() {
            if (m_editor)
                (m_editor.data()->*slot)();
        });
    };
    toEditor(Delete, &ProjectEditor::componentDelete);
    toEditor(Cut, &ProjectEditor::componentCut);
    toEditor(Copy, &ProjectEditor::componentCopy);
    toEditor(CopyToClipboard, &ProjectEditor::componentCopyToClipboard);
    toEditor(ToFront, &ProjectEditor::componentMoveToFront);
    toEditor(ToBack, &ProjectEditor::componentMoveToBack);
    toEditor(AlignV, &ProjectEditor::componentsAlignV);
    toEditor(AlignH, &ProjectEditor::componentsAlignH);
    toEditor(Rename, &ProjectEditor::componentRename);
    toEditor(FindEquipment, &ProjectEditor::equipmentFind);
}

QAction *VisualEditor::action(const QString &text) const
{
    for (QAction *a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void VisualEditor::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // Both the selection model and the item model behind it were connected, so both are
    // disconnected; otherwise a replaced model would go on changing the handles.
    if (m_selection) {
        disconnect(m_selection, nullptr, this, nullptr);
        if (m_selection->model())
            disconnect(m_selection->model(), nullptr, this, nullptr);
    }
    m_selection = selectionModel;
    if (!selectionModel)
        return;
    connect(selectionModel, &QItemSelectionModel::currentChanged, this, &VisualEditor::showCurrent);
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &VisualEditor::changeSelectionList);
    if (const QAbstractItemModel *model = selectionModel->model()) {
        // New rows may bring widgets that have neither filter nor table entry, hence the full
        // refreshAll(); changed data only needs the handles placed again.
        connect(model, &QAbstractItemModel::rowsInserted, this, &VisualEditor::refreshAll);
        connect(model, &QAbstractItemModel::dataChanged, this, &VisualEditor::refreshSelectionData);
    }
}

VisBase *VisualEditor::root() const
{
    return m_root;
}

QRubberBand *VisualEditor::rubberBand() const
{
    return m_band;
}

QWidget *VisualEditor::rootWidget() const
{
    return m_root ? m_rootWidget.data() : nullptr;
}

// Takes the root's widget out of the editor without deleting it. A QScrollArea deletes the widget
// it holds, so without takeWidget() the widget would go with the scroll area, or when the next
// root is set, while its visual still refers to it. The watch on the root is cut first, so that a
// root destroyed later no longer calls rootDestroyed().
void VisualEditor::releaseRoot()
{
    disconnect(m_rootWatch);
    if (m_rootWidget) {
        removeEventFilters(m_rootWidget);
        if (m_scroll->widget() == m_rootWidget)
            m_scroll->takeWidget();
        m_rootWidget->setParent(nullptr);
    }
    m_rootWidget = nullptr;
    m_root = nullptr;
    m_hits.clear();
}

// Runs on QObject::destroyed, when the VisBase part of the root has already been destructed. For
// that reason nothing here calls the visual; releaseRoot() works from m_rootWidget. A press or
// band in progress is abandoned as well.
void VisualEditor::rootDestroyed()
{
    clearSelectionList();
    releaseRoot();
    m_pressState = 0;
    m_bandState = 0;
}

// The old root is released before the new one is checked, so null, or a component that is no
// visual or has no widget, leaves the editor empty. m_root and m_rootWidget must be set before the
// two calls that follow: installEventFilters() compares with the widget to leave it out, and
// rebuildHitTable() starts from the root.
void VisualEditor::setRoot(Component *root)
{
    clearSelectionList();
    releaseRoot();
    auto *visual = qobject_cast<VisBase *>(root);
    QWidget *widget = visual ? visual->widget() : nullptr;
    if (!widget)
        return;
    m_root = visual;
    m_rootWidget = widget;
    m_rootWatch = connect(visual, &QObject::destroyed, this, &VisualEditor::rootDestroyed);
    m_scroll->setWidget(widget);
    installEventFilters(widget);
    rebuildHitTable();
    m_pressState = 0;
    // The selection may have been made before this root was set, so it is shown now and not only
    // at its next change.
    showCurrent();
    changeSelectionList();
}

// Goes through the whole widget tree below the given widget. VisEdtElement children are left out
// because addElement() decides which of them are filtered: the edge lines must stay without a
// filter. The root widget gets none either, so a press on its bare surface neither selects nor
// moves it.
void VisualEditor::installEventFilters(QWidget *widget)
{
    if (!widget)
        return;
    for (QObject *child : widget->children()) {
        if (!child->isWidgetType() || qobject_cast<VisEdtElement *>(child))
            continue;
        installEventFilters(static_cast<QWidget *>(child));
    }
    if (widget == m_rootWidget)
        return;
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
}

void VisualEditor::removeEventFilters(QWidget *widget)
{
    if (!widget)
        return;
    widget->removeEventFilter(this);
    widget->setMouseTracking(false);
    for (QObject *child : widget->children())
        if (child->isWidgetType() && !qobject_cast<VisEdtElement *>(child))
            removeEventFilters(static_cast<QWidget *>(child));
}

void VisualEditor::rebuildHitTable()
{
    m_hits.clear();
    if (!m_root)
        return;
    QList<VisBase *> pending{m_root};
    while (!pending.isEmpty()) {
        VisBase *visual = pending.takeLast();
        if (QWidget *w = visual->widget())
            // The first visual in search order owns a widget that two would claim.
            if (!m_hits.contains(w) || !m_hits.value(w))
                m_hits.insert(w, visual);
        // Pushed last to first, so that takeLast() visits children in tree order: for children A
        // and B the list ends in B, A, and A with all its visuals comes before B. A child that is
        // no VisBase is passed over together with everything below it.
        for (int i = visual->childCount() - 1; i >= 0; --i)
            if (auto *child = qobject_cast<VisBase *>(visual->child(i)))
                pending.append(child);
    }
}

VisBase *VisualEditor::visualOf(QWidget *widget) const
{
    const auto it = m_hits.constFind(widget);
    if (it == m_hits.constEnd())
        return nullptr;
    VisBase *visual = it.value();
    // An entry counts only while the visual still reports this very widget, so a table built
    // before the widget was exchanged gives null and not the wrong owner.
    return visual && visual->widget() == widget ? visual : nullptr;
}

void VisualEditor::refreshAll()
{
    if (m_rootWidget) {
        removeEventFilters(m_rootWidget);
        installEventFilters(m_rootWidget);
    }
    rebuildHitTable();
    changeSelectionList();
}

Component *VisualEditor::currentComponent() const
{
    return m_selection ? CompTreeModel::componentOf(m_selection->currentIndex()) : nullptr;
}

QList<Component *> VisualEditor::selectedComponents() const
{
    QList<Component *> components;
    if (!m_selection)
        return components;
    for (const QModelIndex &index : m_selection->selectedIndexes())
        if (Component *c = CompTreeModel::componentOf(index))
            components.append(c);
    return components;
}

bool VisualEditor::isSelected(Component *component) const
{
    if (!m_selection)
        return false;
    const QModelIndex index = componentIndex(m_selection->model(), component);
    return index.isValid() && m_selection->isSelected(index);
}

void VisualEditor::setCurrent(Component *component, int flags)
{
    if (!m_selection)
        return;
    const QModelIndex index = componentIndex(m_selection->model(), component);
    if (index.isValid())
        m_selection->setCurrentIndex(index, QItemSelectionModel::SelectionFlags(flags));
}

void VisualEditor::showCurrent()
{
    auto *visual = qobject_cast<VisBase *>(currentComponent());
    // A picture of a unit is asked for through its unit: only a container brings its
    // page or tab to the front, and a unit is none.
    while (visual && !qobject_cast<VisContainer *>(visual->parent()) && qobject_cast<VisBase *>(visual->parent()))
        visual = static_cast<VisBase *>(visual->parent());
    if (visual)
        visual->showMe();
}

// m_moving refers to sets that m_handles owns, so both are emptied together; a move in progress
// then has nothing left to move.
void VisualEditor::clearSelectionList()
{
    qDeleteAll(m_handles);
    m_handles.clear();
    m_moving.clear();
}

void VisualEditor::refreshSelectionData()
{
    for (VisEdtSizeControl *set : qAsConst(m_handles))
        set->refresh();
}

// Brings the handles in line with the selection. Nothing selected leaves none, a single visual
// gets corner handles and edge lines, and several get one frame each.
void VisualEditor::changeSelectionList()
{
    const QList<Component *> selected = selectedComponents();
    const QSet<Component *> inSelection(selected.cbegin(), selected.cend());

    // A unit's anchor shows only while the unit or one of its pictures is selected.
    if (m_root) {
        QList<Component *> pending{m_root};
        while (!pending.isEmpty()) {
            Component *c = pending.takeLast();
            if (auto *unit = qobject_cast<WemUnit *>(c)) {
                bool wanted = inSelection.contains(unit);
                for (int i = 0; !wanted && i < unit->childCount(); ++i)
                    wanted = inSelection.contains(unit->child(i));
                if (QWidget *anchor = unit->widget())
                    anchor->setVisible(wanted);
            }
            for (int i = 0; i < c->childCount(); ++i)
                pending.append(c->child(i));
        }
    }

    if (selected.isEmpty()) {
        clearSelectionList();
        return;
    }
    if (selected.size() == 1) {
        clearSelectionList();
        auto *visual = qobject_cast<VisBase *>(selected.first());
        if (QWidget *w = visual ? visual->widget() : nullptr) {
            auto *set = new VisEdtSizeControl(this);
            set->setTarget(w, this, false);
            m_handles.append(set);
        }
        refreshSelectionData();
        return;
    }
    // Fewer than two sets may be a single visual's corner handles, which cannot serve as a frame,
    // so these are dropped. Two or more are frames and are reused: all are marked for removal,
    // those still selected are unmarked, and the rest are deleted at the end. With frames on A, B
    // and C and a new selection A, C, D, the sets of A and C stay, D gets a new one and B's goes.
    if (m_handles.size() < 2)
        clearSelectionList();
    else
        for (VisEdtSizeControl *set : qAsConst(m_handles))
            set->setRemoveMark(true);
    for (Component *c : selected) {
        auto *visual = qobject_cast<VisBase *>(c);
        QWidget *w = visual ? visual->widget() : nullptr;
        // The root's own widget gets no frame within a multi-selection, so it is not moved or
        // resized along with the others.
        if (!w || w == m_rootWidget)
            continue;
        VisEdtSizeControl *existing = nullptr;
        for (VisEdtSizeControl *set : qAsConst(m_handles))
            if (set->target() == w)
                existing = set;
        if (existing) {
            existing->setRemoveMark(false);
            continue;
        }
        auto *set = new VisEdtSizeControl(this);
        set->setTarget(w, this, true);
        m_handles.append(set);
    }
    // Counts down, because takeAt(i) shifts only the sets behind i, which have been checked
    // already.
    for (int i = m_handles.size() - 1; i >= 0; --i) {
        // A set whose target went is dropped with the marked ones.
        if (m_handles.at(i)->removeMark() || !m_handles.at(i)->target())
            delete m_handles.takeAt(i);
    }
    refreshSelectionData();
}

// Rounds an offset towards zero to a multiple of the grid step, since % keeps the sign of the
// offset: with step 4, 7 gives 4, 3 gives 0 and -7 gives -4. It is the offset that is snapped and
// not the position, so a widget at 5 dragged by 7 lands on 9.
int VisualEditor::snapX(int offset) const
{
    return m_snap ? offset - offset % m_gridX : offset;
}

int VisualEditor::snapY(int offset) const
{
    return m_snap ? offset - offset % m_gridY : offset;
}

QPoint VisualEditor::snapped(const QPoint &offset) const
{
    return QPoint(snapX(offset.x()), snapY(offset.y()));
}

bool VisualEditor::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        emit winActivate(this);
    return QWidget::event(event);
}

void VisualEditor::closeEvent(QCloseEvent *event)
{
    emit winClose(this);
    event->accept();
}

// Returning true keeps the event from the live widget, so a button on the page is selected or
// dragged instead of being pressed. Mouse events on a widget that belongs to no visual are passed
// on untouched.
bool VisualEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched || !event || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Without a current visual both key events are swallowed. Otherwise a press is kept from
        // the widget only if handleKey() used it, and a release is passed on.
        if (!qobject_cast<VisBase *>(currentComponent()))
            return true;
        return event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    // Tested before visualOf(), because handles are not in the hit table and would otherwise be
    // taken for foreign widgets.
    if (auto *element = qobject_cast<VisEdtElement *>(widget)) {
        handleMouse(element, event);
        return true;
    }
    VisBase *visual = visualOf(widget);
    if (!visual)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        mousePress(visual, widget, mouse);
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton)
            mouseRelease(visual, mouse);
        else if (mouse->button() == Qt::RightButton)
            contextRelease(visual, mouse);
        else
            return false;
        return true;
    case QEvent::MouseButtonDblClick:
        emit execObjectEditor();
        return true;
    // Only MouseMove can arrive here, as the first switch lets just four mouse events through.
    default:
        mouseMove(mouse);
        return true;
    }
}

// Ctrl with an arrow key moves the selection by one pixel and Shift resizes it by one, both
// without the grid; with both modifiers held, Ctrl wins. Other keys, and arrows without a
// modifier, are left to the widget.
bool VisualEditor::handleKey(QKeyEvent *event)
{
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    default:
        return false;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Taking the present positions as the new start on every press is what makes repeated
        // presses add up, since moveSelection() sets start plus offset.
        beginMove();
        moveSelection(step.x(), step.y());
        return true;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        resizeSelection(step.x(), step.y());
        return true;
    }
    return false;
}

void VisualEditor::handleMouse(VisEdtElement *element, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_pressPoint = mouse->globalPos();
            element->beginDrag(m_pressPoint.x(), m_pressPoint.y());
        }
        break;
    case QEvent::MouseMove:
        // Only a corner being dragged changes anything; the frame of a multi-selection
        // never resizes its target.
        if (isCorner(element) && element->isDragging()) {
            // Global coordinates are needed here: the handle follows the corner it drags, so a
            // position relative to the handle would shift under the mouse.
            const QPoint offset = snapped(mouse->globalPos() - m_pressPoint);
            element->dragTo(offset.x(), offset.y());
            emit dataChanged();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton) {
            element->endDrag();
        } else if (mouse->button() == Qt::RightButton) {
            m_pressState = 0;
            showContextMenu(mouse->globalPos());
        }
        break;
    default:
        break;
    }
}

void VisualEditor::mousePress(VisBase *visual, QWidget *widget, QMouseEvent *event)
{
    // Ctrl starts a possible rubber band and leaves the selection alone until the release. State 1
    // waits for the first mouse move and state 2 means that the band is shown. The band selects
    // among the children of the pressed widget or, if it has none, among its siblings.
    if (event->modifiers() & Qt::ControlModifier) {
        m_bandContainer = widget->children().isEmpty() ? widget->parentWidget() : widget;
        m_bandOrigin = m_rootWidget ? m_rootWidget->mapFromGlobal(event->globalPos()) : QPoint();
        m_bandState = 1;
        return;
    }
    // Pressing a visual that is already selected keeps the others selected, so that all can be
    // dragged together; any other visual replaces the selection.
    setCurrent(visual, isSelected(visual) ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    m_pressPoint = event->globalPos();
    m_menuPoint = m_pressPoint;
    m_pressState = 1;
}

void VisualEditor::mouseMove(QMouseEvent *event)
{
    if (m_bandState == 1 && m_rootWidget) {
        if (!m_band) {
            m_band = new QRubberBand(QRubberBand::Rectangle, m_rootWidget);
            QPalette p = m_band->palette();
            p.setColor(QPalette::WindowText, Qt::red);
            m_band->setPalette(p);
        }
        m_band->setGeometry(QRect(m_bandOrigin, QSize()));
        m_band->show();
        m_bandState = 2;
        return;
    }
    if (m_bandState == 2 && m_band && m_rootWidget) {
        // normalized() lets the band also be drawn upwards or to the left of its origin.
        m_band->setGeometry(QRect(m_bandOrigin, m_rootWidget->mapFromGlobal(event->globalPos())).normalized());
        return;
    }
    if (m_pressState == 1 || m_pressState == 2)
        dragMove(event->globalPos());
}

void VisualEditor::dragMove(const QPoint &globalPos)
{
    if (m_pressState == 1) {
        // A move event at the press point is not yet a drag, so the release still counts as a
        // click. State 2 is entered once, and the start positions taken by beginMove() then hold
        // for the whole drag.
        if (globalPos == m_pressPoint)
            return;
        beginMove();
        m_pressState = 2;
    }
    const QPoint offset = snapped(globalPos - m_pressPoint);
    moveSelection(offset.x(), offset.y());
}

void VisualEditor::beginMove()
{
    m_moving.clear();
    QList<QPair<VisEdtSizeControl *, VisBase *>> marked;
    for (VisEdtSizeControl *set : qAsConst(m_handles))
        if (VisBase *visual = visualOf(set->target()))
            marked.append({set, visual});
    if (marked.isEmpty())
        return;
    const QObject *common = marked.first().second;
    for (int i = 1; i < marked.size() && common; ++i)
        common = commonAncestor(common, marked.at(i).second);
    for (const auto &m : qAsConst(marked)) {
        auto *parent = qobject_cast<Component *>(m.second->parent());
        // A widget inside a moved parent is carried along and would shift twice if it were moved
        // itself. So a visual is left out when its parent is selected, unless that parent is the
        // common ancestor found above.
        if (parent == common || !parent || !isSelected(parent)) {
            m.first->setStartPos(m.first->target()->pos());
            m_moving.append(m.first);
        }
    }
}

// Takes the whole offset since beginMove(), not the step since the last call. The handles are
// placed at once so that they do not trail the widgets; the refresh that moveTarget() queues then
// finds them in position and returns early.
void VisualEditor::moveSelection(int dx, int dy)
{
    for (const QPointer<VisEdtSizeControl> &set : qAsConst(m_moving))
        if (set)
            set->moveTarget(dx, dy);
    refreshSelectionData();
    emit dataChanged();
}

void VisualEditor::resizeSelection(int dw, int dh)
{
    for (VisEdtSizeControl *set : qAsConst(m_handles)) {
        VisBase *visual = visualOf(set->target());
        QWidget *w = visual ? visual->widget() : nullptr;
        if (!w)
            continue;
        // Starts from the present size, unlike a move, so each key press adds to the last. Nested
        // visuals are resized as well, since a child does not take over its parent's change of
        // size by itself.
        w->resize(w->width() + dw, w->height() + dh);
        set->refresh();
    }
    emit dataChanged();
}

// Ends one of three things: a move, which is applied once more at the release point, a rubber
// band, or a plain click.
void VisualEditor::mouseRelease(VisBase *visual, QMouseEvent *event)
{
    if (m_pressState == 2) {
        const QPoint offset = snapped(event->globalPos() - m_pressPoint);
        moveSelection(offset.x(), offset.y());
        m_pressState = 0;
        return;
    }
    m_pressState = 0;
    if (m_bandState == 2) {
        if (m_rootWidget)
            selectInRubberBand(m_rootWidget->mapFromGlobal(event->globalPos()));
        if (m_band)
            m_band->hide();
        m_bandState = 0;
        return;
    }
    if (m_band)
        m_band->hide();
    m_bandState = 0;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A click without a drag reduces a multi-selection to the clicked visual, which the press had
    // deliberately kept whole; with Ctrl it only adds or removes that visual.
    setCurrent(visual, ctrl ? QItemSelectionModel::Toggle : QItemSelectionModel::ClearAndSelect);
}

void VisualEditor::contextRelease(VisBase *visual, QMouseEvent *event)
{
    // A right click on a selected visual keeps the whole selection, so that the menu's actions can
    // apply to all of it.
    if (!isSelected(visual))
        setCurrent(visual, QItemSelectionModel::ClearAndSelect);
    m_pressState = 0;
    showContextMenu(event->globalPos());
}

void VisualEditor::selectInRubberBand(const QPoint &rootPos)
{
    if (!m_bandContainer || !m_rootWidget || !m_selection)
        return;
    // Both corners are turned from root into container coordinates, because the children's
    // geometry is relative to the container.
    const QPoint a = m_bandContainer->mapFromGlobal(m_rootWidget->mapToGlobal(m_bandOrigin));
    const QPoint b = m_bandContainer->mapFromGlobal(m_rootWidget->mapToGlobal(rootPos));
    const int top = qMin(a.y(), b.y());
    const int bottom = qMax(a.y(), b.y());
    // Only the height counts: from y 40 to 58 the difference is 18 and the band is ignored, to 59
    // it is 19 and selects.
    if (bottom - top <= bandMinHeight)
        return;
    const QRect band(QPoint(qMin(a.x(), b.x()), top), QPoint(qMax(a.x(), b.x()), bottom));
    QItemSelection hits;
    for (QObject *child : m_bandContainer->children()) {
        if (!child->isWidgetType())
            continue;
        auto *w = static_cast<QWidget *>(child);
        // Touching the band is enough; a child need not lie wholly inside it.
        if (!w->geometry().intersects(band))
            continue;
        if (VisBase *visual = visualOf(w)) {
            const QModelIndex index = componentIndex(m_selection->model(), visual);
            if (index.isValid())
                hits.select(index, index);
        }
    }
    // Adds to the present selection instead of replacing it.
    if (!hits.isEmpty())
        m_selection->select(hits, QItemSelectionModel::Select);
}

void VisualEditor::showContextMenu(const QPoint &globalPos)
{
    // componentAdd() and componentPaste() place their visual at this point. A left press without
    // Ctrl sets it too, so a paste without the menu goes to where the mouse was last pressed.
    m_menuPoint = globalPos;
    QMenu menu;
    auto add = [this, &menu](std::initializer_list<int> kinds) {
        // The menu only borrows the actions; they belong to the editor and outlive this menu.
        for (int kind : kinds)
            menu.addAction(m_actions.value(kind));
    };
    add({Add, Template});
    menu.addSeparator();
    add({Cut, Copy, Paste});
    menu.addSeparator();
    add({CopyToClipboard, PasteFromClipboard});
    menu.addSeparator();
    add({Delete});
    menu.addSeparator();
    add({ToFront, ToBack});
    menu.addSeparator();
    add({Properties});
    menu.addSeparator();
    add({AlignV, AlignH});
    menu.addSeparator();
    menu.addSeparator();
    add({Rename});
    menu.addSeparator();
    add({FindEquipment});
    WemModal::execMenu(&menu, globalPos);
}

void VisualEditor::componentAdd()
{
    if (!m_editor)
        return;
    QPointer<VisualEditor> self(this);
    QPointer<Component> added = m_editor->addComponent();
    // The QPointers show whether this editor or the new component has gone while addComponent()
    // ran; after that no member may be touched.
    if (!self || !added)
        return;
    auto *visual = qobject_cast<VisBase *>(added.data());
    QWidget *w = visual ? visual->widget() : nullptr;
    if (!w || !w->parentWidget())
        return;
    w->move(w->parentWidget()->mapFromGlobal(m_menuPoint));
    emit dataChanged();
}

void VisualEditor::componentPaste()
{
    if (!m_editor)
        return;
    QPointer<VisualEditor> self(this);
    // Only what the paste placed goes to the point: a paste of nothing, or a cut refused
    // where it was pasted, leaves the selected visual where it is.
    QPointer<Component> pasted = m_editor->componentPaste();
    if (!self || !pasted)
        return;
    auto *visual = qobject_cast<VisBase *>(pasted.data());
    QWidget *w = visual ? visual->widget() : nullptr;
    if (!w || !w->parentWidget())
        return;
    QPoint p = w->parentWidget()->mapFromGlobal(m_menuPoint);
    // Here the position itself is put on the grid, in the parent's coordinates and not as an
    // offset: with steps of 4, (13, 22) becomes (12, 20).
    if (m_snap)
        p = QPoint(p.x() - p.x() % m_gridX, p.y() - p.y() % m_gridY);
    w->move(p);
    emit dataChanged();
}

void VisualEditor::componentPasteFromClipBoard()
{
    if (m_editor)
        m_editor->componentPasteFromClipboard();
}
