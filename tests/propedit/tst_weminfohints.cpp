/*
 * Checks how a property's hint is found in HTML help pages. WemInfoHints gets an object and a
 * property name, looks through the pages of the object's class and its bases under the global
 * helpPath, and returns the text below the matching anchor, or "none". Most cases write small
 * pages through HelpFolder, which points helpPath at its folder for as long as it lives, so it has
 * to be created before the lookups and outlast them. The final case reads the demo pages from the
 * source tree instead and handles helpPath itself.
 */
#include "app/mainwindow.h"
#include "app/wemctrlbutton.h"
#include "equipment/eqmchb.h"
#include "propedit/weminfohints.h"
#include "tests/support/specialfile.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include <QFile>

namespace {

// Anchors count only from the line with this tag onwards.
const QString marker = QStringLiteral("<div class=\"description\">");

// A help folder of the test's own, made afresh for each case.
struct HelpFolder
{
    QString path;

    explicit HelpFolder(const QString &name)
    {
        // The closing slash belongs to the path, since file names are appended to it directly.
        path = QDir(wemtest::workDir()).filePath(name) + QLatin1Char('/');
        // Rows of a data-driven case reuse one folder name, so pages left by the previous row have
        // to go first.
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        helpPath = path;
    }
    // This sets a fixed path, not the one found on entry, so two HelpFolders must not be alive at
    // once. As a destructor it also runs when a check fails and returns early.
    ~HelpFolder() { helpPath = QStringLiteral("../wem-help/"); }

