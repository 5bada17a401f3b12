#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

// The one-line hints of the properties, read from the classes' help pages: the page of a
// class is the help folder's "<class in lower case>.html". After the first line carrying
// class="description", a line with an anchor introduces the property named by the
// anchor's visible title, and the next non-empty line is its hint. A class's hints are
// its own page's over those of its bases' pages. Each page is read once, until
// clearCache(). Never shown: it only holds the hints.
class WemInfoHints : public QWidget
{
    Q_OBJECT
public:
    // The owner plays no part: the hints widget has no parent.
    explicit WemInfoHints(QWidget *owner = nullptr);

    // The hint of the property for the object's class; "none" when no page has one.
    QString hintText(QObject *object, const QString &propertyName);
    void clearCache();

    // Adds the hints of the class and its bases to the current hints, base first.
    void collectClassHints(const QMetaObject *meta);
    // Reads the page of the class (lower-case name) into the cache; a page that does not
    // open leaves an empty entry.
    void loadClassHelp(const QString &className);
    // The visible title of an anchor line: "<h2><a name="x"></a>Color</h2>" gives "Color".
    static QString anchorTitle(const QString &line);
    static QString stripTableTags(QString text);

    // How many pages were opened since the start (for the tests: a page is read once).
    int pagesRead() const { return m_pagesRead; }

private:
    QString m_currentClass;
    QHash<QString, QString> m_currentHints;
    QHash<QString, QHash<QString, QString>> m_cache;
    int m_pagesRead = 0;
};

// Opens the help page of the class in the help browser at the property's anchor.
void showClassHelp(const QString &className, const QString &propertyName);
