/*
 * Opens a window of trend curves when the user action runs. The sets come either from an ini file,
 * one per group, or from a selection text that buildTrendSet turns into tag and legend lists.
 * setTrendSource arms the selection for the next doAction; once it has been used, later actions
 * read the file again. trendsIniPath settles where the file lies and answers with an empty path
 * when the name is refused.
 */
#include "messages/visgraphcontroller.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/runwindows.h"
#include "core/settingsfile.h"
#include "core/wemfunctions.h"
#include "messages/graphwdg.h"
#include "messages/trendsviewer.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/visbase.h"
#include "visual/visgroupctrl.h"

#include <QRegularExpression>
#include <QSettings>

#include <limits>

namespace {

// Index text of a selection: not a number counts as 0.
int graphSelectionIndex(const QString &text)
{
    // An empty text is also 0, so it selects the first name instead of being skipped.
    return text.trimmed().toInt();
}

} // namespace

VisGraphController::VisGraphController(QObject *parent)
    : UserActionController(parent)
{
}

VisGraphController::VisGraphController()
    : VisGraphController(nullptr)
{
}

VisGraphController::~VisGraphController() = default;

GraphWdg *VisGraphController::window() const
{
    return m_window;
}

bool VisGraphController::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

void VisGraphController::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisGraphController *>(target);
    if (!other)
        return;
    // Only the link and the file name are copied; a selection armed by setTrendSource stays with
    // this object.
    other->setGetLink(m_getLink);
    other->setIniFileName(m_iniFileName);
}

QString VisGraphController::trendsIniPath() const
{
    // Any ".." is refused, even inside a name such as "a..b".
    if (m_iniFileName.contains(QLatin1Char('/')) || m_iniFileName.contains(QLatin1Char('\\')) ||
        m_iniFileName.contains(QStringLiteral(".."))) {
        logError(QStringLiteral("Имя файла графиков \"%1\" не принято: файл должен лежать в папке проекта.")
                     .arg(filetext::cut(m_iniFileName)),
                 WEM_SENDER);
        // Callers must take the empty path as "no file" and not open it.
        return QString();
    }
    ProcessController *controller = processController();
    const QString folder =
        controller && !controller->projectFolder().isEmpty() ? controller->projectFolder() : QStringLiteral(".");
    if (m_iniFileName.isEmpty())
        return folder + QStringLiteral("/trends.ini");
    // The name is held without its extension: "sets" gives "sets.ini" in the folder.
    return folder + QLatin1Char('/') + m_iniFileName + QStringLiteral(".ini");
}

void VisGraphController::setTrendSource(const QString &selection, const QString &tagPrefix,
                                        const QStringList &names)
{
    m_selection = selection;
    m_tagPrefix = tagPrefix;
    m_names = names;
    m_useFile = false;
}

// Builds parallel lists, one legend per tag. With prefix "P" and names A, B, C, the selection
// "[0..2];10,,5" gives tags "P.A/10;P.B;P.C/5" and legends "A;B;C;". The list form "0/10,2" gives
// "P.A/10;P.C/1".
bool VisGraphController::buildTrendSet(const QString &selection, const QString &tagPrefix, const QStringList &names,
                                       QString &tags, QString &legends)
{
    tags.clear();
    legends.clear();
    const int firstSemicolon = selection.indexOf(QLatin1Char(';'));
    const QString part = firstSemicolon < 0 ? selection : selection.left(firstSemicolon);
    const int lastSemicolon = selection.lastIndexOf(QLatin1Char(';'));
    // The text after the last semicolon, so anything between the first and the last is ignored.
    // Only the bracket form uses it.
    const QString divisorPart = lastSemicolon < 0 ? QString() : selection.mid(lastSemicolon + 1);

    if (part.contains(QLatin1Char('['))) {
        // An unclosed bracket fails with both lists already emptied.
        if (!part.contains(QLatin1Char(']')))
            return false;
        QString range = part;
        range.remove(QLatin1Char('[')).remove(QLatin1Char(';')).remove(QLatin1Char(']'));
        int first = graphSelectionIndex(range.section(QLatin1Char('.'), 0, 0));
        int last = graphSelectionIndex(range.mid(range.lastIndexOf(QLatin1Char('.')) + 1));
        // Clamping keeps names.at() in bounds. A range wholly outside the names, or an empty name
        // list, leaves the loop without a pass and still returns true with empty lists.
        first = qMax(first, 0);
        last = qMin(last, int(names.size()) - 1);
        const QStringList divisors =
            divisorPart.isEmpty() ? QStringList() : divisorPart.split(QLatin1Char(','), Qt::KeepEmptyParts);
        int nextDivisor = 0;
        for (int k = first; k <= last; ++k) {
            tags += tagPrefix + QLatin1Char('.') + names.at(k);
            if (nextDivisor < divisors.size()) {
                // Divisors go by position from the clamped first index, not by name index. An
                // empty one uses up its place and leaves that tag without a divisor.
                const QString divisor = divisors.at(nextDivisor++).trimmed();
                if (!divisor.isEmpty())
                    tags += QLatin1Char('/') + divisor;
            }
            tags += QLatin1Char(';');
            legends += names.at(k) + QLatin1Char(';');
        }
    } else {
        // An empty part still yields one empty entry, so an empty selection gives the first name
        // with divisor 1.
        const QStringList entries = part.split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (const QString &entry : entries) {
            const int slash = entry.indexOf(QLatin1Char('/'));
            const int index = graphSelectionIndex(slash < 0 ? entry : entry.left(slash));
            const QString divisor = slash < 0 ? QStringLiteral("1") : entry.mid(slash + 1).trimmed();
            // An index outside the names drops the entry from both lists, which keeps them in
            // step.
            if (index < 0 || index >= names.size())
                continue;
            tags += tagPrefix + QLatin1Char('.') + names.at(index) + QLatin1Char('/') + divisor + QLatin1Char(';');
            legends += names.at(index) + QLatin1Char(';');
        }
    }
    // Only the tags lose the closing separator; the legends keep theirs.
    if (tags.endsWith(QLatin1Char(';')))
        tags.chop(1);
    return true;
}

