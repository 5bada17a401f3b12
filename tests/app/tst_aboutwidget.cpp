/*
 * Checks the About window through its public parts and its rendered text. The tests that need the
 * window build a fresh one, so no state passes between them. The history reader is also called by
 * itself, once with a resource name that yields nothing and once with a file written by the test.
 */
#include "tests/support/wemtest.h"

#include "app/aboutwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

class TestAboutWidget : public QObject
{
    Q_OBJECT
private slots:
    void showsTwoTabsAtFixedWidth()
    {
        AboutWidget about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе WEM"));
        QCOMPARE(about.tabs()->count(), 2);
        QCOMPARE(about.tabs()->tabText(0), QStringLiteral("О программе..."));
        QCOMPARE(about.tabs()->tabText(1), QStringLiteral("Изменения"));
        QCOMPARE(about.width(), 400);
        QCOMPARE(about.minimumWidth(), 400);
        QCOMPARE(about.maximumWidth(), 400);
        // Equal minimum and maximum mean the height is fixed too, and the next check ties that
        // height to what the layout asks for.
        QCOMPARE(about.minimumHeight(), about.maximumHeight());
        QCOMPARE(about.height(), about.sizeHint().height());
    }

    void aboutPageNamesProgramAndVersion()
    {
        AboutWidget about;
        QStringList texts;
        for (QLabel *label : about.tabs()->widget(0)->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("WEM")));
        QVERIFY(texts.contains(QStringLiteral("Система визуализации данных\n")));
        // value(0) gives an empty string when no label matches, so a lost version label fails the
        // checks below instead of reading past the list.
        const QString version = texts.filter(QStringLiteral("Версия: ")).value(0);
        QVERIFY(version.startsWith(QStringLiteral("Версия: 1.0.13\nСобрано: ")));
        QVERIFY(version.contains(QStringLiteral(" в ")));
        QVERIFY(version.endsWith(QLatin1Char('\n')));
        for (QLabel *label : about.tabs()->widget(0)->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("WEM")) {
                QCOMPARE(label->font().pointSize(), 12);
                QVERIFY(label->font().bold());
            }
        }
    }

    void historyTab()
    {
        AboutWidget about;
        QVERIFY(about.history()->toPlainText().contains(QStringLiteral("1.0.13")));
        // A cursor at position 0 means the history opens at its beginning, not at the end of the
        // loaded text.
        QCOMPARE(about.history()->textCursor().position(), 0);
        QCOMPARE(AboutWidget::readHistory(QStringLiteral(":/text/none")), QString());
    }

    void historyIsCutAtZeroByte()
    {
        QFile file(QStringLiteral("changes"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because a plain C string would end at the zero byte. In UTF-8 the
        // text before it takes 14 bytes (six letters of two bytes, a blank and a digit), so 18
        // bytes hold the text, the zero and "jun".
        file.write(QByteArray("версия 2\0junk", 18));
        file.close();
        QCOMPARE(AboutWidget::readHistory(QStringLiteral("changes")), QStringLiteral("версия 2"));
    }

    void closeButtonCloses()
    {
        AboutWidget about;
        about.show();
        QPushButton *close = nullptr;
        for (QPushButton *button : about.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Закрыть"))
                close = button;
        // Guards the click below: the pointer stays null when no button carries this text.
        QVERIFY(close);
        close->click();
        QVERIFY(!about.isVisible());
    }
};

WEM_TEST_MAIN(TestAboutWidget)
#include "tst_aboutwidget.moc"
