#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QCloseEvent;
class QKeyEvent;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class VisAEPanel;
class WemSettings;

// "Настройки проекта": a tree of the panels' titles beside a stack of their pages, page i
// belonging to panel i. Each tree item carries its panel's index under Qt::UserRole. The
// dialog lives only while it is open; its pages go with it.
class VisAdminDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VisAdminDialog(QWidget *parent = nullptr);

    // The project's settings (may be null): the stored geometry, when there is one,
    // replaces the placement over the parent.
    void setSettings(WemSettings *settings);
    // Appends the panel, its tree item and the page it builds now.
    void addPanel(VisAEPanel *panel);

    QTreeWidget *tree() const { return m_tree; }
    QStackedWidget *pages() const { return m_pages; }
    int panelCount() const { return m_panels.size(); }

    // Stores the geometry under "AdminDialog"/"Geometry" and syncs; nothing without settings.
    void writeGeometry();

public slots:
    // Leaves the previous panel, then shows the current one's page.
    void currentPanelChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

protected:
    // The shown panel is left and the geometry written before the dialog ends.
    void closeEvent(QCloseEvent *event) override;
    // Escape would reject without a close event, leaving pending edits unapplied and
    // forced modules forced: it takes the close path instead.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void leaveItem(QTreeWidgetItem *item);

    QPointer<WemSettings> m_settings;
    // Not owned; a panel deleted while the dialog is open is skipped.
    QList<QPointer<VisAEPanel>> m_panels;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QSplitter *m_splitter = nullptr;
};
