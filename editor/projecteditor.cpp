/*
 * Keeps one project in memory and carries out the editing commands on it: opening, saving, adding,
 * deleting, copying, moving, aligning, renaming and searching. The editor owns the project root;
 * the tree model shows it, so the root is taken out of the model before it is deleted or filled by
 * the reader. Commands take their operands from the selection model and make structural changes
 * through the tree model, which passes its changes on as projectChanged. Many commands open a
 * modal window in between, during which the editor or a component may be destroyed, so guarded
 * pointers are tested again afterwards.
 */
#include "editor/projecteditor.h"

#include "app/mainwindow.h"
#include "app/searchdialog.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/classlogger.h"
#include "core/component.h"
#include "core/componentclipboardxml.h"
#include "core/componentxml.h"
#include "core/pastelinktable.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/changenamesdialog.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/equipmentsearch.h"
#include "editor/projectbypages.h"
#include "editor/selectcomponentdialog.h"
#include "editor/wizards/boxcopywizard.h"
#include "editor/wizards/boxpastewizard.h"
#include "editor/wizards/copyunitwizard.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "visual/componentmimedata.h"
#include "visual/visbase.h"
#include "visual/vismchlabel.h"
#include "visual/visrouteline.h"
#include "visual/vissimpleline.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

namespace {

// The values travel as int to moveComponents. Front is the last row among the siblings and back is
// row 0.
enum MoveHow { MoveUp = 0, MoveDown = 1, MoveToFront = 2, MoveToBack = 3 };

// The root element of components on the system clipboard.
const QString clipboardRoot = QStringLiteral("WEM_OBJECTS_BOX");

// The last "_"-separated part of a name; the whole name when it has none.
QString lastPart(const QString &name)
{
    // "vu_12" gives "12" and "pump" gives "pump", but a name ending in "_" gives an empty string,
    // which callers have to expect.
    return name.section(QLatin1Char('_'), -1);
}

// Walks up from the object and counts the object itself as a hit. The walk ends at the topmost
// Component, so a QObject that holds the tree is not compared unless it is a Component too.
// pasteMove relies on this to keep a component from becoming its own descendant.
bool isSelfOrAncestor(QObject *candidate, QObject *object)
{
    for (QObject *o = object; o; o = o->parent()) {
        if (o == candidate)
            return true;
        if (!qobject_cast<Component *>(o->parent()))
            break;
    }
    return false;
}

} // namespace

ProjectEditor::ProjectEditor(QObject *parent)
    : QObject(parent)
{
    createModels();
}

// The model is a child object and is still alive here; QObject deletes children only after this
// body has run, so closeProject can still use it.
ProjectEditor::~ProjectEditor()
{
    closeProject();
}

void ProjectEditor::createModels()
{
    m_model = new CompTreeModel(this);
    // The selection model is tied to this one tree model, so the two are created and announced
    // together. Reparenting it makes the editor its owner.
    m_selectionModel = new CompTreeSelectionModel(m_model);
    m_selectionModel->setParent(this);
    connect(m_model, &CompTreeModel::changed, this, &ProjectEditor::projectChanged);
    emit modelChanged(m_model, m_selectionModel);
}

void ProjectEditor::closeProject()
{
    // The model must let go of the root before the root is deleted, or it would hold a dangling
    // pointer. Deleting a null project is harmless, so closing twice is allowed.
    m_model->setRoot(nullptr);
    delete m_project;
    m_project = nullptr;
    m_fileName.clear();
}

// Discards the current project without asking. The file name stays empty, so saveProject refuses
// until a path has been given through saveProjectAs.
void ProjectEditor::newProject()
{
    closeProject();
    m_project = new WemProject;
    m_model->setRoot(m_project);
    emit projectOpen();
}

