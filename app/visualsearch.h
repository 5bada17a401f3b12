#pragma once

#include "app/searchvisualdialog.h"
#include "core/component.h"

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;
class VisBase;
class WemUnit;

// The run-time search of a project's screens, kept by the VisualProject: the last
// pattern and options that prefill its dialog, and the hits still to show, exact ones
// ahead of partial ones. Units are asked with the options of the tab "Оборудование"
// and search their devices themselves; other visuals are asked only when an option of
// the tab "Управление" is on. A hit is held weakly: one whose visual went is skipped.
class VisualSearch
{
public:
    // The search flags handed to a unit and to any other visual.
    static ComponentSearchFlags unitFlags(const SearchVisualDialog::Options &options);
    static ComponentSearchFlags visualFlags(const SearchVisualDialog::Options &options);

    QString lastText() const { return m_lastText; }
    SearchVisualDialog::Options lastOptions() const { return m_lastOptions; }
    // What an accepted dialog leaves for the next one.
    void remember(const QString &text, const SearchVisualDialog::Options &options);

    // Empties the hits and walks the project's top-level visuals that have a widget.
    void find(Component *project, const QString &pattern, const SearchVisualDialog::Options &options);
    // Takes the next hit and highlights it on the window; false when there is none.
    bool showNext(QWidget *window);
    void clear();

    int pendingUnits() const { return m_units.size(); }
    int pendingVisuals() const { return m_visuals.size(); }

private:
    void visit(Component *object, const QString &pattern, const SearchVisualDialog::Options &options);
    void showUnit(WemUnit *unit, QWidget *window);
    void showVisual(VisBase *visual, QWidget *window);

    QString m_lastText;
    SearchVisualDialog::Options m_lastOptions;
    QList<QPointer<WemUnit>> m_units;
    QList<QPointer<VisBase>> m_visuals;
};
