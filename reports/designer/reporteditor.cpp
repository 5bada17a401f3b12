/*
 * Carries out the report designer's work on two structures kept in step: the report's own objects,
 * and the tree of nodes that points into them. Commands start from the selection, change the
 * report first, and then tell the tree model which row appeared or moved; a deletion goes through
 * the model. New and copied objects pass through makeNamedChild, which gives them names free among
 * their siblings. Whatever replaces the report goes through closeReport, so that the nodes leave
 * before the objects they point to.
 */
#include "reports/designer/reporteditor.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "reports/designer/reportgetchildclassdlg.h"
#include "reports/designer/reportmodelobject.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/rmoreport.h"
#include "reports/engine/ilsfilterclass.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rppage.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QScreen>
#include <QSet>

namespace {

// Rows that no parent can delete: the report, its groups and the page.
bool designerRowDeletable(ReportModelObject *node)
{
    ReportModelObject *parentNode = node->parentModelObject();
    return parentNode && node->reportObject() && !qobject_cast<RMOReport *>(parentNode);
}

// The dialog's top-left corner at the pointer, moved in so that the whole dialog is on
// the pointer's screen.
QPoint designerDialogPosition(const QSize &size)
{
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen there is no area to fit the dialog into, so the pointer's position is used
    // as it is.
    if (!screen)
        return pointer;
    return fitOnScreen(QRect(pointer, size), screen->availableGeometry()).topLeft();
}

} // namespace

ReportEditor::ReportEditor(QObject *parent) : QObject(parent)
{
    createModels();
}

ReportEditor::~ReportEditor()
{
    // The tree model is a Qt child of the editor and is still alive here: the QObject base
    // destroys it only after this body has run.
    closeReport();
}

void ReportEditor::createModels()
{
    if (!m_treeModel) {
        m_treeModel = new ReportTreeModel(this);
        m_treeModel->setReport(nullptr);
        connect(m_treeModel, &ReportTreeModel::changed, this, &ReportEditor::projectChanged);
    }
    if (!m_selectionModel)
        m_selectionModel = new ReportTreeSelectionModel(m_treeModel);
    // Sent on each call, also when both models already exist. The constructor's call comes before
    // a caller can connect; the getters give the models afterwards.
    emit modelChanged(m_treeModel, m_selectionModel);
}

void ReportEditor::newReport()
{
    // This also clears the file name, so saveReport returns false until saveReportAs has set one.
    closeReport();
    m_report = new Report;
    m_report->addChild(new RpPage);
    m_treeModel->setReport(m_report);
    emit projectOpen();
}

bool ReportEditor::loadReport(const QString &fileName)
{
    auto *loaded = new Report;
    loaded->clear();
    RpClassFactory factory;
    LSFilter filter;
    const bool read = filter.load(fileName, loaded, &factory);
    // Without its page a template is no report the designer can edit or save back.
    if (!read || !loaded->pageTemplate()) {
        m_error = read ? QStringLiteral("В шаблоне нет страницы.") : LSFilter::errorString();
        logWarning(QStringLiteral("Шаблон отчёта %1 не загружен: %2").arg(filetext::cut(fileName), m_error),
                   WEM_SENDER);
        delete loaded;
        return false;
    }
    // Up to here the open report is untouched. closeReport clears the file name, so the new one is
    // assigned after it.
    closeReport();
    m_report = loaded;
    m_fileName = fileName;
    m_treeModel->setReport(m_report);
    emit projectOpen();
    return true;
}

bool ReportEditor::saveReport()
{
    return saveReportAs(m_fileName);
}

bool ReportEditor::saveReportAs(const QString &fileName)
{
    if (!m_report || fileName.isEmpty())
        return false;
    LSFilter filter;
    if (!filter.save(fileName, m_report)) {
        m_error = LSFilter::errorString();
        logWarning(QStringLiteral("Шаблон отчёта %1 не записан: %2").arg(filetext::cut(fileName), m_error), WEM_SENDER);
        return false;
    }
    m_fileName = fileName;
    emit projectSave();
    return true;
}