void VisGraphController::addFileSets(GraphWdg *window) const
{
    const QString path = trendsIniPath();
    if (path.isEmpty())
        return;
    const std::unique_ptr<QSettings> file = settingsfile::open(path, WEM_SENDER);
    if (!file)
        return;
    const QStringList groups = file->childGroups();
    for (const QString &group : groups) {
        file->beginGroup(group);
        const QString stored = file->value(QStringLiteral("refreshTime"), 1).toString().trimmed();
        bool ok = false;
        int refreshTime = stored.toInt(&ok);
        // A period longer than the viewer's timer holds, past int too, is told here, where
        // the file is known; the viewer holds it at its longest. Any other text that is no
        // number is 1 s, as it always was.
        static const QRegularExpression wholePositive(QStringLiteral("^\\+?[0-9]+$"));
        // Two cases meet here: a number that fits int but exceeds the limit, such as 2147484, and
        // digits that do not fit, such as 3000000000, for which toInt fails. The second is
        // replaced by the largest int so that it still counts as too long. Zero and negative
        // numbers pass on unchanged.
        if (ok ? refreshTime > TrendsViewer::maxRefreshSeconds : wholePositive.match(stored).hasMatch()) {
            logWarning(QStringLiteral("Файл графиков \"%1\", группа [%2]: refreshTime = %3 с длиннее, чем держит таймер; "
                                      "взято %4 с")
                           .arg(filetext::cut(path), filetext::cut(group), filetext::cut(stored))
                           .arg(TrendsViewer::maxRefreshSeconds),
                       WEM_SENDER);
            if (!ok)
                refreshTime = std::numeric_limits<int>::max();
        } else if (!ok) {
            refreshTime = 1;
        }
        window->addTrendSet(file->value(QStringLiteral("name")).toString(),
                            file->value(QStringLiteral("tags")).toString(),
                            file->value(QStringLiteral("color"), QStringLiteral("Qt::blue")).toString(),
                            file->value(QStringLiteral("legend")).toString(), refreshTime);
        // Without this the next beginGroup would nest inside the current group and find none of
        // its keys.
        file->endGroup();
    }
}

// Makes a new window on each call and gives it the sets and the history before it is shown. The
// window deletes itself on closing, so nothing here frees it.
bool VisGraphController::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(params)
    auto *window = new GraphWdg;
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_window = window;
    if (m_useFile) {
        addFileSets(window);
    } else {
        QString tags;
        QString legends;
        if (buildTrendSet(m_selection, m_tagPrefix, m_names, tags, legends)) {
            window->addTrendSet(m_tagPrefix, tags, QStringLiteral("Qt::blue"), legends, 1);
            // The selection serves one window. If it could not be built, the flag stays and the
            // next action tries the same selection again, while this window opens without sets.
            m_useFile = true;
        }
    }
    Component *provider = m_getLink.object();
    // Null when the link names nothing or an object without the history interface; the window is
    // told so either way.
    window->setTagHistory(provider ? qobject_cast<IWemTagHistory *>(provider) : nullptr);
    // On the screen of the picture or button that asked for it, not on the first one.
    QWidget *anchor = nullptr;
    // For any other caller the anchor stays null, and screenAreaOf picks the area without a
    // widget.
    if (auto *base = qobject_cast<VisBase *>(visual))
        anchor = base->widget();
    // Keeps the window's own size and moves just its corner to the top left of that area, before
    // show() so that it does not appear elsewhere first.
    placeOnScreen(window, QRect(screenAreaOf(anchor).topLeft(), window->size()));
    RunWindows::tie(window, this);
    window->show();
    return true;
}

bool VisGraphController::confirmAction(UserActionParams params)
{
    Q_UNUSED(params)
    return true;
}

bool VisGraphController::actionDone(UserActionParams params)
{
    Q_UNUSED(params)
    return true;
}
