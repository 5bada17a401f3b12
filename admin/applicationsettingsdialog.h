#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSettings;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ObjectInspectorOptionsWdg;
class VisualEditorOptionsWdg;

// The program's options, "Параметры": on the page "Среда" whether the last project runs
// at start, and the folders of pictures, help pages and component templates (group
// "MainWindow" of the program settings); then the project editor's pages "Визуальный
// редактор" and "Инспектор объекта". "OK" writes them and makes the folders the
// program's at once; "Отмена" changes nothing.
class ApplicationSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ApplicationSettingsDialog(QWidget *parent = nullptr);

    // Builds the pages from the settings; none for null settings.
    void setSettings(QSettings *settings);
    void addPage(const QString &title, QWidget *page);

    QTreeWidget *pageTree() const { return m_tree; }
    QStackedWidget *pages() const { return m_pages; }
    bool autorun() const;
    void setAutorun(bool on);
    QLineEdit *imagesEdit() const { return m_images; }
    QLineEdit *helpEdit() const { return m_help; }
    QLineEdit *templatesEdit() const { return m_templates; }
    VisualEditorOptionsWdg *visualEditorPage() const { return m_visualEditorPage; }
    ObjectInspectorOptionsWdg *objectInspectorPage() const { return m_objectInspectorPage; }

public slots:
    void currentPanelChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void saveOptions();

private:
    QWidget *buildEnvironmentPage();

    QSettings *m_settings = nullptr;
    QTreeWidget *m_tree;
    QStackedWidget *m_pages;
    QCheckBox *m_autorun = nullptr;
    QLineEdit *m_images = nullptr;
    QLineEdit *m_help = nullptr;
    QLineEdit *m_templates = nullptr;
    VisualEditorOptionsWdg *m_visualEditorPage = nullptr;
    ObjectInspectorOptionsWdg *m_objectInspectorPage = nullptr;
};