// The previous project is closed before the file is read, so a failed load ends with no project at
// all, not with the old one. projectOpen is emitted twice: by newProject for the empty project,
// and again at the end whether or not the load succeeded. Listeners must therefore cope with a
// null project.
bool ProjectEditor::loadProject(const QString &path)
{
    newProject();
    // The model shows no rows while the reader fills the tree.
    m_model->setRoot(nullptr);
    const bool loaded = loadProjectByPages(path, m_project, nullptr);
    if (loaded) {
        m_fileName = path;
        m_model->setRoot(m_project);
    } else {
        closeProject();
    }
    m_model->refreshInfo();
    emit projectOpen();
    return loaded;
}

void ProjectEditor::openProject(QString strPath)
{
    loadProject(strPath);
}

// The path is adopted only after a successful write, so a failed save under a new name leaves the
// project bound to its old file. projectSave is emitted after a failed write as well; listeners
// can't take it as proof of success. Without a project or path it returns false with an empty
// error text and no signal.
bool ProjectEditor::saveProjectAs(const QString &path)
{
    m_saveError.clear();
    if (!m_project || path.isEmpty())
        return false;
    const bool saved = saveProjectByPages(path, m_project, nullptr, &m_saveError);
    if (saved) {
        m_fileName = path;
        m_project->setFileName(path);
    }
    emit projectSave();
    return saved;
}

bool ProjectEditor::saveProject()
{
    return saveProjectAs(m_fileName);
}

Component *ProjectEditor::currentComponent() const
{
    return m_selectionModel->currentComponent();
}

void ProjectEditor::selectComponent(Component *component)
{
    m_selectionModel->setCurrentComponent(component, QItemSelectionModel::ClearAndSelect);
}

// Asks for a class that suits the current component and adds a new instance beneath it, named
// after its class. Returns null when there is no parent, nothing was chosen or the model refused.
Component *ProjectEditor::addComponent()
{
    // The choice dialog runs its own event loop, so both the parent and the editor are guarded and
    // tested once it returns.
    QPointer<Component> parent = currentComponent();
    if (!m_project || !parent)
        return nullptr;
    QPointer<ProjectEditor> self(this);
    const QMetaObject *meta = SelectComponentDialog::selectComponentClass(parent->metaObject());
    if (!self || !parent || !meta)
        return nullptr;
    // newInstance yields null for a class without an invokable default constructor; the cast
    // passes that null on.
    auto *child = qobject_cast<Component *>(meta->newInstance());
    if (!child)
        return nullptr;
    child->setObjectName(QString::fromLatin1(meta->className()));
    if (!m_model->addComponent(child, parent)) {
        // A refused child has not joined the tree, so it has to be freed here.
        delete child;
        return nullptr;
    }
    selectComponent(child);
    return child;
}

// Both sides must agree: the parent to take the child and the child to stand under that parent.
// When this returns false the child has not been touched and still belongs to the caller.
bool ProjectEditor::insertComponent(Component *child, Component *parent)
{
    if (!child) {
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("WEM"), QStringLiteral("err100"));
        return false;
    }
    if (parent && parent->canAddChild(child) && child->canBeChildOf(parent, 0)) {
        m_model->addComponent(child, parent);
        return true;
    }
    WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("WEM"), QStringLiteral("err0"));
    return false;
}

// Makes an object of the same class through its meta-object and copies the content into it. The
// result is in no tree, so the caller owns it. A made object that is not a Component is deleted.
Component *ProjectEditor::cloneComponent(Component *component)
{
    if (!component)
        return nullptr;
    QObject *made = component->metaObject()->newInstance();
    auto *clone = qobject_cast<Component *>(made);
    if (!clone) {
        delete made;
        return nullptr;
    }
    component->copyContentTo(clone);
    return clone;
}

