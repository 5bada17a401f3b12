#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

class Component;
class ProjectEditor;
class QLabel;
class QPushButton;
class QStackedWidget;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class StepLogger;
class TemplatePart;

// "Шаблон": builds parts of the project from component templates. It lists the templates
// of the template folder, loads one, shows its parameters on one page per part, creates
// the template's components in the project or binds it to components that exist, keeps
// them up to date while the parameters change, and on "Ок" records which template the
// top component came from. Modes: 0 choosing a template, 1 editing its parameters, 2
// editing the components bound to it. Non-modal; one per project inspector.
class TemplateDialog : public QDialog
{
    Q_OBJECT
public:
    // The largest template list (tree.txt) read: a thousand times a large real one. A
    // larger one, as one that is no regular file, is not read: the folder's templates are
    // listed as without a list, and a line says why.
    static constexpr qint64 maxTemplateListBytes = 16 * 1024 * 1024;
    // The most sections of a "/"-separated path in the template list. The items nest once per
    // section, and their deletion recurses as deep: a line of a deeper path is refused,
    // with its number.
    static constexpr int maxTemplateListDepth = 1000;

    explicit TemplateDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TemplateDialog() override;

    void setProjectEditor(ProjectEditor *editor);

    int mode() const { return m_mode; }
    QString templateName() const { return m_templateName; }
    TemplatePart *rootPart() const { return m_rootPart; }
    StepLogger *logger() const { return m_logger; }
    QTreeWidget *navigator() const { return m_navigator; }
    QStackedWidget *pages() const { return m_pages; }
    QTreeWidgetItem *templateItem() const { return m_templateItem; }
    QWidget *templatePage() const { return m_templatePage; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPlainTextEdit *logView() const { return m_logView; }
    QTreeWidget *templateTree() const { return m_templateTree; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *getButton() const { return m_get; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *loadButton() const { return m_load; }
    // The page of a navigator item; null when it has none.
    QWidget *pageOf(QTreeWidgetItem *item) const;
    const QMap<QString, QString> &lastParents() const { return m_lastParents; }
    const QMap<QString, QString> &anchors() const { return m_anchors; }
    // The project component under which a top-level part's component goes; null when the
    // part's parent path names nothing.
    Component *partParent(TemplatePart *part) const;

public slots:
    void loadSetinsg();
    void saveSetinsg();
    void loadAnchors(QString fileName);
    void saveAnchors(QString fileName);
    QStringList getTeplatesList();
    void refreshTemplatesList();
    // The item of a "/"-separated path of the list, made where missing; null for a path of
    // more than maxTemplateListDepth sections.
    QTreeWidgetItem *getTLTreeItem(QString str);
    QString getTemplateName();
    void templateLoad();
    bool loadFromFile(QString fileName);
    bool loadPart(TemplatePart *part);
    void templateClear();
    void findTemplate();
    void getExisting();
    void createComponents();
    void fixChanges();
    void updateComponent(TemplatePart *part);
    void updateComponents();
    void refreshComponents();
    QTreeWidgetItem *addToNavigator(QWidget *wdg, QString pageName, QTreeWidgetItem *parent = nullptr,
                                    QTreeWidgetItem *item = nullptr);
    void showPage();
    void createSelectPage();
    void createTemplatePage();
    QWidget *getPartWidget(TemplatePart *part);
    void refreshTemplatePage();
    void refreshPartPage(TemplatePart *part, QTreeWidgetItem *parentItem);

protected:
    // Shown where it was left, not placed over the inspector again.
    void showEvent(QShowEvent *event) override;

private slots:
    void projectOpened();
    void boundComponentGone();

private:
    QWidget *createButtonPanel();
    void setMode(int mode);
    void refreshMode();
    // The base of the side files' names; empty while they have no place (no project, or
    // one never loaded from or saved to a file).
    QString sideFileBase() const;
    // Bindings of the parts to components: every bound component is watched, and one that
    // goes unbinds the template (mode 1). Components of the template that are outside the
    // project when the binding ends are deleted, as nothing else reaches them.
    void watchBindings();
    void releaseBindings();
    // Takes every item below the given one out of the navigator, with the pages of those
    // items, in time proportional to their number.
    void removePartPages(QTreeWidgetItem *item);
    // loadPart for a part at the given nesting depth, the root part counted as 1; an
    // object deeper than the project reader's limit is a read error.
    bool readPart(TemplatePart *part, int depth);
    // A template that is not used: a line in the step log and in the program's log.
    void reportLoadFailure(const QString &text);
    // Empties the template: no parts, parameters or root names.
    void clearRootPart();
    // A line of the step log with the current indentation.
    void logLine(const QString &text);

    int m_mode = 0;
    QString m_templateName;
    TemplatePart *m_rootPart = nullptr;
    QPointer<ProjectEditor> m_projectEditor;
    StepLogger *m_logger = nullptr;
    QXmlStreamReader m_reader;

    QTreeWidget *m_navigator = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTreeWidgetItem *m_templateItem = nullptr;
    QWidget *m_templatePage = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPlainTextEdit *m_logView = nullptr;
    QTreeWidget *m_templateTree = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_get = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_load = nullptr;

    QHash<QTreeWidgetItem *, QString> m_templateNames;
    // The items of the template list by their parent (null at the top) and text: an entry
    // finds its place without a search among the siblings.
    QHash<QPair<QTreeWidgetItem *, QString>, QTreeWidgetItem *> m_listItems;
    QHash<QTreeWidgetItem *, QWidget *> m_topPages;
    QHash<QTreeWidgetItem *, QWidget *> m_partPages;
    QMap<QString, QString> m_lastParents;
    QMap<QString, QString> m_anchors;
    QList<QMetaObject::Connection> m_watches;
};