    void page(const QString &className, const QStringList &lines) const
    {
        QFile file(path + className + QStringLiteral(".html"));
        // A failure here returns only from page(): the case is marked as failed but its body goes
        // on. Truncate lets a case replace a page it wrote before.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
};

QString anchor(const QString &name, const QString &title)
{
    // The title, not the name attribute, is what a property is matched against: with the name "a"
    // and the title "first", the hint is found under "first".
    return QStringLiteral("<h2><a name=\"%1\"></a>%2</h2>").arg(name, title);
}

} // namespace

class TstWemInfoHints : public QObject
{
    Q_OBJECT
private slots:
    void hintsFollowThePageRules_data();
    void hintsFollowThePageRules();
    void classHintsStandOverTheirBases();
    void pageThatIsNoRegularFileIsNotRead();
    void eachPageIsReadOnceUntilTheCacheIsCleared();
    void anchorTitleKeepsTheVisibleText_data();
    void anchorTitleKeepsTheVisibleText();
    void tableTagsAreStripped();
    void ourPagesGiveTheDemoHints_data();
    void ourPagesGiveTheDemoHints();
};

void TstWemInfoHints::hintsFollowThePageRules_data()
{
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("hint");
    const QString text = QStringLiteral("<p>Сколько раз.</p>");
    QTest::newRow("anchor and text") << QStringList{"<html><body>", marker, anchor("value", "value"), text}
                                     << "value" << text;
    QTest::newRow("anchor on the marker line") << QStringList{marker + anchor("value", "value"), text} << "value" << text;
    // The tag, its class value and the property name all differ in case from what is looked for.
    // The anchor's name "x" plays no part.
    QTest::newRow("any letter case") << QStringList{"<DIV CLASS=\"Description\">", "<h2><A NAME=\"x\"></a>BackColor</h2>", text}
                                     << "BACKCOLOR" << text;
    QTest::newRow("blank lines skipped") << QStringList{marker, anchor("value", "value"), "", "   ", text} << "value"
                                         << text;
    // Outer blanks are trimmed and the inner run of spaces and a tab becomes one space.
    QTest::newRow("whitespace simplified") << QStringList{marker, anchor("value", "value"), "  <p>Сколько \t  раз.</p>  "}
                                           << "value" << text;
    // The later entry replaces the earlier one, so "old" is lost.
    QTest::newRow("later text of the same name")
        << QStringList{marker, anchor("value", "value"), "<p>old</p>", anchor("value", "value"), text} << "value" << text;
    // The marker comes last, so the anchor and text above it are ignored.
    QTest::newRow("anchor before the marker") << QStringList{anchor("value", "value"), text, marker} << "value"
                                              << "none";
    QTest::newRow("no marker") << QStringList{anchor("value", "value"), text} << "value" << "none";
    // The name attribute says "value", but with no visible title there is nothing to match.
    QTest::newRow("untitled anchor") << QStringList{marker, "<h2><a name=\"value\"></a></h2>", text} << "value"
                                     << "none";
    // Two anchor lines in a row: the second is the first one's text and names nothing.
    QTest::newRow("two anchors, the first") << QStringList{marker, anchor("a", "first"), anchor("b", "second"), text}
                                            << "first" << anchor("b", "second");
    QTest::newRow("two anchors, the second") << QStringList{marker, anchor("a", "first"), anchor("b", "second"), text}
                                             << "second" << "none";
    QTest::newRow("no such property") << QStringList{marker, anchor("value", "value"), text} << "other" << "none";
}

void TstWemInfoHints::hintsFollowThePageRules()
{
    QFETCH(QStringList, page);
    QFETCH(QString, property);
    QFETCH(QString, hint);
    HelpFolder folder(QStringLiteral("rules"));
    // Page files carry the class name in lower case.
    folder.page(QStringLiteral("testcomponent"), page);
    TestComponent component;
    WemInfoHints hints;
    QVERIFY(!hints.parent());
    QCOMPARE(hints.hintText(&component, property), hint);
}

void TstWemInfoHints::classHintsStandOverTheirBases()
{
    HelpFolder folder(QStringLiteral("bases"));
    folder.page(QStringLiteral("component"),
                {marker, anchor("objectName", "objectName"), "<p>Имя.</p>", anchor("value", "value"), "<p>base</p>"});
    folder.page(QStringLiteral("testcomponent"), {marker, anchor("value", "value"), "<p>own</p>"});
    WemInfoHints hints;
    // A class without a page of its own answers from its bases' pages.
    TestDerivedComponent derived;
    QCOMPARE(hints.hintText(&derived, "objectName"), QStringLiteral("<p>Имя.</p>"));
    // Both base pages describe "value"; the nearer class, TestComponent, wins over "<p>base</p>".
    QCOMPARE(hints.hintText(&derived, "value"), QStringLiteral("<p>own</p>"));
    TestComponent component;
    QCOMPARE(hints.hintText(&component, "value"), QStringLiteral("<p>own</p>"));
    QCOMPARE(hints.hintText(nullptr, "value"), QStringLiteral("none"));
}

// A page that is a pipe would hold the object inspector for ever: it is not opened, and
// the class answers from its base's page.
void TstWemInfoHints::pageThatIsNoRegularFileIsNotRead()
{
    HelpFolder folder(QStringLiteral("special"));
    folder.page(QStringLiteral("component"), {marker, anchor("value", "value"), "<p>base</p>"});
    SpecialFile pipe(folder.path + QStringLiteral("testcomponent.html"), SpecialFile::Pipe);
    // Without this check a pipe that could not be created would look like a missing page, and the
    // case would pass without testing anything.
    QVERIFY(pipe.isValid());
    WemInfoHints hints;
    TestComponent component;
    QCOMPARE(hints.hintText(&component, "value"), QStringLiteral("<p>base</p>"));
    // The pipe isn't counted as read, only the base's page.
    QCOMPARE(hints.pagesRead(), 1);
}

void TstWemInfoHints::eachPageIsReadOnceUntilTheCacheIsCleared()
{
    HelpFolder folder(QStringLiteral("once"));
    folder.page(QStringLiteral("component"), {marker, anchor("objectName", "objectName"), "<p>Имя.</p>"});
    folder.page(QStringLiteral("testcomponent"), {marker, anchor("value", "value"), "<p>own</p>"});
    folder.page(QStringLiteral("testderivedcomponent"), {marker, anchor("value", "value"), "<p>derived</p>"});
    WemInfoHints hints;
    TestComponent component;
    TestDerivedComponent derived;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(hints.hintText(&component, "value"), QStringLiteral("<p>own</p>"));
        QCOMPARE(hints.hintText(&derived, "value"), QStringLiteral("<p>derived</p>"));
    }
    // The first lookup reads testcomponent and component, the second adds testderivedcomponent,
    // and the later rounds read nothing. The base page is read although the class's own page
    // already answers "value".
    QCOMPARE(hints.pagesRead(), 3);

