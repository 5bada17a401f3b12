#pragma once

#include <QFrame>
#include <QPointer>

class QItemSelectionModel;
class QLabel;
class QSettings;
class QTreeView;
class ReportPropertyModel;

// "Инспектор объектов" of the report designer: the property table of the report objects
// selected in the designer's tree, and the name of the current one. An edit is written
// into every selected object at once and announced (dataCahnged, and as a change of the
// current row of the tree, which the visual editor follows).
class ReportObjectInspector : public QFrame
{
    Q_OBJECT
public:
    ReportObjectInspector(QWidget *parent, QSettings *settings);

    void setSelectionModel(QItemSelectionModel *selectionModel);
    void applyFontSettings(QSettings *settings);

    ReportPropertyModel *propertyModel() const { return m_model; }
    QTreeView *propertyView() const { return m_view; }
    QLabel *nameLabel() const { return m_nameLabel; }

public slots:
    void refreshObjectList();
    void currentSenderChanged();

signals:
    // Kept as the designer's connections name it.
    void dataCahnged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void propertyEdited();

    QPointer<QItemSelectionModel> m_selectionModel;
    ReportPropertyModel *m_model;
    QTreeView *m_view;
    QLabel *m_nameLabel;
    QSettings *m_settings;
};
