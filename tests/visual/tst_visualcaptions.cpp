// The texts the visuals paint from the project file and, through their scripts, from the
// plant: each is laid out within the display bound (filetext::maxCaption), and the
// property keeps it whole through a load, a save and a load again.

#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "core/filetext.h"
#include "tests/support/captioncheck.h"
#include "tests/support/indicatorscreen.h"
#include "tests/support/wemtest.h"
#include "visual/visbase.h"

#include <QAbstractButton>
#include <QLabel>
#include <memory>

namespace {

// Other texts a host and its visual paint beside the caption: a few short words, a silo
// block's temperatures. A caption of a megabyte laid out draws a million.
constexpr qint64 otherPaintedText = 500;

// A text of the length in words with blanks, the last character marked: a cut shows
// where it fell.
QString longText(int length)
{
    QString text = QStringLiteral("Силос W1 ").repeated(length / 9 + 1).left(length - 1);
    return text + QLatin1Char('#');
}

QVariant asValue(const QString &text, bool list)
{
    return list ? QVariant(QStringList{text}) : QVariant(text);
}

QString fromValue(const QVariant &value, bool list)
{
    return list ? value.toStringList().value(0) : value.toString();
}

// The hosts as the file nests them ("VisPanel/WemUnit": a unit on a page), the visual in
// the last one. A unit's parts lie on the unit's page.
bool makeHosts(const QString &hostClasses, Component *visual, std::unique_ptr<Component> &root)
{
    Component *host = nullptr;
    for (const QString &hostClass : hostClasses.split(QLatin1Char('/'))) {
        Component *made = createComponent(qPrintable(hostClass));
        if (!made)
            return false;
        made->setObjectName(hostClass);
        if (!host)
            root.reset(made);
        else if (!host->addChild(made))
            return false;
        host = made;
    }
    return host->addChild(visual);
}

// The root host read from the file, and the visual in it.
struct Loaded
{
    std::unique_ptr<Component> host;
    Component *visual = nullptr;
};

Loaded load(const QString &fileName, const QString &hostClasses)
{
    Loaded loaded;
    loaded.host.reset(createComponent(qPrintable(hostClasses.section(QLatin1Char('/'), 0, 0))));
    ComponentFileXml reader;
    if (!loaded.host || !reader.load(fileName, loaded.host.get()))
        return loaded;
    reader.resolveLinks();
    loaded.visual = loaded.host->findChild<Component *>(QStringLiteral("Shown"));
    return loaded;
}

bool save(const QString &fileName, Component *host)
{
    ComponentFileXml writer;
    return writer.save(fileName, host, -1);
}

} // namespace

class TestVisualCaptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerComponentClasses(); }

    // Each visual that lays out a text of its own, in the host that takes it: the text
    // shown whole up to the bound and cut there, the property whole after a load, a save
    // and a load again.
    void captionsFromTheFileAreShownWithinTheDisplayBound_data()
    {
        QTest::addColumn<QString>("visualClass");
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("hostClass");
        QTest::addColumn<int>("length");
        struct Case
        {
            const char *visualClass;
            const char *property;
            bool list;
            const char *hostClass;
        };
        const Case cases[] = {
            {"VisLabel", "text", false, "VisPanel"},
            {"VisMsgCase", "text", false, "VisPanel"},
            {"VisRouteDevsState", "text", false, "VisPanel"},
            {"VisCheckBox", "text", false, "VisPanel"},
            {"VisRadioButton", "text", false, "VisPanel"},
            {"VisMchLabel", "text", false, "VisPanel/WemUnit"},
            {"VisZDVTLabel", "text", false, "VisPanel/WemUnit"},
            {"VisTelegaCtrl", "text", false, "VisPanel/WemUnit"},
            {"VisToolLabel", "text", false, "WemToolsPanel"},
            {"WemCtrlButton", "textUnselected", false, "WemToolsPanel"},
            {"VisTabPage", "title", false, "VisTabs"},
            {"VisTermoSK", "bunkName", true, "VisPanel"},
        };
        for (const Case &c : cases) {
            for (const int length : {3 * filetext::maxQuoted, filetext::maxCaption, 1 << 20}) {
                QTest::addRow("%s, %d characters", c.visualClass, length)
                    << QString::fromLatin1(c.visualClass) << QString::fromLatin1(c.property) << c.list
                    << QString::fromLatin1(c.hostClass) << length;
            }
        }
    }
    void captionsFromTheFileAreShownWithinTheDisplayBound()
    {
        QFETCH(QString, visualClass);
        QFETCH(QString, property);
        QFETCH(bool, list);
        QFETCH(QString, hostClass);
        QFETCH(int, length);
        const QString text = longText(length);
        {
            std::unique_ptr<Component> host;
            Component *visual = createComponent(qPrintable(visualClass));
            QVERIFY(visual);
            visual->setObjectName(QStringLiteral("Shown"));
            QVERIFY(makeHosts(hostClass, visual, host));
            QVERIFY(visual->setProperty(qPrintable(property), asValue(text, list)));
            QVERIFY(save(QStringLiteral("written.xml"), host.get()));
        }

        Loaded first = load(QStringLiteral("written.xml"), hostClass);
        QVERIFY(first.visual);
        QCOMPARE(fromValue(first.visual->property(qPrintable(property)), list), text);
        QWidget *shown = qobject_cast<VisBase *>(first.host.get())->widget();
        QVERIFY(shown);
        shown->resize(1024, 768);
        wemtest::settleLayout(shown);
        // Drawn: the text up to the bound, whole, and nothing past the bound.
        const qint64 painted = wemtest::paintedTextLength(shown);
        QVERIFY2(painted >= qMin(length, filetext::maxCaption), qPrintable(QString::number(painted)));
        QVERIFY2(painted <= qMin(length, filetext::maxCaption + 1) + otherPaintedText,
                 qPrintable(QStringLiteral("%1 characters drawn").arg(painted)));
        // Held: a widget that lays the text out holds no more than it shows.
        const wemtest::HeldText held = wemtest::longestHeldText(shown);
        QVERIFY2(held.length <= filetext::maxCaption + 1, qPrintable(QStringLiteral("%1 holds %2 characters")
                                                                         .arg(held.holder)
                                                                         .arg(held.length)));

        QVERIFY(save(QStringLiteral("saved.xml"), first.host.get()));
        Loaded again = load(QStringLiteral("saved.xml"), hostClass);
        QVERIFY(again.visual);
        QCOMPARE(fromValue(again.visual->property(qPrintable(property)), list), text);
    }

    // A script writes the plant's texts into its widget ("lbl.text = …"): the widget lays
    // out what the bound lets through, the visual reads the text back whole.
    void aScriptsTextIsShownWithinTheDisplayBound_data()
    {
        QTest::addColumn<QString>("visualClass");
        QTest::addColumn<QString>("widgetGlobal");
        QTest::addColumn<int>("length");
        for (const char *visualClass : {"VisLabel", "VisCheckBox", "VisRadioButton"}) {
            const QString global = QLatin1String(visualClass) == QLatin1String("VisLabel")      ? QStringLiteral("lbl")
                                   : QLatin1String(visualClass) == QLatin1String("VisCheckBox") ? QStringLiteral("cbx")
                                                                                                 : QStringLiteral("rbtn");
            QTest::addRow("%s, the bound", visualClass) << QString::fromLatin1(visualClass) << global
                                                        << filetext::maxCaption;
            QTest::addRow("%s, past the bound", visualClass) << QString::fromLatin1(visualClass) << global
                                                             << 5 * filetext::maxCaption;
        }
    }
    void aScriptsTextIsShownWithinTheDisplayBound()
    {
        QFETCH(QString, visualClass);
        QFETCH(QString, widgetGlobal);
        QFETCH(int, length);
        IndicatorScreen screen;
        auto *visual = qobject_cast<VisBase *>(createComponent(qPrintable(visualClass)));
        QVERIFY(visual);
        screen.add(visual, QStringLiteral("Scripted"));
        // "xx…x#": length characters, the last one marked.
        visual->setProperty("script", QStringList{QStringLiteral("%1.text = new Array(%2).join('x') + '#';")
                                                      .arg(widgetGlobal)
                                                      .arg(length)});
        screen.run();
        QString shown;
        if (auto *label = qobject_cast<QLabel *>(visual->widget()))
            shown = label->QLabel::text();
        else if (auto *button = qobject_cast<QAbstractButton *>(visual->widget()))
            shown = button->QAbstractButton::text();
        QCOMPARE(shown.size(), qMin(length, filetext::maxCaption + 1));
        QCOMPARE(shown.endsWith(QLatin1Char('#')), length <= filetext::maxCaption);
        const QString whole = visual->property("text").toString();
        QCOMPARE(whole.size(), length);
        QVERIFY(whole.endsWith(QLatin1Char('#')));
    }
};

WEM_TEST_MAIN(TestVisualCaptions)
#include "tst_visualcaptions.moc"