// The kind is a row number in the table below, from 0 to 16: kind 3 is "Вырезать" with Ctrl+X.
// Inserting or reordering rows changes what existing callers get. A number outside the table gives
// an action without text or shortcut, not null.
QAction *ProjectEditor::createAction(int kind, QObject *parent)
{
    struct Kind
    {
        const char *text;
        QKeySequence shortcut;
    };
    static const Kind kinds[] = {
        {"Добавить", {}},
        {"Удалить", QKeySequence(Qt::Key_Delete)},
        {"Свойства", {}},
        {"Вырезать", QKeySequence(QStringLiteral("Ctrl+X"))},
        {"Копировать", QKeySequence(QStringLiteral("Ctrl+C"))},
        {"Вставить", QKeySequence(QStringLiteral("Ctrl+V"))},
        {"Копировать в буфер обмена", QKeySequence(QStringLiteral("Ctrl+Shift+C"))},
        {"Вставить из буфера обмена", QKeySequence(QStringLiteral("Ctrl+Shift+V"))},
        {"Вверх", QKeySequence(QStringLiteral("Ctrl+Up"))},
        {"Вниз", QKeySequence(QStringLiteral("Ctrl+Down"))},
        {"На передний план", {}},
        {"На задний план", QKeySequence(QStringLiteral("Ctrl+B"))},
        {"Шаблон", QKeySequence(QStringLiteral("Ctrl+T"))},
        {"Выровнять вертикально", {}},
        {"Выровнять горизонтально", {}},
        {"Переименовать", {}},
        {"Поиск equ", QKeySequence(QStringLiteral("Alt+F"))},
    };
    auto *action = new QAction(parent);
    if (kind < 0 || kind >= int(sizeof(kinds) / sizeof(kinds[0])))
        return action;
    const QString text = QString::fromUtf8(kinds[kind].text);
    action->setText(text);
    action->setStatusTip(text);
    if (!kinds[kind].shortcut.isEmpty())
        action->setShortcut(kinds[kind].shortcut);
    return action;
}

