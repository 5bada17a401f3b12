#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class CompSignalsModel;
class CompTreeSelectionModel;
class Component;
class PropertyEditorModel;
class QLabel;
class QSettings;
class QTabWidget;
class QTreeView;
class WemInfoHints;
class WemSlotsViewer;

// "Инспектор объектов": the properties of the components selected in a component tree
// ("Свойства", edited in place and written into every one of them), the signal-to-slot
// actions of the tree's current component ("Действия"), and below them the hint of the
// chosen property. It keeps its geometry and reads the editor's fonts in group
// "ObjectInspector". A component deleted while inspected is forgotten.
class WemObjectInspector : public QFrame
{
    Q_OBJECT
public:
    WemObjectInspector(QWidget *parent, QSettings *settings);

    // The root of the receivers the slots viewer offers.
    void setProject(Component *root);
    void setInfoHints(WemInfoHints *hints);
    // Binds the inspector to the tree: once, after construction.
    void setSelectionModel(CompTreeSelectionModel *selection);
    // Reads the tree and text-editor fonts and applies the tree font to the views.
    void applyFontSettings(QSettings *settings);

    // The class of the inspected component; empty when there is none.
    QString currentClassName() const;
    // The property of the property view's current row (a sub-row's is its property's).
    QString currentPropertyName() const;

    Component *inspectedComponent() const;
    QLabel *objectLabel() const { return m_objectLabel; }
    QLabel *helpLabel() const { return m_helpLabel; }
    QTreeView *propertyView() const { return m_propertyView; }
    PropertyEditorModel *propertyModel() const { return m_propertyModel; }
    QTreeView *actionsView() const { return m_actionsView; }
    WemSlotsViewer *slotsViewer() const;
    QTabWidget *pages() const { return m_pages; }

signals:
    // Every value written through the property tree, every action added or removed.
    void dataCahnged();

public slots:
    void refreshObjectList();
    void refreshData();
    void showContextMenu(QPoint pos);
    void refreshHelp();
    void findLinkedComponent();
    void propertyElementChanged(QModelIndex mdlElemIdx);
    void currentReciverChanged(QModelIndex current, QModelIndex previous);
    void currentSenderChanged();
    void getSlots();
    void clearSlots();
    void setFocusFromF11();

private slots:
    bool addNewAction();
    bool removeAction();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPropertyHelp(const QString &name);
    // The top-level row of the property an index belongs to.
    static QModelIndex propertyRow(const QModelIndex &index);

    QSettings *m_settings;
    QString m_rememberedClass;
    QString m_currentPropertyName;
    QLabel *m_objectLabel;
    // A top-level row number: it still names the row after the model was rebuilt.
    int m_rememberedRow = -1;
    QTreeView *m_propertyView;
    PropertyEditorModel *m_propertyModel;
    QPointer<Component> m_inspected;
    QPointer<Component> m_project;
    CompSignalsModel *m_actionsModel;
    QTreeView *m_actionsView;
    QPointer<WemSlotsViewer> m_slotsViewer;
    QPointer<WemInfoHints> m_hints;
    QLabel *m_helpLabel;
    QTabWidget *m_pages;
    QPointer<CompTreeSelectionModel> m_selection;
};
