/*
 * Checks the help window that showPage and showClassHelp open on local pages. The setup writes
 * small HTML files into two folders and points helpPath at the first. The tests then ask for pages
 * through loaded(), which waits for the view, and read its address, title and scroll position.
 * They share one HelpBrowset, reached through instance(), so their order matters: the first test
 * needs that no window exists yet, and the last one ends the event loop, after which the window is
 * gone.
 */
#include "app/mainwindow.h"
#include "propedit/helpbrowset.h"
#include "propedit/weminfohints.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebView>

namespace {

// Creates the folder if needed. The path ends in a slash because callers append file names to it
// directly.
QString folderNamed(const QString &name)
{
    const QString path = QDir(wemtest::workDir()).filePath(name) + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

// A page tall enough to scroll, with an anchor far down.
void writePage(const QString &path, const QString &title, const QString &anchor = QString())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString body = QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>").arg(title);
    for (int i = 0; i < 200; ++i)
        body += QStringLiteral("<p>line %1</p>").arg(i);
    if (!anchor.isEmpty())
        body += QStringLiteral("<h2><a name=\"%1\"></a>%1</h2>").arg(anchor);
    // Text after the anchor gives the view room to scroll down to it.
    for (int i = 0; i < 200; ++i)
        body += QStringLiteral("<p>more %1</p>").arg(i);
    body += QStringLiteral("</body></html>");
    file.write(body.toUtf8());
}

// Runs the call and waits until the window's view has loaded what it asked for (a new
// window starts loading within the call, and finishes only in the event loop).
template <typename Call>
bool loaded(Call call)
{
    // An existing view is watched before the call, so a load that ends within the call is not
    // missed. With no window yet, there is nothing to watch until the call has made one.
    std::unique_ptr<QSignalSpy> finished;
    if (HelpBrowset::instance())
        finished = std::make_unique<QSignalSpy>(HelpBrowset::instance()->view(), &QWebView::loadFinished);
    call();
    if (!HelpBrowset::instance())
        return false;
    if (!finished)
        finished = std::make_unique<QSignalSpy>(HelpBrowset::instance()->view(), &QWebView::loadFinished);
    // wait() counts only signals that arrive after it starts, so one already caught must be looked
    // for first; otherwise the wait would run its full ten seconds and fail. loadFinished also
    // comes for a failed load, so true means only that loading ended, and callers check what is
    // shown.
    return !finished->isEmpty() || finished->wait(10000);
}

QWebView *view()
{
    return HelpBrowset::instance()->view();
}

// The caption is compared with its ampersand: "&Home" is found, "Home" is not.
QPushButton *button(const QString &text)
{
    for (QPushButton *b : HelpBrowset::instance()->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TstHelpBrowset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void classHelpOpensThePageAtTheProperty();
    void missingPagesFallBackToIndexThenBuiltIn_data();
    void missingPagesFallBackToIndexThenBuiltIn();
    void oneWindowWithHistoryHomeAndClose();
    void windowFitsTheScreen();
    // Last: the window is gone afterwards.
    void windowGoesBeforeTheApplication();

private:
    QString m_help;
    QString m_other;
};

void TstHelpBrowset::initTestCase()
{
    m_help = folderNamed(QStringLiteral("help"));
    m_other = folderNamed(QStringLiteral("other"));
    writePage(m_help + "index.html", "Оглавление");
    writePage(m_help + "visbutton.html", "VisButton", "color");
    writePage(m_help + "vislabel.html", "VisLabel");
    // The other folder gets neither an index nor a class page, so any request there except
    // own.html has to fall back.
    writePage(m_other + "own.html", "Own");
    helpPath = m_help;
}

void TstHelpBrowset::classHelpOpensThePageAtTheProperty()
{
    // Holds only while this is the first test to ask for a page.
    QVERIFY(!HelpBrowset::instance());
    QVERIFY(loaded([] { showClassHelp(QStringLiteral("VisButton"), QStringLiteral("color")); }));
    HelpBrowset *window = HelpBrowset::instance();
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(640, 800));
    // The class name becomes a lower-case file name, VisButton giving visbutton.html, and the
    // property becomes the fragment.
    QCOMPARE(view()->url().fileName(), QStringLiteral("visbutton.html"));
    QCOMPARE(view()->url().fragment(), QStringLiteral("color"));
    QCOMPARE(view()->title(), QStringLiteral("VisButton"));
    // Polled, because the jump to the anchor need not have happened when loadFinished arrives.
    QTRY_VERIFY(view()->page()->mainFrame()->scrollPosition().y() > 0);
    QCOMPARE(window->folder(), m_help);

    // A fragment naming no anchor shows the page from its top.
    QVERIFY(loaded([] { showClassHelp(QStringLiteral("VisLabel"), QStringLiteral("nothing")); }));
    QCOMPARE(view()->title(), QStringLiteral("VisLabel"));
    // The view was scrolled down to "color" before, so 0 also shows that the old position is not
    // carried over.
    QCOMPARE(view()->page()->mainFrame()->scrollPosition().y(), 0);
    QCOMPARE(HelpBrowset::instance(), window);
}

void TstHelpBrowset::missingPagesFallBackToIndexThenBuiltIn_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<QString>("title");
    QTest::newRow("page of another folder") << "other" << "own.html" << true << "Own";
    QTest::newRow("missing page") << "" << "nosuchclass.html" << true << "Оглавление";
    // The fallback is the help folder's index, whatever folder the window was given.
    QTest::newRow("missing in another folder") << "other" << "visbutton.html" << true << "Оглавление";
    QTest::newRow("no index either") << "" << "nosuchclass.html" << false << "";
    // visbutton.html does exist in m_help, so this row passes only if showPage reads the changed
    // helpPath.
    QTest::newRow("no help folder") << "" << "visbutton.html" << false << "";
}