void ProjectEditor::componentDelete()
{
    QMessageBox box;
    box.setText(QStringLiteral("Вы пытаетесь удалить компонет"));
    box.setInformativeText(QStringLiteral("Желаете продолжить?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    auto *linked = new QCheckBox(QStringLiteral("Удалить связанный с компонентом элемент"));
    box.setCheckBox(linked);
    // The flag is a member and outlives the box. The check box starts unchecked and toggled fires
    // only on a change, so without this reset the last answer would still apply.
    m_deleteLinked = false;
    connect(linked, &QCheckBox::toggled, this, [this](bool on) { m_deleteLinked = on; });
    QPointer<ProjectEditor> self(this);
    const int answer = WemModal::exec(&box);
    if (!self || answer != QMessageBox::Ok)
        return;
    // The root stays: the editor and the model hold it. Every other selected component
    // goes, with what it holds; one already gone with an earlier one is passed over.
    QList<QPointer<Component>> doomed;
    for (Component *c : m_selectionModel->selectedComponents())
        if (c != m_model->root())
            doomed.append(c);
    for (const QPointer<Component> &c : doomed) {
        if (!c)
            continue;
        // The linked equipment goes first, because the link is read from the unit and would be out
        // of reach once the unit is removed.
        if (m_deleteLinked)
            if (auto *unit = qobject_cast<WemUnit *>(c.data()))
                if (Component *equipment = unit->equipment().object())
                    m_model->removeComponent(equipment);
        // Tested again, since removing the equipment may have taken this component along.
        if (c)
            m_model->removeComponent(c);
    }
}

void ProjectEditor::componentCut()
{
    storeInClipboard(false);
}

void ProjectEditor::componentCopy()
{
    storeInClipboard(true);
}

// Remembers the current component for a later paste; nothing is taken out of the model here, even
// for a cut. The flag decides what componentPaste does: true makes a copy, false moves the
// component itself.
void ProjectEditor::storeInClipboard(bool copy)
{
    if (!m_clipboard) {
        m_clipboard = new ComponentMimeData(nullptr, true);
        m_clipboard->setParent(this);
    }
    m_clipboard->set(currentComponent(), copy);
    m_clipboard->setData(QString::fromLatin1(ComponentMimeData::mimeType), QByteArray());
}

// A cut component is moved. A copied unit pasted onto a visual component goes through the wizard,
// and every other copy is pasted directly.
Component *ProjectEditor::componentPaste()
{
    Component *source = m_clipboard ? m_clipboard->component() : nullptr;
    if (!source)
        return nullptr;
    if (!m_clipboard->isCopy())
        return pasteMove(source);
    Component *target = currentComponent();
    if (qobject_cast<WemUnit *>(source) && qobject_cast<VisBase *>(target))
        return pasteUnitCopy(source, target);
    return pasteCopy(source);
}

// Returns true when the paste must stop, after logging the reason and showing it to the user. An
// empty refusal text means the depth is acceptable.
bool ProjectEditor::refusedTooDeep(Component *parent, Component *subtree)
{
    const QString refusal = ComponentXml::nestingRefusal(parent, subtree);
    if (refusal.isEmpty())
        return false;
    logWarning(refusal, WEM_SENDER);
    WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("WEM"), refusal);
    return true;
}

// Moves the cut component under the current one. The silent checks come before the depth check,
// which opens a box, so the user is told about depth only when the move is otherwise possible. A
// source without a Component parent, such as the root, can't be moved.
Component *ProjectEditor::pasteMove(Component *source)
{
    Component *target = currentComponent();
    if (!target || !source->canBeChildOf(target, 0) || !target->canAddChild(source))
        return nullptr;
    if (isSelfOrAncestor(source, target))
        return nullptr;
    auto *parent = qobject_cast<Component *>(source->parent());
    if (!parent || refusedTooDeep(target, source))
        return nullptr;
    const int from = parent->indexOf(source);
    // Onto its own parent the component goes to the end of the list it is in already.
    const int to = target == parent ? parent->childCount() - 1 : target->childCount();
    if (!m_model->moveComponent(parent, from, from, target, to))
        return nullptr;
    selectComponent(source);
    return source;
}

Component *ProjectEditor::pasteUnitCopy(Component *source, Component *target)
{
    CopyUnitWizard wizard;
    centerWidgetOnDesktop(&wizard, 0);
    wizard.setSource(qobject_cast<WemUnit *>(source), qobject_cast<VisBase *>(target), m_model);
    // The wizard is modal, so the editor may be gone when it returns. A wizard closed without
    // creating a unit gives null.
    QPointer<ProjectEditor> self(this);
    WemModal::exec(&wizard);
    if (!self || !wizard.createdUnit())
        return nullptr;
    selectComponent(wizard.createdUnit());
    return wizard.createdUnit();
}

Component *ProjectEditor::pasteCopy(Component *source)
{
    QObject *made = source->metaObject()->newInstance();
    auto *copy = qobject_cast<Component *>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->setObjectName(QString::fromLatin1(source->metaObject()->className()));
    Component::CopyRenames renames;
    source->copyContentTo(copy);
    Component *target = currentComponent();
    // The depth is measured on the finished copy, so the copy exists before the target is checked.
    // Until addComponent succeeds it belongs to this method, and each refusal deletes it.
    if (!target || refusedTooDeep(target, copy) || !m_model->addComponent(copy, target)) {
        delete copy;
        return nullptr;
    }
    selectComponent(copy);
    // Lines are pasted without the name dialog. For other components, cancelling the dialog keeps
    // the copy in the tree with its names as they are.
    if (!(qobject_cast<VisSimpleLine *>(copy) || qobject_cast<VisRouteLine *>(copy))) {
        if (!m_nameDialog)
            m_nameDialog.reset(new ChangeNamesDialog);
        QPointer<ProjectEditor> self(this);
        QPointer<Component> guardedCopy(copy);
        // Taken before the dialog opens, because the source is not guarded and may be gone
        // afterwards.
        const QString sourceName = source->objectName();
        const int answer = WemModal::exec(m_nameDialog.get());
        if (!self || !guardedCopy)
            return nullptr;
        if (answer == QDialog::Accepted) {
            replaceInComponentNames(copy, sourceName, m_nameDialog->findText(), m_nameDialog->replaceText(), true);
            m_model->refreshNames(copy);
        }
    }
    // The top copy is named beside its original without a word, as the box paste does;
    // a child named otherwise than its original loses the links to its name.
    QStringList renamed;
    for (const Component::RenamedCopy &entry : renames.renamed()) {
        if (!entry.copy)
            continue;
        BoxPasteWizard::logRenamed(entry.copy, entry.name);
        renamed << BoxPasteWizard::renamedLine(entry.copy, entry.name);
    }
    if (!renamed.isEmpty())
        WemModal::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("WEM"),
                             BoxPasteWizard::renamedSection(renamed));
    return copy;
}