void ReportEditor::closeReport()
{
    // The nodes go first: they hold plain pointers into the report.
    m_treeModel->setReport(nullptr);
    delete m_report;
    m_report = nullptr;
    m_fileName.clear();
}

QAction *ReportEditor::createAction(Command command, QObject *parent)
{
    // The rows follow the order of the Command enum, whose value is the index: MoveUp is 5 and
    // picks the sixth row. A command added to the enum needs its row at the same place.
    static const struct
    {
        const char *text;
        QKeySequence key;
    } commands[] = {
        {"Добавить", QKeySequence()},
        {"Удалить", QKeySequence(Qt::Key_Delete)},
        {"Вырезать", QKeySequence(QStringLiteral("Ctrl+X"))},
        {"Копировать", QKeySequence(QStringLiteral("Ctrl+C"))},
        {"Вставить", QKeySequence(QStringLiteral("Ctrl+V"))},
        {"Вверх", QKeySequence(QStringLiteral("Ctrl+Up"))},
        {"Вниз", QKeySequence(QStringLiteral("Ctrl+Down"))},
    };
    const QString text = QString::fromUtf8(commands[command].text);
    auto *action = new QAction(text, parent);
    action->setStatusTip(text);
    action->setShortcut(commands[command].key);
    return action;
}

QString ReportEditor::chooseChildClass(ReportModelObject *node)
{
    ReportGetChildClassDlg dialog;
    if (!dialog.fillClassList(node))
        return QString();
    dialog.move(designerDialogPosition(dialog.size()));
    if (WemModal::exec(&dialog) != QDialog::Accepted)
        return QString();
    return dialog.className();
}

ReportChildNames::ReportChildNames(QObject *parent, QObject *excluded) : m_parent(parent)
{
    if (!parent)
        return;
    // Direct children only, whatever their class; a child without a name enters the empty string.
    // With a null parent the set starts empty, and the first take returns base itself.
    for (QObject *child : parent->children()) {
        if (child != excluded)
            m_taken.insert(child->objectName());
    }
}

QString ReportChildNames::take(const QString &base)
{
    QString candidate = base;
    if (m_taken.contains(candidate)) {
        // A base not seen before starts at 0 and is raised to 1. With "Text", "Text1" and "Text2"
        // taken, the loop stops at "Text3" and the number is left at 4, where the next take of
        // "Text" goes on.
        int &number = m_nextNumber[base];
        number = qMax(number, 1);
        for (candidate = base + QString::number(number); m_taken.contains(candidate);
             candidate = base + QString::number(number))
            ++number;
        ++number;
    }
    m_taken.insert(candidate);
    return candidate;
}

QString ReportEditor::uniqueName(QObject *parent, const QString &base)
{
    // Reads all the children anew on each call, which suits a single name; for a series, keep one
    // ReportChildNames. Without a parent there is nothing to clash with.
    return parent ? ReportChildNames(parent, nullptr).take(base) : base;
}

void ReportEditor::copyProperties(QObject *from, QObject *to)
{
    if (!from || !to)
        return;
    const QMetaObject *meta = to->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Names must differ among siblings, so makeNamedChild chooses the name separately.
        if (qstrcmp(property.name(), "objectName") == 0)
            continue;
        // A property the source lacks reads as an invalid value, and the target then keeps its
        // own. A read-only property stays as it is too, since write fails on it.
        const QVariant value = from->property(property.name());
        if (value.isValid())
            property.write(to, value);
    }
}

bool ReportEditor::hasAncestorIn(ReportModelObject *node, const QList<ReportModelObject *> &nodes)
{
    // The walk starts at the parent, so a node that is itself in the list does not count as its
    // own ancestor. A null node gives false.
    for (ReportModelObject *up = node ? node->parentModelObject() : nullptr; up; up = up->parentModelObject()) {
        if (nodes.contains(up))
            return true;
    }
    return false;
}

