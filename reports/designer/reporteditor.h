#pragma once

#include "reports/designer/reportmodelobject.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class Report;
class ReportTreeModel;
class ReportTreeSelectionModel;

// The names of one object's Qt children, kept as new children are named there: each name
// costs a look-up, and a name many children share goes on from the last number given
// rather than trying every number from 1, so that a paste of thousands of children of one
// name takes time in proportion to them.
class ReportChildNames
{
public:
    // The names of parent's children but excluded's.
    ReportChildNames(QObject *parent, QObject *excluded);
    QObject *parent() const { return m_parent; }
    // base, else base followed by 1, 2, ...: the first that no child is named; from then on
    // it counts as taken.
    QString take(const QString &base);

private:
    QObject *m_parent;
    QSet<QString> m_taken;
    // For a base: every numbered name below the number is taken.
    QHash<QString, int> m_nextNumber;
};

// The report designer's controller: it owns the template being edited and its file
// name, makes the tree model and its selection model, reads and writes template files,
// and carries out the editing commands on the tree's current or selected rows. A command
// that cannot apply does nothing.
//
// Opening loads into a new report that replaces the open one only when the file was
// read and holds a page; a save that fails keeps the file name it had. Both say so by
// their result, with the reason in errorString.
class ReportEditor : public QObject
{
    Q_OBJECT
public:
    enum Command { Add, Delete, Cut, Copy, Paste, MoveUp, MoveDown };

    explicit ReportEditor(QObject *parent = nullptr);
    ~ReportEditor() override;

    void createModels();
    // An empty template: a report with an empty page, no file name.
    void newReport();
    bool loadReport(const QString &fileName);
    // Under the present file name; false without one.
    bool saveReport();
    bool saveReportAs(const QString &fileName);
    void closeReport();

    // Why the last load or save that failed did.
    QString errorString() const { return m_error; }
    Report *report() const { return m_report; }
    QString fileName() const { return m_fileName; }
    ReportTreeModel *treeModel() const { return m_treeModel; }
    ReportTreeSelectionModel *selectionModel() const { return m_selectionModel; }
    ReportModelObject *clipboard() const { return m_clipboard; }

    static QAction *createAction(Command command, QObject *parent);
    // The class chosen in the class dialog; empty when cancelled or the node takes none.
    static QString chooseChildClass(ReportModelObject *node);
    // base, else base followed by 1, 2, ...: the first that no Qt child of parent is named.
    static QString uniqueName(QObject *parent, const QString &base);
    // Every property of the target's class but objectName that the source has too.
    static void copyProperties(QObject *from, QObject *to);
    static bool hasAncestorIn(ReportModelObject *node, const QList<ReportModelObject *> &nodes);

    ReportModelObject *currentModelObject() const;
    void checkTree();

public slots:
    void componentAdd();
    void componentDelete();
    void componentCut();
    void componentCopy();
    void componentPaste();
    void componentMoveUp();
    void componentMoveDown();

signals:
    void modelChanged(QAbstractItemModel *model, QItemSelectionModel *selectionModel);
    void projectOpen();
    void projectSave();
    void projectChanged();

private:
    void moveCurrent(int delta);
    void pasteMove(ReportModelObject *target, ReportModelObject *node);
    // A copy of source with its children, depth first, inserted under target; its node
    // or null.
    ReportModelObject *pasteCopy(ReportModelObject *target, QObject *source);
    // names, when given, are those of the children of target's object, kept across the
    // copies of one parent's children.
    ReportModelObject *copyTree(ReportModelObject *target, QObject *source, ReportChildNames *names = nullptr);
    // A new object of the class in target's object, with source's properties, named
    // base or a free variant (taken from names where they are its parent's); its node,
    // not yet in the tree.
    ReportModelObject *makeNamedChild(ReportModelObject *target, const QString &className, QObject *source,
                                      const QString &base, ReportChildNames *names = nullptr);

    Report *m_report = nullptr;
    QString m_fileName;
    QString m_error;
    ReportTreeModel *m_treeModel = nullptr;
    ReportTreeSelectionModel *m_selectionModel = nullptr;
    QPointer<ReportModelObject> m_clipboard;
    bool m_cut = false;
};
