#pragma once

#include <QDialog>
#include <QPointer>

class CompTreeSelectionModel;
class PropertyEditorModel;
class QLabel;
class QSettings;
class QTreeView;

// "Редактор свойств": the property tree of the components selected in a component tree,
// without the object inspector's actions and hints. It keeps its geometry in group
// "PropertyEditor".
class WemPropertyEditor : public QDialog
{
    Q_OBJECT
public:
    WemPropertyEditor(QWidget *parent, QSettings *settings);

    void setSelectionModel(CompTreeSelectionModel *selection);

    QTreeView *propertyView() const { return m_propertyView; }
    PropertyEditorModel *propertyModel() const { return m_propertyModel; }

public slots:
    void refreshObjectList();
    void refreshData();
    // A menu with the one entry "123", which does nothing; the dialog's own context menu
    // is that of its widget actions.
    void showContextMenu(QPoint pos);
    void findLinkedComponent();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QSettings *m_settings;
    QLabel *m_objectLabel;
    QTreeView *m_propertyView;
    PropertyEditorModel *m_propertyModel;
    QPointer<CompTreeSelectionModel> m_selection;
};
