#pragma once

#include "core/component.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QTableWidget;
class WemProject;
class WemSettings;

// The table of the project's configuration problems: device, error and description, one
// row per problem in the order of the component tree. Gathered anew on every showing and
// on "Обновить".
class VisAECompsProblwdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAECompsProblwdg(QWidget *parent = nullptr);

    // Nothing is read yet; the administrator settings are kept, not read.
    void setup(WemProject *project, WemSettings *adminSettings);

    QTableWidget *table() const { return m_table; }
    const QList<ComponentProblem> &problems() const { return m_problems; }

    // The problems of every component below the root, a parent's before its children's,
    // siblings in child order; the root's own are not asked.
    static void gatherProblems(Component *root, QList<ComponentProblem> &found);

public slots:
    void loadProblems();
    // Keeps nothing: the problems are read from the project, not stored.
    void saveProblems();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillTable();

    QPointer<WemSettings> m_adminSettings;
    QPointer<WemProject> m_project;
    QTableWidget *m_table;
    QList<ComponentProblem> m_problems;
};