ReportModelObject *ReportEditor::currentModelObject() const
{
    // Null without a report: adding, pasting and moving then stop at their first test, and a cut
    // or copy empties the clipboard.
    return m_report ? m_selectionModel->currentObject() : nullptr;
}

void ReportEditor::checkTree()
{
    m_treeModel->checkModel(true);
}

ReportModelObject *ReportEditor::makeNamedChild(ReportModelObject *target, const QString &className, QObject *source,
                                                const QString &base, ReportChildNames *names)
{
    ReportModelObject *node = target->createChild(className);
    QObject *object = node ? node->reportObject() : nullptr;
    if (!object) {
        delete node;
        return nullptr;
    }
    // componentAdd passes no source: nothing is copied, and the object keeps the values it was
    // made with.
    copyProperties(source, object);
    // The new object is already among its parent's children: its own name must not count.
    if (names && names->parent() == object->parent()) {
        // copyTree gathered these names before it made the first child, and take adds each name it
        // gives, so the set need not be read again.
        object->setObjectName(names->take(base));
    } else {
        // For a single child, or when the names given belong to another parent, the siblings are
        // read here.
        ReportChildNames own(object->parent(), object);
        object->setObjectName(own.take(base));
    }
    return node;
}

void ReportEditor::componentAdd()
{
    ReportModelObject *current = currentModelObject();
    if (!current)
        return;
    // The dialog runs an event loop, during which the editor or the row may be deleted. The
    // guarded pointers then turn null, and self has to be tested before a member is used.
    QPointer<ReportEditor> self(this);
    QPointer<ReportModelObject> target(current);
    const QString className = chooseChildClass(current);
    if (!self || !target || className.isEmpty())
        return;
    ReportModelObject *node = makeNamedChild(target, className, nullptr, className);
    if (!node || !m_treeModel->insertObject(node, target, node->reportRow()))
        return;
    // Only after insertObject is the node part of the tree, so it cannot be made current earlier.
    m_selectionModel->setCurrentObject(node, QItemSelectionModel::ClearAndSelect);
    checkTree();
}

void ReportEditor::componentDelete()
{
    QPointer<ReportEditor> self(this);
    const QMessageBox::StandardButton answer =
        WemModal::messageBox(nullptr, QMessageBox::Question, QString(), QStringLiteral("Удалить выбранные объекты?"),
                             QMessageBox::Ok | QMessageBox::No, QMessageBox::No);
    if (!self || answer != QMessageBox::Ok)
        return;
    // Ends when no deletable row is left selected, or when the model refuses a removal; going on
    // after a refusal would pick the same row again.
    for (;;) {
        // A row whose selected ancestor goes anyway waits for it: rows below a removed
        // row go with it, and the selection is read again after each removal.
        QList<ReportModelObject *> deletable;
        for (ReportModelObject *candidate : m_selectionModel->selectedObjects()) {
            // Only deletable rows are listed, so a selected row that has to stay does not hold
            // back those below it: with the page and a component on it selected, the component
            // still goes.
            if (designerRowDeletable(candidate))
                deletable.append(candidate);
        }
        ReportModelObject *node = nullptr;
        for (ReportModelObject *candidate : qAsConst(deletable)) {
            if (!hasAncestorIn(candidate, deletable)) {
                node = candidate;
                break;
            }
        }
        if (!node || !m_treeModel->removeObject(node))
            break;
        // The node outlives its row, so the pointer is good while the model takes the row out. If
        // the clipboard held this node, its QPointer turns null.
        delete node;
    }
    checkTree();
}

void ReportEditor::componentCut()
{
    // Cutting only marks the row: it stays in the tree and the report until it is pasted.
    m_clipboard = currentModelObject();
    m_cut = true;
}

void ReportEditor::componentCopy()
{
    // The node itself is remembered, not a snapshot: a paste copies the properties and children it
    // has by then, and may be repeated.
    m_clipboard = currentModelObject();
    m_cut = false;
}