void ProjectEditor::componentCopyToClipboard()
{
    copyToClipboard(m_model, m_selectionModel);
}

void ProjectEditor::componentPasteFromClipboard()
{
    pasteFromClipboard(m_model, m_selectionModel);
}

// Lets the wizard collect the components, then puts them on the system clipboard as XML text. The
// clipboard is written only after the whole text has been produced, so a failure keeps its former
// content.
void ProjectEditor::copyToClipboard(CompTreeModel *model, CompTreeSelectionModel *selection)
{
    QList<Component *> components;
    BoxCopyWizard wizard;
    wizard.setup(model, selection, &components);
    // "Отмена" leaves the clipboard as it was.
    if (WemModal::exec(&wizard) != QDialog::Accepted)
        return;
    QString text;
    if (!ComponentClipboardXml().writeComponents(components, clipboardRoot, text)) {
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("WEM"),
                             QStringLiteral("Ошибка копирования компонентов в буфер обмена."));
        return;
    }
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Reads components from the XML text on the system clipboard and hands them to the wizard for
// insertion. The root element must match the one copyToClipboard writes. An empty box is not an
// error: reading is skipped and the wizard opens with an empty list.
void ProjectEditor::pasteFromClipboard(CompTreeModel *model, CompTreeSelectionModel *selection)
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    ComponentClipboardXml reader;
    if (text.isEmpty() || !reader.beginRead(text.toUtf8(), clipboardRoot)) {
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("WEM"),
                             QStringLiteral("Буфер обмена содержит некорректные данные."));
        return;
    }
    QList<Component *> pasted;
    PasteLinkTable table;
    if (!reader.isEmptyBox() && !reader.readComponents(pasted, &table)) {
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("WEM"),
                             QStringLiteral("Ошибка загрузки компонента из буфера обмена."));
        return;
    }
    // What the wizard did not insert (it closed early) belongs to nobody.
    QList<QPointer<Component>> read;
    // A separate guarded list is needed because the wizard works on the pasted list itself and may
    // change it. After finish, a component that still exists and has no parent was not inserted
    // and is deleted.
    for (Component *component : qAsConst(pasted))
        read.append(component);
    BoxPasteWizard wizard;
    wizard.setup(model, selection, &pasted, &table);
    WemModal::exec(&wizard);
    wizard.finish();
    for (const QPointer<Component> &component : qAsConst(read))
        if (component && !component->parent())
            delete component.data();
}

void ProjectEditor::componentMoveUp()
{
    moveComponents(MoveUp);
}

void ProjectEditor::componentMoveDown()
{
    moveComponents(MoveDown);
}

void ProjectEditor::componentMoveToFront()
{
    moveComponents(MoveToFront);
}

void ProjectEditor::componentMoveToBack()
{
    moveComponents(MoveToBack);
}

