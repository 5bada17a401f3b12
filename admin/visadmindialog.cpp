/*
 * Runs a settings dialog in which a tree item, a panel and a page are tied together by one index.
 * addPanel hands out that index, and both selection and closing read it back from the item to find
 * the panel to leave. Opening starts from a default placement that stored geometry may replace;
 * closing leaves the current panel and then stores the geometry.
 */
#include "admin/visadmindialog.h"

#include "admin/visaepanel.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemsettings.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QRect>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString adminDialogGroup = QStringLiteral("AdminDialog");
const QString adminDialogGeometryKey = QStringLiteral("Geometry");
constexpr int adminDialogShare = 80;
} // namespace

VisAdminDialog::VisAdminDialog(QWidget *parent)
    : QDialog(parent)
{
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_pages = new QStackedWidget;
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_pages);
    // The splitter scales these to the width it really has, so they act as proportions: one part
    // tree to eight parts pages.
    m_splitter->setSizes({50, 400});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);

    setWindowTitle(QStringLiteral("Настройки проекта"));
    setModal(true);
    placeWidgetOver(this, parent, adminDialogShare);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &VisAdminDialog::currentPanelChanged);
}

void VisAdminDialog::setSettings(WemSettings *settings)
{
    m_settings = settings;
    if (!m_settings)
        return;
    const QVariant stored = m_settings->value(adminDialogGroup, adminDialogGeometryKey);
    // Without a stored value the placement made by the constructor stays.
    if (!stored.isValid())
        return;
    placeOnScreen(this, stored.toRect());
}

void VisAdminDialog::addPanel(VisAEPanel *panel)
{
    if (!panel)
        return;
    // Taken before the append, so the first panel gets 0, the index its page will have in the
    // stack.
    const int index = m_panels.size();
    m_panels.append(panel);
    auto *item = new QTreeWidgetItem(0);
    // The title comes from the project file.
    item->setText(0, filetext::caption(panel->title()));
    item->setData(0, Qt::UserRole, index);
    m_tree->addTopLevelItem(item);
    QWidget *page = panel->createWidget();
    // The tree's indexes are the stack's: a panel without a page still holds its place.
    m_pages->addWidget(page ? page : new QWidget);
}

void VisAdminDialog::writeGeometry()
{
    // The pointer is guarded, so settings deleted while the dialog is open end here as well.
    if (!m_settings)
        return;
    m_settings->setValue(adminDialogGroup, adminDialogGeometryKey, geometry());
    m_settings->sync();
}

void VisAdminDialog::currentPanelChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // The old panel is left while its page is still the one shown. At the first selection there is
    // no previous item, which leaveItem accepts.
    leaveItem(previous);
    if (!current)
        return;
    bool ok = false;
    const int index = current->data(0, Qt::UserRole).toInt(&ok);
    // Checked against the stack, not the panel list, because addPanel puts an item into the tree
    // before its page exists.
    if (ok && index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void VisAdminDialog::leaveItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    bool ok = false;
    const int index = item->data(0, Qt::UserRole).toInt(&ok);
    // Without ok, an item that carries no number would read as 0 and the first panel would be left
    // by mistake.
    if (!ok || index < 0 || index >= m_panels.size())
        return;
    // A deleted panel reads as null but keeps its slot, so the indexes of the others stay valid.
    if (VisAEPanel *panel = m_panels.at(index))
        panel->leavePanel();
}

void VisAdminDialog::closeEvent(QCloseEvent *event)
{
    // Leaving comes first so that the sync in writeGeometry runs after the panel has finished.
    leaveItem(m_tree->currentItem());
    writeGeometry();
    QDialog::closeEvent(event);
}

void VisAdminDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