    // A changed page counts only after the cache is cleared.
    folder.page(QStringLiteral("testcomponent"), {marker, anchor("value", "value"), "<p>changed</p>"});
    QCOMPARE(hints.hintText(&component, "value"), QStringLiteral("<p>own</p>"));
    hints.clearCache();
    QCOMPARE(hints.hintText(&component, "value"), QStringLiteral("<p>changed</p>"));
    // Clearing drops the pages but not the count: the next lookup reads testcomponent and
    // component again, so 3 + 2 = 5.
    QCOMPARE(hints.pagesRead(), 5);
}

void TstWemInfoHints::anchorTitleKeepsTheVisibleText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");
    QTest::newRow("heading") << "<h2><a name=\"color\"></a>Color</h2>" << "Color";
    QTest::newRow("break after") << "<a name=\"x\"></a> Two words <br>" << "Two words";
    QTest::newRow("empty title") << "<h2><a name=\"x\"></a></h2>" << "";
    // A line with no anchor at all still loses its tags and keeps its text.
    QTest::newRow("no closing tag") << "<h2>Plain</h2>" << "Plain";
}

void TstWemInfoHints::anchorTitleKeepsTheVisibleText()
{
    QFETCH(QString, line);
    QFETCH(QString, title);
    QCOMPARE(WemInfoHints::anchorTitle(line), title);
}

void TstWemInfoHints::tableTagsAreStripped()
{
    // The two spaces between the cells come out as one.
    QCOMPARE(WemInfoHints::stripTableTags("<table><tr><td>a</td>  <td>b</td></tr></table>"), QStringLiteral("a b"));
    // Only these tags, and only in this case.
    QCOMPARE(WemInfoHints::stripTableTags("<TD>a</TD> <b>b</b>"), QStringLiteral("<TD>a</TD> <b>b</b>"));
}

void TstWemInfoHints::ourPagesGiveTheDemoHints_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    // Only the beginning of each hint is compared, so the rest of a demo page's text can change
    // freely.
    QTest::addColumn<QString>("start");
    QTest::newRow("machine's own") << "EqMCHB" << "title" << "<p>Название машины";
    QTest::newRow("machine's base") << "EqMCHB" << "tagRoot" << "<p>Корень имён тэгов";
    QTest::newRow("every component's") << "EqMCHB" << "objectName" << "<p>Имя компонента";
    QTest::newRow("tool strip button") << "WemCtrlButton" << "textUnselected" << "<p>Надпись кнопки";
}

void TstWemInfoHints::ourPagesGiveTheDemoHints()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QString, start);
    // The data folder need not exist: the way to the sources is cut by its text.
    helpPath = QDir::cleanPath(QStringLiteral(WEM_TEST_DATA_DIR "/../../../demo/help")) + QLatin1Char('/');
    std::unique_ptr<QObject> object;
    if (className == QLatin1String("EqMCHB"))
        object = std::make_unique<EqMCHB>();
    else
        object = std::make_unique<WemCtrlButton>();
    WemInfoHints hints;
    const QString hint = hints.hintText(object.get(), property);
    // No HelpFolder guards this case, so the path is reset before the check, which returns on
    // failure. The hint has already been fetched by then.
    helpPath = QStringLiteral("../wem-help/");
    QVERIFY2(hint.startsWith(start), qPrintable(hint));
}

WEM_TEST_MAIN(TstWemInfoHints)
#include "tst_weminfohints.moc"