void TstHelpBrowset::missingPagesFallBackToIndexThenBuiltIn()
{
    QFETCH(QString, folder);
    QFETCH(QString, page);
    QFETCH(bool, withIndex);
    QFETCH(QString, title);
    // The two rows differ in whether the folder exists: "empty" is created without pages, while
    // "missing" inside "gone" is not created at all.
    if (!withIndex)
        helpPath = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("no help folder")
                       ? folderNamed("gone") + "missing/"
                       : folderNamed("empty");
    const QString from = folder.isEmpty() ? QString() : m_other;
    QVERIFY(loaded([&] { HelpBrowset::showPage(page, QString(), from); }));
    // Put back before the page checks, since a failing check returns at once and would leave the
    // later tests with the wrong folder.
    helpPath = m_help;
    if (withIndex) {
        QCOMPARE(view()->title(), title);
        return;
    }
    // The built-in page is a Qt resource, so it needs no help folder on disk.
    QCOMPARE(view()->url(), QUrl(QStringLiteral("qrc:/text/help_info.html")));
    QVERIFY(view()->page()->mainFrame()->toPlainText().contains(QStringLiteral("Ошибка! Сраница помощи не найдена.")));
    QVERIFY(view()->page()->mainFrame()->toPlainText().contains(QStringLiteral("[wem-help] - каталого со страницами справки")));
}

void TstHelpBrowset::oneWindowWithHistoryHomeAndClose()
{
    QVERIFY(loaded([] { HelpBrowset::showPage("vislabel.html", QString(), QString()); }));
    HelpBrowset *window = HelpBrowset::instance();
    QVERIFY(loaded([] { HelpBrowset::showPage("own.html", QString(), QDir(wemtest::workDir()).filePath("other/")); }));
    QCOMPARE(view()->title(), QStringLiteral("Own"));
    // The two pages just loaded end the history, so back shows VisLabel and forward shows Own
    // again.
    QVERIFY(loaded([] { button("&<<")->click(); }));
    QCOMPARE(view()->title(), QStringLiteral("VisLabel"));
    QVERIFY(loaded([] { button("&>>")->click(); }));
    QCOMPARE(view()->title(), QStringLiteral("Own"));
    QVERIFY(loaded([] { button("&Home")->click(); }));
    QCOMPARE(view()->title(), QStringLiteral("Оглавление"));
    // Home must lead to the help folder, although the page before it came from m_other.
    QCOMPARE(window->folder(), m_help);
    // The window keeps its title whatever it shows.
    QCOMPARE(window->windowTitle(), QStringLiteral("Справка"));

    // Closing only hides it; the next page shows it again with its history.
    button("&Закрыть")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(loaded([] { showClassHelp("VisButton", QString()); }));
    QCOMPARE(HelpBrowset::instance(), window);
    QVERIFY(window->isVisible());
    QVERIFY(view()->history()->canGoBack());
    // Setting a button's text also sets its shortcut from the ampersand, so Escape holds only if
    // it is assigned after the caption.
    QCOMPARE(button("&Закрыть")->shortcut(), QKeySequence(Qt::Key_Escape));
}

void TstHelpBrowset::windowFitsTheScreen()
{
    // Asking for a page first makes sure that a window exists, also when this test is run alone.
    QVERIFY(loaded([] { showClassHelp("VisButton", QString()); }));
    HelpBrowset *window = HelpBrowset::instance();
    QVERIFY(screenfit::fits(window));
    const QStringList cut = screenfit::cutCaptions(window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TstHelpBrowset::windowGoesBeforeTheApplication()
{
    QVERIFY(loaded([] { showClassHelp("VisButton", QString()); }));
    // A QPointer turns null when its object is destroyed, which tells a deleted window from a
    // hidden one.
    QPointer<HelpBrowset> window = HelpBrowset::instance();
    // The program's event loop ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    QVERIFY(window.isNull());
    // instance() must not keep the address of the destroyed window.
    QVERIFY(!HelpBrowset::instance());
}

WEM_TEST_MAIN(TstHelpBrowset)
#include "tst_helpbrowset.moc"
