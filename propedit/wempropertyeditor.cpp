/*
 * A dialog that shows and edits the properties of every component selected in a tree.
 * setSelectionModel() connects it: each change of selection commits the open editor and gives the
 * model the new objects, and each edit is announced back to the tree. Of its own state only the
 * geometry outlives the dialog, through the settings.
 */
#include "propedit/wempropertyeditor.h"

#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/comptreeselectionmodel.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/selectionproperties.h"
#include "propedit/wempropertydelegat.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Holds the group in the key itself, so the constructor and closeEvent() use it as it is, without
// beginGroup().
const QString geometryKey = QStringLiteral("PropertyEditor/Geometry");
}

WemPropertyEditor::WemPropertyEditor(QWidget *parent, QSettings *settings)
    : QDialog(parent)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("Редактор свойств"));
    auto *header = new QHBoxLayout;
    header->setSpacing(1);
    header->setContentsMargins(2, 2, 2, 2);
    header->addWidget(new QLabel(QStringLiteral("Объект: "), this));
    m_objectLabel = new QLabel(this);
    // Keeps markup in an object's name from being rendered.
    m_objectLabel->setTextFormat(Qt::PlainText);
    header->addWidget(m_objectLabel);

    m_propertyModel = new PropertyEditorModel(this);
    m_propertyView = createPropertyView(m_propertyModel, this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(header);
    layout->addWidget(m_propertyView);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *find = new QAction(QStringLiteral("find"), this);
    connect(find, &QAction::triggered, this, &WemPropertyEditor::findLinkedComponent);
    addAction(find);

    // The stored geometry, else the size the dialog's captions need.
    if (m_settings && m_settings->contains(geometryKey))
        placeOnScreen(this, m_settings->value(geometryKey, QRect(0, 0, 50, 100)).toRect());
    else
        resize(sizeHint());
}

void WemPropertyEditor::setSelectionModel(CompTreeSelectionModel *selection)
{
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::selectionChanged, this, &WemPropertyEditor::refreshObjectList);
    // Meant to run once for a dialog: another call would add a second connection and announce each
    // edit twice. The lambda looks up m_selection at the time of the edit.
    connect(m_propertyModel, &QAbstractItemModel::dataChanged, this,
            [this] { announceEditInTree(m_propertyModel, m_selection); });
    // Fills the view at once, since selectionChanged tells only of later changes.
    refreshObjectList();
}

void WemPropertyEditor::refreshObjectList()
{
    // What the user typed belongs to the objects it was typed for.
    WemPropertyDelegat::commitOpenEditor(m_propertyView);
    // This must follow the commit: after it the view's rows stand for the new objects, and a
    // pending text would be written into them.
    m_propertyModel->setObjects(selectedObjects(m_selection));
}

void WemPropertyEditor::refreshData()
{
    m_propertyModel->refresh();
}

void WemPropertyEditor::showContextMenu(QPoint pos)
{
    QMenu menu;
    menu.addAction(QStringLiteral("123"));
    menu.addSeparator();
    WemModal::execMenu(&menu, mapToGlobal(pos));
}

void WemPropertyEditor::findLinkedComponent()
{
    // Works from the view's current cell, whichever component that property belongs to.
    selectLinkedComponent(m_propertyView->currentIndex(), m_selection);
}

void WemPropertyEditor::closeEvent(QCloseEvent *event)
{
    // Written on a close event only, and before the base class handles it, while the dialog still
    // has its place on screen. Without settings the next dialog takes its size from its contents.
    if (m_settings)
        m_settings->setValue(geometryKey, geometry());
    QDialog::closeEvent(event);
}
