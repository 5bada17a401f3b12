/*
 * Walks a project's component tree for matches to a pattern, queues the hits in two lists, units
 * and other visuals, and then marks them one at a time in a window. find() refills both lists, and
 * each showNext() takes one hit off the front, using up the units before the visuals. The options
 * passed to find() are not kept: showUnit() reads those stored by remember(), so that call has to
 * come before showNext() for the anchor setting to apply.
 */
#include "app/visualsearch.h"

#include "app/findpainter.h"
#include "app/wemunit.h"
#include "visual/visbase.h"

#include <QWidget>

namespace {
using Opt = SearchVisualDialog::Options;

// The flags the components read (the others carry nothing).
constexpr int flagTitleStart = 0;
constexpr int flagUnitLabels = 1;
constexpr int flagOwnText = 2;
constexpr int flagTags = 4;
constexpr int flagVisualName = 6;
constexpr int flagEquipmentName = 7;

enum class Shown { Now, AtFirstBlink };

// The target's place in the window: its position mapped from its parent widget. A
// target on another top-level window (an additional screen) goes through the screen.
void highlight(QWidget *target, QWidget *window, Shown shown)
{
    QWidget *page = target->parentWidget();
    if (!page)
        return;
    // isAncestorOf() is false for the window itself, so a target lying directly on it needs the
    // second test; mapTo() is valid only towards an ancestor.
    const QPoint where = window->isAncestorOf(page) || page == window
                             ? page->mapTo(window, target->pos())
                             : window->mapFromGlobal(page->mapToGlobal(target->pos()));
    auto *painter = new FindPainter(window);
    painter->placeAround(where.x(), where.y(), target->width(), target->height());
    painter->setVisible(shown == Shown::Now);
    if (shown == Shown::Now)
        painter->raise();
}
} // namespace

ComponentSearchFlags VisualSearch::unitFlags(const SearchVisualDialog::Options &options)
{
    ComponentSearchFlags flags;
    flags.setFlag(flagTitleStart, options.at(Opt::TitleStart));
    flags.setFlag(flagUnitLabels, options.at(Opt::Label));
    flags.setFlag(flagOwnText, options.at(Opt::Name));
    flags.setFlag(flagTags, options.at(Opt::Tags));
    flags.setFlag(flagVisualName, options.at(Opt::VisualName));
    flags.setFlag(flagEquipmentName, options.at(Opt::EquipmentName));
    return flags;
}

// Other visuals share the flag positions of units but take them from the Ctrl options; positions 0
// and 1 stay unset here.
ComponentSearchFlags VisualSearch::visualFlags(const SearchVisualDialog::Options &options)
{
    ComponentSearchFlags flags;
    flags.setFlag(flagOwnText, options.at(Opt::CtrlLabel));
    flags.setFlag(flagTags, options.at(Opt::CtrlTags));
    flags.setFlag(flagVisualName, options.at(Opt::CtrlVisualName));
    flags.setFlag(flagEquipmentName, options.at(Opt::CtrlEquipmentName));
    return flags;
}

void VisualSearch::remember(const QString &text, const SearchVisualDialog::Options &options)
{
    m_lastText = text;
    m_lastOptions = options;
}

void VisualSearch::clear()
{
    m_units.clear();
    m_visuals.clear();
}

void VisualSearch::find(Component *project, const QString &pattern, const SearchVisualDialog::Options &options)
{
    // Cleared before the null check, so a search without a project leaves no old hits for
    // showNext().
    clear();
    if (!project)
        return;
    for (int i = 0; i < project->childCount(); ++i) {
        auto *visual = qobject_cast<VisBase *>(project->child(i));
        if (visual && visual->widget())
            visit(visual, pattern, options);
    }
}

void VisualSearch::visit(Component *object, const QString &pattern, const SearchVisualDialog::Options &options)
{
    auto *visual = qobject_cast<VisBase *>(object);
    if (!visual)
        return;
    if (auto *unit = qobject_cast<WemUnit *>(visual)) {
        int result = 0;
        // A result of 1 goes to the front, 2 to the back, and anything else is dropped. Prepending
        // reverses the front group: A with 1, B with 2, then C with 1 end up as C, A, B.
        unit->matchSearch(pattern, unitFlags(options), result);
        if (result == 1)
            m_units.prepend(unit);
        else if (result == 2)
            m_units.append(unit);
        // The walk stops at a unit, so its children never become hits of their own; showUnit()
        // marks them together with it.
        return;
    }
    // Without a control option the visual itself is not tested, but its children are still walked,
    // since units may lie below it.
    if (options.anyControlOption()) {
        int result = 0;
        visual->matchSearch(pattern, visualFlags(options), result);
        if (result == 1)
            m_visuals.prepend(visual);
        else if (result == 2)
            m_visuals.append(visual);
    }
    for (int i = 0; i < visual->childCount(); ++i)
        visit(visual->child(i), pattern, options);
}

// True means that a hit was taken off a list, even if it had no widget to mark; false means both
// lists are empty.
bool VisualSearch::showNext(QWidget *window)
{
    if (!m_units.isEmpty()) {
        showUnit(m_units.takeFirst(), window);
        return true;
    }
    if (!m_visuals.isEmpty()) {
        showVisual(m_visuals.takeFirst(), window);
        return true;
    }
    return false;
}

void VisualSearch::showUnit(WemUnit *unit, QWidget *window)
{
    if (!unit || !window || !unit->anchor()->parentWidget())
        return;
    unit->showMe();
    for (int i = 0; i < unit->childCount(); ++i) {
        auto *device = qobject_cast<VisBase *>(unit->child(i));
        QWidget *w = device ? device->widget() : nullptr;
        if (!w)
            continue;
        w->setFocus();
        highlight(w, window, Shown::AtFirstBlink);
    }
    if (m_lastOptions.at(Opt::ShowAnchor))
        highlight(unit->anchor(), window, Shown::Now);
}

void VisualSearch::showVisual(VisBase *visual, QWidget *window)
{
    QWidget *w = visual ? visual->widget() : nullptr;
    if (!w || !window || !w->parentWidget())
        return;
    visual->showMe();
    highlight(w, window, Shown::Now);
}
