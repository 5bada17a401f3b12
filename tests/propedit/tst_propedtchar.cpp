/*
 * Runs the row of a character property through the model and its line editor, on TestAllProperties
 * objects held by a PropertyView. Reading gives two texts, one for display with the hexadecimal
 * code and one for editing that starts with a quote. Writing takes a quoted character literally,
 * unquoted digits as a decimal code and a single other character as itself. Text that fits none of
 * these, or gives NUL or half a surrogate pair, leaves the object as it was.
 */
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/propedtchar.h"

#include <QLineEdit>
#include <QSignalSpy>

class TestPropEdtChar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void showsTheCharacterAndItsCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        QTest::newRow("caret") << 0x5e << "^ (0x5e)" << "'^";
        QTest::newRow("letter") << 0x41 << "A (0x41)" << "'A";
        QTest::newRow("cyrillic") << 0x44f << "я (0x44f)" << "'я";
        // The NUL is appended as a QChar because a C string literal would end at it. The shown
        // text leaves the character out and keeps the code.
        QTest::newRow("nul") << 0 << " (0x0)" << QString("'") + QChar(0);
    }

    void showsTheCharacterAndItsCode()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        TestAllProperties object;
        object.mark = QChar(ushort(code));
        PropertyView view({&object});
        const QModelIndex cell = view.cell("mark");
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()),
                 QStringLiteral("PropEdtChar"));
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(cell.data(Qt::EditRole).toString(), edited);
    }

    void writtenTextGivesTheCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("quote and letter") << "'A" << 65;
        // The quote decides the meaning of a digit: with it 7 is the character 0x37, without it
        // the code 7.
        QTest::newRow("quote and digit") << "'7" << 0x37;
        QTest::newRow("decimal code") << "65" << 65;
        QTest::newRow("single digit is a code") << "7" << 7;
        QTest::newRow("single non-digit is itself") << "^" << 0x5e;
        QTest::newRow("lowest code") << "1" << 1;
        QTest::newRow("highest code") << "65535" << 0xFFFF;
        QTest::newRow("code just below the surrogates") << "55295" << 0xD7FF;
        QTest::newRow("code just above the surrogates") << "57344" << 0xE000;
    }

    void writtenTextGivesTheCode()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        TestAllProperties object;
        // A start value that no row expects, so a write that did not happen cannot pass.
        object.mark = QLatin1Char('#');
        PropertyView view({&object});
        QVERIFY(view.model.setData(view.cell("mark"), text));
        QCOMPARE(int(object.mark.unicode()), code);
    }

    void textOfNoCharacterWritesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters") << "abc";
        QTest::newRow("two non-digits") << "^^";
        QTest::newRow("lone quote") << "'";
        QTest::newRow("quote and two characters") << "'AB";
        QTest::newRow("digits and a letter") << "65a";
        // Cut to 16 bits these would be other characters; NUL is saved as no character.
        QTest::newRow("code above 16 bits") << "70000";
        // Cut to 16 bits, 65536 would be 0, and 70000 above would be 70000 - 65536 = 4464.
        QTest::newRow("code of NUL plus 65536") << "65536";
        QTest::newRow("negative code") << "-1";
        QTest::newRow("code of NUL") << "0";
        QTest::newRow("quote and NUL") << QString("'") + QChar(0);
        // Half a character: a project holding one could not be saved.
        QTest::newRow("code of the first high surrogate") << "55296";
        QTest::newRow("code of the last low surrogate") << "57343";
        QTest::newRow("quote and a high surrogate") << QString("'") + QChar(0xD800);
        QTest::newRow("a low surrogate alone") << QString(QChar(0xDC00));
        // One code point, but two UTF-16 units, so it cannot fit the single QChar of the property.
        QTest::newRow("quote and a whole character outside the basic plane") << QString("'") + QString::fromUcs4(U"\U0001F600");
    }

    // The old character stays, and nothing is announced.
    void textOfNoCharacterWritesNothing()
    {
        QFETCH(QString, text);
        TestAllProperties object;
        object.mark = QLatin1Char('^');
        PropertyView view({&object});
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        // setData answers true even for refused text; only the kept character and the missing
        // signal show the refusal.
        QVERIFY(view.model.setData(view.cell("mark"), text));
        QCOMPARE(object.mark, QChar('^'));
        QCOMPARE(changes.size(), 0);
    }

    void unchangedEditorKeepsTheCharacter()
    {
        TestAllProperties first, second;
        first.mark = QLatin1Char('^');
        second.mark = QLatin1Char('x');
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("mark");
        auto *edit = view.openEditor<QLineEdit>(cell);
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("'^"));
        view.commit(cell, edit);
        QCOMPARE(first.mark, QChar('^'));
        // An editor left as it was writes nothing: the second keeps its own character.
        QCOMPARE(second.mark, QChar('x'));

        // The shown character typed again reaches every object.
        edit = view.openEditor<QLineEdit>(cell);
        // Selecting all first makes the keys replace the old text. The result is the same "'^" as
        // before, so the commit has to go by the editor having been edited and not by comparing
        // texts.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "'^");
        view.commit(cell, edit);
        QCOMPARE(first.mark, QChar('^'));
        QCOMPARE(second.mark, QChar('^'));
    }
};

WEM_TEST_MAIN(TestPropEdtChar)
#include "tst_propedtchar.moc"
