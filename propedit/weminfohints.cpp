/*
 * Turns the classes' help pages into a lookup from property to hint. hintText() keeps one merged
 * map for the class asked about last; when the class changes, collectClassHints() rebuilds it from
 * the root base down, and loadClassHelp() parses a page on first need. Class and property names
 * are lowered both when stored and when asked for, so case does not matter.
 */
#include "propedit/weminfohints.h"

#include "app/mainwindow.h"
#include "core/regularfile.h"
#include "propedit/helpbrowset.h"

#include <QFile>
#include <QMetaObject>
#include <QTextStream>

namespace {
const QString noHint = QStringLiteral("none");
}

WemInfoHints::WemInfoHints(QWidget *owner)
    : QWidget(nullptr)
{
    Q_UNUSED(owner)
}

QString WemInfoHints::hintText(QObject *object, const QString &propertyName)
{
    if (!object)
        return noHint;
    const QString className = QString::fromLatin1(object->metaObject()->className()).toLower();
    if (className != m_currentClass) {
        m_currentClass = className;
        m_currentHints.clear();
        collectClassHints(object->metaObject());
    }
    return m_currentHints.value(propertyName.toLower(), noHint);
}

void WemInfoHints::clearCache()
{
    // The class name must go together with its hints: if it stayed, hintText() would take the
    // emptied map for that class's own and answer "none".
    m_currentClass.clear();
    m_currentHints.clear();
    m_cache.clear();
}

void WemInfoHints::collectClassHints(const QMetaObject *meta)
{
    if (!meta)
        return;
    if (meta->superClass())
        collectClassHints(meta->superClass());
    const QString className = QString::fromLatin1(meta->className()).toLower();
    if (!m_cache.contains(className))
        loadClassHelp(className);
    // A derived class's hint stands over its base's for the same property.
    const QHash<QString, QString> &page = m_cache[className];
    for (auto it = page.cbegin(); it != page.cend(); ++it)
        m_currentHints.insert(it.key(), it.value());
}

void WemInfoHints::loadClassHelp(const QString &className)
{
    // The entry is made before the file is tried, so a page that cannot be opened counts as cached
    // and is not tried again until clearCache().
    QHash<QString, QString> &hints = m_cache[className];
    hints.clear();
    const QString path = helpPath + className + QStringLiteral(".html");
    QFile file(path);
    if (!regularfile::refusal(path).isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    ++m_pagesRead;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool started = false;
    QString pending;
    QString line;
    while (in.readLineInto(&line)) {
        line = line.simplified();
        if (!started) {
            if (!line.contains(QLatin1String("class=\"description\""), Qt::CaseInsensitive))
                continue;
            started = true;
        }
        // An anchor with an empty title leaves pending empty, so the search for an anchor goes on.
        // Once a title is pending, the next non-empty line is taken as its hint even if it holds
        // an anchor itself.
        if (pending.isEmpty()) {
            if (line.contains(QLatin1String("a name="), Qt::CaseInsensitive))
                pending = anchorTitle(line).toLower();
            continue;
        }
        if (line.isEmpty())
            continue;
        hints.insert(pending, line);
        pending.clear();
    }
}

QString WemInfoHints::anchorTitle(const QString &line)
{
    QString title = line;
    const int end = line.indexOf(QLatin1String("</a>"));
    // Drops what lies between the first character and "</a>": <h2><a name="x"></a>Color</h2>
    // becomes </a>Color</h2>, and the loop below leaves "Color".
    if (end >= 0)
        title = line.left(1) + line.mid(end + 1);
    for (const char *tag : {"</a>", "</h2>", "<br>", "<a>", "<h2>"})
        title.remove(QLatin1String(tag));
    return title.simplified();
}

QString WemInfoHints::stripTableTags(QString text)
{
    for (const char *tag : {"<table>", "<tr>", "<td>", "</td>", "</tr>", "</table>"})
        text.remove(QLatin1String(tag));
    return text.simplified();
}

void showClassHelp(const QString &className, const QString &propertyName)
{
    HelpBrowset::showPage(className.toLower() + QStringLiteral(".html"), propertyName, QString());
}
