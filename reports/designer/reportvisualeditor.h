#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QItemSelectionModel;
class QSettings;
class RMOReport;
class ReportDrawBox;
class ReportEditor;
class ReportEditorWidgetPage;
class ReportVisualEventEditor;

// "Редактор отчёта": the template's page canvas in a scroll area, where a click picks
// the object of the tree's current row. It repaints on every property edit, and binds to
// the new page whenever the tree is built anew.
class ReportVisualEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ReportVisualEditor(QWidget *parent = nullptr);

    void setEditor(ReportEditor *editor, QSettings *settings);
    void showPage();

    ReportEditorWidgetPage *canvas() const { return m_canvas; }
    ReportVisualEventEditor *mouseHandler() const { return m_mouse; }
    ReportDrawBox *drawBox() const { return m_drawBox; }

public slots:
    void modelChange(QAbstractItemModel *model, QItemSelectionModel *selectionModel);
    void refreshProperty();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebind();

    QPointer<ReportEditor> m_editor;
    QPointer<RMOReport> m_root;
    ReportDrawBox *m_drawBox;
    ReportEditorWidgetPage *m_canvas;
    ReportVisualEventEditor *m_mouse;
    QSettings *m_settings = nullptr;
};
