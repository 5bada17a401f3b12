#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class ChangeNamesDialog;
class CompTreeModel;
class CompTreeSelectionModel;
class Component;
class ComponentMimeData;
class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class WemProject;

// The editing core of the project editor: it owns the project being edited, the tree
// model and selection model over it, a clipboard of one component and the hits of the
// last equipment search, and carries out every editing operation on the tree. The
// current component of an operation is the selection model's current one. It talks to
// the user only through modal windows.
class ProjectEditor : public QObject
{
    Q_OBJECT
public:
    explicit ProjectEditor(QObject *parent = nullptr);
    ~ProjectEditor() override;

    WemProject *project() const { return m_project; }
    QString fileName() const { return m_fileName; }
    CompTreeModel *model() const { return m_model; }
    CompTreeSelectionModel *selectionModel() const { return m_selectionModel; }
    ComponentMimeData *clipboard() const { return m_clipboard; }
    ChangeNamesDialog *nameDialog() const { return m_nameDialog.get(); }

    void closeProject();
    void newProject();
    // False, and no project afterwards, when the files could not be read (the reader has
    // told the user why).
    bool loadProject(const QString &path);
    // True only when the main file and every page file were written; the old files stay
    // as they were otherwise, and lastSaveError() says why. Nothing without a project or
    // a path, so an unnamed project is saved only through saveProjectAs.
    bool saveProjectAs(const QString &path);
    bool saveProject();
    QString lastSaveError() const { return m_saveError; }

    Component *currentComponent() const;
    // Asks for a class that may go under the current component and appends a new one.
    Component *addComponent();
    void selectComponent(Component *component);
    // With a box "err100" for no child, "err0" when the placement rules refuse.
    bool insertComponent(Component *child, Component *parent);
    static Component *cloneComponent(Component *component);
    // Components between projects through the system clipboard, on any component tree:
    // the box copy wizard collects them, the box paste wizard places them.
    static void copyToClipboard(CompTreeModel *model, CompTreeSelectionModel *selection);
    static void pasteFromClipboard(CompTreeModel *model, CompTreeSelectionModel *selection);
    // The actions of the editor's operations by kind (0 "Добавить" ... 16 "Поиск equ").
    static QAction *createAction(int kind, QObject *parent);

signals:
    void modelChanged(QAbstractItemModel *model, QItemSelectionModel *selectionModel);
    void projectOpen();
    void projectSave();
    // Every change of the project the editor makes: insertions, removals and moves in the
    // tree, and renames and alignments.
    void projectChanged();

public slots:
    void openProject(QString strPath);
    void componentDelete();
    void componentCut();
    void componentCopy();
    // The component the paste placed (now current); null when it placed nothing.
    Component *componentPaste();
    void componentCopyToClipboard();
    void componentPasteFromClipboard();
    void componentMoveUp();
    void componentMoveDown();
    void componentMoveToFront();
    void componentMoveToBack();
    void componentsAlignV();
    void componentsAlignH();
    void componentRename();
    void equipmentFind();
    void nextEquipmentFind();

private:
    void createModels();
    void storeInClipboard(bool copy);
    void moveComponents(int how);
    void alignComponents(bool horizontal);
    // Tells, and answers true, where the subtree placed under the parent would nest deeper
    // than a project file may.
    static bool refusedTooDeep(Component *parent, Component *subtree);
    Component *pasteMove(Component *source);
    Component *pasteUnitCopy(Component *source, Component *target);
    Component *pasteCopy(Component *source);
    void renameUnitDevices(Component *owner, const QString &text);

    WemProject *m_project = nullptr;
    QString m_fileName;
    QString m_saveError;
    CompTreeModel *m_model = nullptr;
    CompTreeSelectionModel *m_selectionModel = nullptr;
    ComponentMimeData *m_clipboard = nullptr;
    std::unique_ptr<ChangeNamesDialog> m_nameDialog;
    QList<QPointer<Component>> m_foundEquipment;
    bool m_deleteLinked = false;
};
