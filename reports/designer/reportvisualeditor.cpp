/*
 * Hosts the page canvas in a scroll area and keeps it bound to the editor's current tree.
 * setEditor connects the signals and attaches the mouse handler, then rebind fetches the root and
 * showPage hands its page node to the canvas. A model reset runs rebind again, while a data change
 * just repaints through refreshProperty. closeEvent stores the window's place under the settings
 * group that setEditor reads.
 */
#include "reports/designer/reportvisualeditor.h"

#include "core/wemfunctions.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reporteditorwidgetpage.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/reportvisualeventeditor.h"
#include "reports/designer/rmoreport.h"
#include "reports/engine/reportdrawbox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSettings>

namespace {

const QString visualEditorGroup = QStringLiteral("ReportVisualEditor");

} // namespace

ReportVisualEditor::ReportVisualEditor(QWidget *parent)
    : QWidget(parent), m_drawBox(new ReportDrawBox(this)), m_canvas(new ReportEditorWidgetPage),
      m_mouse(new ReportVisualEventEditor(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The canvas was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(m_canvas);
    layout->addWidget(scroll);
    setWindowTitle(QStringLiteral("Редактор отчёта"));
    // A page's width and most of its height, within the smallest station screen.
    resize(840, 860);
}

// The settings pointer is kept for closeEvent, so the settings object must outlive its use there.
// A null editor leaves the canvas without a page.
void ReportVisualEditor::setEditor(ReportEditor *editor, QSettings *settings)
{
    // Connections were made from two senders, the editor and its tree model, so both are cut;
    // otherwise the earlier tree would go on driving this window.
    if (m_editor) {
        disconnect(m_editor, nullptr, this, nullptr);
        disconnect(m_editor->treeModel(), nullptr, this, nullptr);
    }
    m_editor = editor;
    m_settings = settings;
    if (editor) {
        connect(editor, &ReportEditor::modelChanged, this, &ReportVisualEditor::modelChange);
        // Every rebuild of the tree makes new nodes: the canvas takes the new page.
        connect(editor->treeModel(), &QAbstractItemModel::modelReset, this, &ReportVisualEditor::rebind);
        // The connection above reports later changes only, so the present model is hooked up by
        // hand.
        modelChange(editor->treeModel(), editor->selectionModel());
        m_mouse->attach(m_canvas, editor->selectionModel());
    }
    rebind();
    if (settings) {
        settings->beginGroup(visualEditorGroup);
        if (settings->contains(QStringLiteral("Geometry")))
            placeOnScreen(this, settings->value(QStringLiteral("Geometry")).toRect());
        // Applied after the geometry, so it has the last word on the place; 50, 100 serves when
        // none was stored. Qt's pos counts the window frame and geometry does not, which is why
        // the two are stored separately.
        placeOnScreen(this, settings->value(QStringLiteral("Position"), QPoint(50, 100)).toPoint());
        settings->endGroup();
    }
}

void ReportVisualEditor::rebind()
{
    m_root = m_editor ? m_editor->treeModel()->root() : nullptr;
    showPage();
}

void ReportVisualEditor::showPage()
{
    m_canvas->setPage(m_root ? m_root->pageNode() : nullptr, m_drawBox);
}

// Can run more than once for the same tree; the unique connection keeps one edit from repainting
// the canvas several times.
void ReportVisualEditor::modelChange(QAbstractItemModel *model, QItemSelectionModel *selectionModel)
{
    Q_UNUSED(selectionModel)
    if (auto *tree = qobject_cast<ReportTreeModel *>(model))
        connect(tree, &QAbstractItemModel::dataChanged, this, &ReportVisualEditor::refreshProperty, Qt::UniqueConnection);
}

void ReportVisualEditor::refreshProperty()
{
    m_canvas->refreshPage();
}

void ReportVisualEditor::closeEvent(QCloseEvent *event)
{
    if (m_settings) {
        m_settings->beginGroup(visualEditorGroup);
        m_settings->setValue(QStringLiteral("Geometry"), geometry());
        m_settings->setValue(QStringLiteral("Position"), pos());
        m_settings->endGroup();
    }
    QWidget::closeEvent(event);
}