void ReportEditor::componentPaste()
{
    ReportModelObject *target = currentModelObject();
    ReportModelObject *node = m_clipboard;
    if (!target || !node || !node->reportObject())
        return;
    if (m_cut) {
        pasteMove(target, node);
    } else if (ReportModelObject *copy = pasteCopy(target, node->reportObject())) {
        m_selectionModel->setCurrentObject(copy, QItemSelectionModel::ClearAndSelect);
    }
    checkTree();
}

void ReportEditor::pasteMove(ReportModelObject *target, ReportModelObject *node)
{
    ReportModelObject *oldParent = node->parentModelObject();
    // Asked before the object is taken from its old parent, because nothing below puts it back
    // there.
    if (!target->canAcceptChild(node) || !oldParent)
        return;
    QObject *source = oldParent->takeReportChild(node->reportObject());
    if (!source)
        return;
    // The object changes its place in the report first; the row it got there is the one the tree
    // node moves to.
    const int row = target->addReportChild(-1, source);
    m_treeModel->moveObject(node, target, row);
    // One cut serves one paste. The returns above leave the clipboard filled, so a refused paste
    // can be tried on another target.
    m_clipboard = nullptr;
}

ReportModelObject *ReportEditor::pasteCopy(ReportModelObject *target, QObject *source)
{
    ReportModelObject *node = copyTree(target, source);
    return node && m_treeModel->insertObject(node, target, node->reportRow()) ? node : nullptr;
}

ReportModelObject *ReportEditor::copyTree(ReportModelObject *target, QObject *source, ReportChildNames *names)
{
    // The source's actual class name decides what is made; a target that makes no such child ends
    // the copy of this branch with null.
    ReportModelObject *node = makeNamedChild(target, QString::fromLatin1(source->metaObject()->className()), source,
                                             source->objectName(), names);
    if (!node)
        return nullptr;
    // The copy's own rows are built before it enters the tree, which then announces
    // one new row.
    if (auto *children = qobject_cast<ILSFilterClass *>(source)) {
        // One set serves all the children: two that are both named "Cell" in the source become
        // "Cell" and "Cell1" in the copy.
        ReportChildNames childNames(node->reportObject(), nullptr);
        auto *copies = qobject_cast<ILSFilterClass *>(node->reportObject());
        int row = 0;
        // The index runs over the source's children until child gives null, while row counts only
        // the copies made.
        for (int i = 0; QObject *child = children->child(i); ++i) {
            ReportModelObject *childNode = copyTree(node, child, &childNames);
            // A child that cannot be made is passed over with everything below it; the others are
            // still copied.
            if (!childNode)
                continue;
            // Copied in the source's order, a child stands right after the one before:
            // looked for only where it does not, rather than walked to for every child.
            if (!copies || copies->child(row) != childNode->reportObject())
                row = childNode->reportRow();
            // After a skipped child the rows close up: when the second of three is left out, the
            // third is looked for at row 1, not 2.
            node->insertChild(row, childNode);
            ++row;
        }
    }
    return node;
}

void ReportEditor::componentMoveUp()
{
    moveCurrent(-1);
}

void ReportEditor::componentMoveDown()
{
    moveCurrent(1);
}

// Shifts the current row among its siblings by delta, -1 for up and 1 for down; the root, having
// no parent, stays.
void ReportEditor::moveCurrent(int delta)
{
    ReportModelObject *node = currentModelObject();
    ReportModelObject *parentNode = node ? node->parentModelObject() : nullptr;
    if (!parentNode)
        return;
    // A result of 0 ends the command before the tree is touched.
    if (parentNode->moveReportChild(node->reportObject(), delta) == 0)
        return;
    // The report is already reordered at this point, so reportRow gives the new place for the tree
    // to follow.
    m_treeModel->moveObject(node, parentNode, node->reportRow());
    checkTree();
}