// Moves the selected components among their siblings. Rows are handled from the edge they move
// towards, so in a selected block the leading one clears the way for the next.
void ProjectEditor::moveComponents(int how)
{
    QModelIndexList taken = m_selectionModel->selectedIndexes();
    const bool ascending = how == MoveUp || how == MoveToBack;
    std::stable_sort(taken.begin(), taken.end(), [ascending](const QModelIndex &a, const QModelIndex &b) {
        return ascending ? a.row() < b.row() : a.row() > b.row();
    });
    const QModelIndexList original = taken;
    for (const QModelIndex &index : taken) {
        Component *c = CompTreeModel::componentOf(index);
        if (!c)
            continue;
        auto *parent = qobject_cast<Component *>(c->parent());
        // Meeting the root, or a component without a Component parent, ends the whole command and
        // not just this step.
        if (!parent || c == m_model->root())
            return;
        // The row is looked up afresh, because earlier moves in this loop may have shifted it. A
        // target of -1 means the component already stands at the edge.
        const int b = parent->indexOf(c);
        const int n = parent->childCount();
        int target = -1;
        switch (how) {
        case MoveUp:
            target = b == 0 ? -1 : b - 1;
            break;
        case MoveDown:
            target = b + 1 == n ? -1 : b + 1;
            break;
        case MoveToFront:
            target = b + 1 == n ? -1 : n - 1;
            break;
        default:
            target = b == 0 ? -1 : 0;
            break;
        }
        if (target < 0)
            continue;
        // A row held by another selected component is not taken. With rows 0 and 1 selected and
        // MoveUp, row 0 is already at the edge and row 1 finds row 0 in the original selection, so
        // both stay and keep their order.
        const QModelIndex standing = m_model->index(target, 0, componentIndex(m_model, parent));
        if (original.contains(standing))
            continue;
        m_model->moveComponent(parent, b, b, parent, target);
    }
}

void ProjectEditor::componentsAlignV()
{
    alignComponents(false);
}

void ProjectEditor::componentsAlignH()
{
    alignComponents(true);
}

// Spaces the selected widgets evenly along one axis, starting from the leftmost or topmost, and
// leaves the other coordinate alone. With the first at x = 10 and a step of 50 they land at 10, 60
// and 110; a step of 0 puts them all at the first one's coordinate. Visual components without a
// widget are left out.
void ProjectEditor::alignComponents(bool horizontal)
{
    QList<QPointer<QWidget>> widgets;
    for (Component *c : m_selectionModel->selectedComponents())
        if (auto *visual = qobject_cast<VisBase *>(c))
            if (QWidget *widget = visual->widget())
                widgets.append(widget);
    if (widgets.isEmpty())
        return;
    // Sorted before the dialog opens, while every pointer in the list is still valid; the
    // comparison does not test for null.
    std::stable_sort(widgets.begin(), widgets.end(), [horizontal](const QPointer<QWidget> &a, const QPointer<QWidget> &b) {
        return horizontal ? a->x() < b->x() : a->y() < b->y();
    });
    bool ok = false;
    QPointer<ProjectEditor> self(this);
    const int step = WemModal::getInt(nullptr, QStringLiteral("QInputDialog::getInt()"),
                                      horizontal ? QStringLiteral("Step:") : QStringLiteral("Step"), 0, 0, 1024, &ok);
    if (!self || !ok || !widgets.first())
        return;
    const QPoint origin = widgets.first()->pos();
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *widget = widgets.at(i);
        // A widget destroyed during the dialog still uses up its step, leaving a gap in the row.
        if (!widget)
            continue;
        if (horizontal)
            widget->move(origin.x() + i * step, widget->y());
        else
            widget->move(widget->x(), origin.y() + i * step);
    }
    emit projectChanged();
}

