#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class Component;
class ProjectEditor;
class QAction;
class QItemSelectionModel;
class QMouseEvent;
class QRubberBand;
class QScrollArea;
class QSettings;
class VisBase;
class VisEdtElement;
class VisEdtSizeControl;

// The window in which an engineer arranges the visuals of a project with the mouse and
// the keyboard: it shows the widget of one visual (the project's screens) in a scroll
// area, and every widget below it reports its mouse and key events here. The editor
// keeps no data of its own: the selection is the project tree's, positions and sizes
// are the widgets', and every change of the tree goes through the ProjectEditor.
//
// The root is held behind a guard: when the shown visual goes, the scroll area empties
// and the root widget is handed back without a parent.
class VisualEditor : public QWidget
{
    Q_OBJECT
public:
    explicit VisualEditor(QWidget *parent = nullptr);
    ~VisualEditor() override;

    void init(ProjectEditor *editor, QSettings *settings);
    // The grid: "GridStepX", "GridStepY", "GridEnabled" of group "VisualEditor". A step
    // below 1 snaps as 1.
    void loadSettings(QSettings *settings);
    void setSelectionModel(QItemSelectionModel *selectionModel);
    // Shows the visual's widget; anything else, or a visual without a widget, leaves the
    // scroll area empty.
    void setRoot(Component *root);

    VisBase *root() const;
    QWidget *rootWidget() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    int gridStepX() const { return m_gridX; }
    int gridStepY() const { return m_gridY; }
    bool snapping() const { return m_snap; }
    QPoint menuPoint() const { return m_menuPoint; }
    QList<VisEdtSizeControl *> handleSets() const { return m_handles; }
    QRubberBand *rubberBand() const;
    // The editor's action of that text; null when none.
    QAction *action(const QString &text) const;

    // The context menu at a screen point, which becomes the placement point.
    void showContextMenu(const QPoint &globalPos);

signals:
    void winActivate(QWidget *win);
    void winClose(QWidget *win);
    void dataChanged();
    void execObjectEditor();
    void execTemplateEditor();

public slots:
    void refreshAll();
    void showCurrent();
    void changeSelectionList();
    void clearSelectionList();
    void refreshSelectionData();
    void componentAdd();
    void componentPaste();
    void componentPasteFromClipBoard();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void installEventFilters(QWidget *widget);
    void removeEventFilters(QWidget *widget);
    // The widget-to-visual table of the root's tree, which the mouse events look up.
    void rebuildHitTable();
    // The root's visual whose widget is this one; null for inner widgets of a visual.
    VisBase *visualOf(QWidget *widget) const;
    void releaseRoot();
    void rootDestroyed();

    Component *currentComponent() const;
    QList<Component *> selectedComponents() const;
    bool isSelected(Component *component) const;
    void setCurrent(Component *component, int flags);

    int snapX(int offset) const;
    int snapY(int offset) const;
    QPoint snapped(const QPoint &offset) const;

    bool handleKey(QKeyEvent *event);
    void handleMouse(VisEdtElement *element, QEvent *event);
    void mousePress(VisBase *visual, QWidget *widget, QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(VisBase *visual, QMouseEvent *event);
    void contextRelease(VisBase *visual, QMouseEvent *event);
    void dragMove(const QPoint &globalPos);
    void beginMove();
    void moveSelection(int dx, int dy);
    void resizeSelection(int dw, int dh);
    void selectInRubberBand(const QPoint &rootPos);

    QSettings *m_settings = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<ProjectEditor> m_editor;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<VisBase> m_root;
    QPointer<QWidget> m_rootWidget;
    QMetaObject::Connection m_rootWatch;
    QHash<QWidget *, QPointer<VisBase>> m_hits;

    int m_pressState = 0;
    QPoint m_pressPoint;
    QPoint m_menuPoint;
    QPointer<QWidget> m_bandContainer;
    QPointer<QRubberBand> m_band;
    int m_bandState = 0;
    QPoint m_bandOrigin;

    QList<VisEdtSizeControl *> m_handles;
    QList<QPointer<VisEdtSizeControl>> m_moving;
    QMap<int, QAction *> m_actions;

    int m_gridX = 4;
    int m_gridY = 4;
    bool m_snap = true;
};