// Renames each selected unit together with its devices, labels and linked equipment unit. Selected
// components that are not units are passed over.
void ProjectEditor::componentRename()
{
    if (!m_selectionModel->hasSelection())
        return;
    bool ok = false;
    QPointer<ProjectEditor> self(this);
    QString text = WemModal::getText(nullptr, QStringLiteral("QInputDialog::getText()"), QStringLiteral("Rename str:"),
                                     QString(), &ok);
    // An empty text would leave "vu_" and "eq_" alone.
    if (!self || !ok || !Component::isUsableName(text))
        return;
    // "_" separates the parts of a name, so the text must not contain one: "12_3" becomes "12.3",
    // and lastPart of "vu_12.3" then returns the whole "12.3".
    text.replace(QLatin1Char('_'), QLatin1Char('.'));
    bool renamed = false;
    for (Component *c : m_selectionModel->selectedComponents()) {
        auto *unit = qobject_cast<WemUnit *>(c);
        if (!unit)
            continue;
        // Read before the rename, because the equipment title below is cleared of the old part.
        const QString oldPart = lastPart(unit->objectName());
        // On a clash the unit gets a different, unique name, while the labels, tag root and title
        // still receive the text as entered.
        unit->rename(QStringLiteral("vu_%1").arg(text), Component::NameClash::MakeUnique);
        renameUnitDevices(unit, text);
        for (int i = 0; i < unit->childCount(); ++i)
            if (auto *label = qobject_cast<VisMchLabel *>(unit->child(i)))
                label->setText(text);
        m_model->refreshNames(unit);
        if (EquipmentUnit *equipment = unit->equipmentUnit()) {
            equipment->rename(QStringLiteral("eq_%1").arg(text), Component::NameClash::MakeUnique);
            equipment->setTagRoot(text);
            renameUnitDevices(equipment, text);
            QString title = equipment->title();
            if (!oldPart.isEmpty())
                title.remove(oldPart);
            // With old part "12", new text "15" and title "12 Mill", the removal leaves " Mill"
            // and the result is "15 Mill". The removal strikes every occurrence of the old part,
            // not just a leading one.
            equipment->setTitle(text + title);
            m_model->refreshNames(equipment);
        }
        renamed = true;
    }
    if (renamed)
        emit projectChanged();
}

// Puts the new text in front of the last part of each direct child's name: with text "15", "eq_M1"
// becomes "15M1". Deeper descendants are not renamed.
void ProjectEditor::renameUnitDevices(Component *owner, const QString &text)
{
    for (int i = 0; i < owner->childCount(); ++i) {
        Component *child = owner->child(i);
        child->rename(text + lastPart(child->objectName()), Component::NameClash::MakeUnique);
    }
}

// Asks for a text once for each equipment project directly under the root and searches that
// branch. The branches are gathered as guarded pointers first, since the tree may change while a
// dialog is open.
void ProjectEditor::equipmentFind()
{
    if (!m_project)
        return;
    QPointer<ProjectEditor> self(this);
    QList<QPointer<Component>> roots;
    for (QObject *child : m_project->children())
        if (auto *equipment = qobject_cast<EquipmentProject *>(child))
            roots.append(equipment);
    for (const QPointer<Component> &root : roots) {
        // Cleared for each branch, so hits from an earlier search don't mix with the new ones that
        // nextEquipmentFind steps through.
        m_foundEquipment.clear();
        auto *search = new SearchDialog(nullptr, QStringLiteral("Устройств"));
        QString text = QStringLiteral("----");
        if (WemModal::exec(search) == QDialog::Accepted)
            text = search->textLine()->text();
        search->deleteLater();
        if (!self)
            return;
        if (!root)
            continue;
        searchEquipmentNames(root, text, [this](Component *hit) { selectComponent(hit); }, m_foundEquipment);
    }
}

// Takes one remembered hit from the list per call and selects it; once none is left, the selection
// stays as it is.
void ProjectEditor::nextEquipmentFind()
{
    if (Component *hit = takeLastHit(m_foundEquipment))
        selectComponent(hit);
}
