/*
 * Tests rows that each show and change one bit field of a flags register whose other bits belong
 * to their neighbours. makeRow builds a row from its class name, Register ties it to a tag in a
 * fake provider, and tables supply the register values. On the way in, refresh reads the register,
 * value gives what is shown and editValue the code behind it. On the way out, setValue checks a
 * choice and leaves it pending, and the next refresh sends the whole register with that field
 * replaced. Neither way works before a refresh has bound the row.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "equipment/eqregisterfielddp.h"
#include "tests/support/faketagprovider.h"

#include <memory>

namespace {

// The tables name row classes by text, so a new class needs a branch here before a table can use
// it. An unknown name gives null.
std::unique_ptr<EqDynamicParameter> makeRow(const QString &className)
{
    const QString tag = QStringLiteral("T_Flags");
    if (className == "EqMchbRegimeDP")
        return std::make_unique<EqMchbRegimeDP>("Режим", 3, tag);
    if (className == "EqMchbFlagDP")
        return std::make_unique<EqMchbFlagDP>("Положительное значение контроля", 2, tag);
    if (className == "EqMdtaRegimeTrgDP")
        return std::make_unique<EqMdtaRegimeTrgDP>("Триггер датчика", 3, tag);
    if (className == "EqMdtaRegimeOutputDP")
        return std::make_unique<EqMdtaRegimeOutputDP>("Когда срабатывать", 3, tag);
    if (className == "EqZdvaRegimeZdvDP")
        return std::make_unique<EqZdvaRegimeZdvDP>("Тип управления", 3, tag);
    if (className == "EqZdvaRegimeOutDP")
        return std::make_unique<EqZdvaRegimeOutDP>("Режим выходов", 3, tag);
    if (className == "EqZdvaRegimeInDP")
        return std::make_unique<EqZdvaRegimeInDP>("Режим входов", 3, tag);
    if (className == "EqZdvaRegimeLevelDP")
        return std::make_unique<EqZdvaRegimeLevelDP>("Сработка входа", 3, tag);
    return nullptr;
}

// A flags register tag "T_Flags" and one row on it, refreshed once so that it is bound.
struct Register
{
    // Declared before the row, so the row is destroyed first, while the provider still exists.
    FakeTagProvider provider;
    std::unique_ptr<EqDynamicParameter> row;

    Register(const QString &className, const QVariant &value, int tagType = IWemCurrentTag::TagInt)
        : row(makeRow(className))
    {
        // The tag is there before the refresh below, so that one refresh finds it and reads it. A
        // row that has not read its register refuses choices.
        provider.addTag("T_Flags", tagType, value);
        // A misspelt class name ends the run here and is printed, before the null row is used.
        if (!row)
            qFatal("no row class %s", qPrintable(className));
        row->resetTag();
        row->refresh(&provider);
    }

    // The value the row sends at its next refresh; invalid when it sends nothing.
    QVariant sent()
    {
        // Earlier writes are dropped, so the result belongs to this refresh alone. A second call
        // without a new setValue gives an invalid value, since nothing is pending any more.
        provider.clearWrites();
        row->refresh(&provider);
        return provider.writes().isEmpty() ? QVariant() : provider.writes().last().value;
    }
};

} // namespace

class TestEqRegisterFieldDP : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Test runs initTestCase once before the other tests, so the logger exists for the
        // spies made later.
        initClassLogger(QString());
        classLogger()->addSender("DP::setValue", WarningMessage);
    }

    // --- Reading the field ---

    void fieldShowsItsText_data()
    {
        // The MCHB regime and the ZDVA control sit in bits 0 and 1, the MDTA trigger in bit 0, the
        // MDTA output in bits 1 and 2, the ZDVA outputs in bits 2 and 3, the ZDVA inputs in bits 4
        // and 5, and the MCHB flag and the ZDVA level in bit 7.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QVariant>("edited");

        QTest::newRow("MCHB regime 0") << "EqMchbRegimeDP" << 0x00 << QVariant("тип упр1") << QVariant(0);
        QTest::newRow("MCHB regime 1") << "EqMchbRegimeDP" << 0x81 << QVariant("тип упр2") << QVariant(1);
        QTest::newRow("MCHB regime 2") << "EqMchbRegimeDP" << 0x06 << QVariant("индикация") << QVariant(2);
        // 0x13 is 0001 0011 in binary: the low two bits give 3, and bit 4 lies outside the field.
        QTest::newRow("MCHB regime 0x13 is emulation") << "EqMchbRegimeDP" << 0x13 << QVariant("эмуляция") << QVariant(3);
        QTest::newRow("MCHB flag set is the number 1") << "EqMchbFlagDP" << 0x81 << QVariant(1) << QVariant(1);
        // All bits below bit 7 are set, so a mask that is one bit off would show here.
        QTest::newRow("MCHB flag clear is the number 0") << "EqMchbFlagDP" << 0x7F << QVariant(0) << QVariant(0);
        QTest::newRow("MDTA trigger off") << "EqMdtaRegimeTrgDP" << 0xFE << QVariant("Выключен") << QVariant(0);
        QTest::newRow("MDTA trigger on") << "EqMdtaRegimeTrgDP" << 0x01 << QVariant("Включен") << QVariant(1);
        QTest::newRow("MDTA output always") << "EqMdtaRegimeOutputDP" << 0x01 << QVariant("Всегда") << QVariant(0);
        QTest::newRow("MDTA output running") << "EqMdtaRegimeOutputDP" << 0x02 << QVariant("При работе") << QVariant(1);
        QTest::newRow("MDTA output code 2") << "EqMdtaRegimeOutputDP" << 0x04
                                            << QVariant("При включении или работе") << QVariant(2);
        // 0x07 shifted right by one is 3, a code the field can hold though the option list ends at
        // 2. It is shown with the text of code 2, while editValue keeps the 3.
        QTest::newRow("MDTA output 0x07 is code 3") << "EqMdtaRegimeOutputDP" << 0x07
                                                    << QVariant("При включении или работе") << QVariant(3);
        QTest::newRow("ZDVA control 0") << "EqZdvaRegimeZdvDP" << 0x00 << QVariant("Импульс до стработки") << QVariant(0);
        QTest::newRow("ZDVA control 1") << "EqZdvaRegimeZdvDP" << 0x01
                                        << QVariant("Импульс до сработки с повтором") << QVariant(1);
        QTest::newRow("ZDVA control 2") << "EqZdvaRegimeZdvDP" << 0x02 << QVariant("Постоянный") << QVariant(2);
        // Code 3 is shown with the text of code 0, as it is for the ZDVA outputs and inputs. The
        // MDTA output lets it share the text of code 2 instead.
        QTest::newRow("ZDVA control 3") << "EqZdvaRegimeZdvDP" << 0x03 << QVariant("Импульс до стработки") << QVariant(3);
        QTest::newRow("ZDVA outputs 0") << "EqZdvaRegimeOutDP" << 0x03 << QVariant("Два канала") << QVariant(0);
        QTest::newRow("ZDVA outputs 1") << "EqZdvaRegimeOutDP" << 0x04 << QVariant("Один канал") << QVariant(1);
        QTest::newRow("ZDVA outputs 2") << "EqZdvaRegimeOutDP" << 0x08 << QVariant("Не используется") << QVariant(2);
        QTest::newRow("ZDVA outputs 3") << "EqZdvaRegimeOutDP" << 0x0C << QVariant("Два канала") << QVariant(3);
        // 0x2D is 0010 1101 in binary: bits 4 and 5 hold 2, and the bits set below them must not
        // leak into the code.
        QTest::newRow("ZDVA inputs 0x2D is code 2") << "EqZdvaRegimeInDP" << 0x2D << QVariant("Один канал") << QVariant(2);
        QTest::newRow("ZDVA inputs 1") << "EqZdvaRegimeInDP" << 0x10 << QVariant("Двойной") << QVariant(1);
        QTest::newRow("ZDVA inputs 3") << "EqZdvaRegimeInDP" << 0x30 << QVariant("Два канала") << QVariant(3);
        QTest::newRow("ZDVA level set") << "EqZdvaRegimeLevelDP" << 0x80 << QVariant("По единице") << QVariant(1);
        // Bit 8 is set and bit 7 is not, so comparing the whole register with 0x80 would give the
        // wrong answer.
        QTest::newRow("ZDVA level clear") << "EqZdvaRegimeLevelDP" << 0x17F << QVariant("По нулю") << QVariant(0);
        QTest::newRow("register above 8 bits") << "EqMchbRegimeDP" << 0x1F2 << QVariant("индикация") << QVariant(2);
        // As an int, -1 has all its bits set. The field has to come out as 3 and not as a negative
        // code.
        QTest::newRow("negative register") << "EqMdtaRegimeOutputDP" << -1
                                           << QVariant("При включении или работе") << QVariant(3);
    }

    void fieldShowsItsText()
    {
        QFETCH(QString, className);
        QFETCH(int, current);
        QFETCH(QVariant, shown);
        QFETCH(QVariant, edited);
        Register r(className, current);
        QVERIFY(r.row->isBound());
        QCOMPARE(r.row->value(), shown);
        // QVariants of different types, such as int and double, can compare as equal, so the type
        // is checked on its own. The MCHB flag has to give an int where the enumerations give a
        // text.
        QCOMPARE(r.row->value().userType(), shown.userType());
        QCOMPARE(r.row->editValue(), edited);
    }

    // An option is the code, an equals sign and the text. A list may offer fewer codes than its
    // field can hold: the MDTA output and the ZDVA control, outputs and inputs have two bits but
    // offer 0 to 2.
    void enumerationsOfferTheirCodes_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("MCHB regime") << "EqMchbRegimeDP"
                                     << QStringList{"0=тип упр1", "1=тип упр2", "2=индикация", "3=эмуляция"};
        QTest::newRow("MCHB flag has none") << "EqMchbFlagDP" << QStringList();
        QTest::newRow("MDTA trigger") << "EqMdtaRegimeTrgDP" << QStringList{"0=Выключен", "1=Включен"};
        QTest::newRow("MDTA output") << "EqMdtaRegimeOutputDP"
                                     << QStringList{"0=Всегда", "1=При работе", "2=При включении или работе"};
        QTest::newRow("ZDVA control") << "EqZdvaRegimeZdvDP"
                                      << QStringList{"0=Импульс до сработки", "1=Импульс до сработки с повтором",
                                                     "2=Постоянный"};
        QTest::newRow("ZDVA outputs") << "EqZdvaRegimeOutDP"
                                      << QStringList{"0=Два канала", "1=Один канал", "2=Не используется"};
        QTest::newRow("ZDVA inputs") << "EqZdvaRegimeInDP"
                                     << QStringList{"0=Два канала", "1=Двойной", "2=Один канал"};
        QTest::newRow("ZDVA level") << "EqZdvaRegimeLevelDP" << QStringList{"0=По нулю", "1=По единице"};
    }

    void enumerationsOfferTheirCodes()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, options);
        // The options belong to the class, so the row needs no provider and no refresh to give
        // them.
        std::unique_ptr<EqDynamicParameter> row = makeRow(className);
        // An empty list in the table stands for an invalid QVariant. Comparing through
        // toStringList would not do, since it turns an invalid value into an empty list too.
        if (options.isEmpty())
            QVERIFY(!row->valueOptions().isValid());
        else
            QCOMPARE(row->valueOptions().toStringList(), options);
    }

    // --- Writing the field ---

    void choiceRewritesOnlyItsField_data()
    {
        // The value written is the register with the bits of the field cleared and the new code
        // shifted into their place.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVariant>("chosen");
        QTest::addColumn<int>("written");
        QTest::newRow("MCHB regime 0x13 to 2") << "EqMchbRegimeDP" << 0x13 << QVariant(2) << 0x12;
        QTest::newRow("MCHB regime 3 accepted") << "EqMchbRegimeDP" << 0xF0 << QVariant(3) << 0xF3;
        // Bit 8 goes together with the old code, since this write keeps no more than the low byte:
        // 0x1F1 becomes 0xF0.
        QTest::newRow("MCHB regime clears bits above 7") << "EqMchbRegimeDP" << 0x1F1 << QVariant(0) << 0xF0;
        // The flag takes a number other than 0 as set. Both 5 and -3 switch on bit 7, and their
        // own bits do not reach the register.
        QTest::newRow("MCHB flag 5 on 0x01") << "EqMchbFlagDP" << 0x01 << QVariant(5) << 0x81;
        QTest::newRow("MCHB flag 0 on 0x81") << "EqMchbFlagDP" << 0x81 << QVariant(0) << 0x01;
        QTest::newRow("MCHB flag negative sets") << "EqMchbFlagDP" << 0x00 << QVariant(-3) << 0x80;
        QTest::newRow("MCHB flag typed") << "EqMchbFlagDP" << 0x02 << QVariant(" 1 ") << 0x82;
        QTest::newRow("MDTA trigger on") << "EqMdtaRegimeTrgDP" << 0x06 << QVariant(1) << 0x07;
        QTest::newRow("MDTA trigger off") << "EqMdtaRegimeTrgDP" << 0x07 << QVariant(0) << 0x06;
        // 0x07 without bits 1 and 2 is 0x01, and code 1 in that place is 0x02. Together they make
        // 0x03, so the trigger in bit 0 stays on.
        QTest::newRow("MDTA output 0x07 to 1") << "EqMdtaRegimeOutputDP" << 0x07 << QVariant(1) << 0x03;
        QTest::newRow("MDTA output 0 to 2") << "EqMdtaRegimeOutputDP" << 0xF1 << QVariant(2) << 0xF5;
        // This row accepts code 3 though its options end at 2, while the ZDVA outputs and inputs
        // refuse it.
        QTest::newRow("ZDVA control 3 accepted") << "EqZdvaRegimeZdvDP" << 0x10 << QVariant(3) << 0x13;
        // 0xF7 without bits 2 and 3 is 0xF3, and code 2 in that place is 0x08, which gives 0xFB.
        QTest::newRow("ZDVA outputs to 2") << "EqZdvaRegimeOutDP" << 0xF7 << QVariant(2) << 0xFB;
        QTest::newRow("ZDVA inputs 0x2D to 1") << "EqZdvaRegimeInDP" << 0x2D << QVariant(1) << 0x1D;
        QTest::newRow("ZDVA level 1 on 0x05") << "EqZdvaRegimeLevelDP" << 0x05 << QVariant(1) << 0x85;
        // Clearing the level keeps bits 0 to 6 and drops the rest, so 0x185 becomes 0x05. Setting
        // it adds bit 7 to the whole number, so 0x105 in the next row becomes 0x185.
        QTest::newRow("ZDVA level 0 on 0x185") << "EqZdvaRegimeLevelDP" << 0x185 << QVariant(0) << 0x05;
        QTest::newRow("ZDVA level 1 keeps bits above 7") << "EqZdvaRegimeLevelDP" << 0x105 << QVariant(1) << 0x185;
        // A typed choice is read as a number, with blanks trimmed and a decimal comma allowed,
        // before it is checked as a code.
        QTest::newRow("code as typed text") << "EqMdtaRegimeOutputDP" << 0x00 << QVariant("2") << 0x04;
        QTest::newRow("code with the decimal comma") << "EqMchbRegimeDP" << 0x00 << QVariant("1,0") << 0x01;
        QTest::newRow("code as a string of the option list") << "EqZdvaRegimeInDP" << 0x00 << QVariant(" 1 ") << 0x10;
    }

    void choiceRewritesOnlyItsField()
    {
        QFETCH(QString, className);
        QFETCH(int, current);
        QFETCH(QVariant, chosen);
        QFETCH(int, written);
        Register r(className, current);
        // setValue marks the choice as pending. The write goes out with the refresh inside sent,
        // and the mark is gone after it.
        r.row->setValue(chosen);
        QVERIFY(r.row->isWritePending());
        QCOMPARE(r.sent(), QVariant(written));
        QVERIFY(!r.row->isWritePending());
    }

    // Codes outside the field and values that are no number: a plain int conversion
    // would turn "abc" into code 0 and rewrite the plant's register with it.
    void badChoiceWritesNothing_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QVariant>("chosen");
        QTest::newRow("MCHB regime 4") << "EqMchbRegimeDP" << QVariant(4);
        QTest::newRow("MCHB regime -1") << "EqMchbRegimeDP" << QVariant(-1);
        QTest::newRow("MDTA trigger 2") << "EqMdtaRegimeTrgDP" << QVariant(2);
        // This code can be read from the register and shown, but it cannot be chosen.
        QTest::newRow("MDTA output 3 is not offered") << "EqMdtaRegimeOutputDP" << QVariant(3);
        QTest::newRow("ZDVA control 4") << "EqZdvaRegimeZdvDP" << QVariant(4);
        QTest::newRow("ZDVA outputs 3") << "EqZdvaRegimeOutDP" << QVariant(3);
        QTest::newRow("ZDVA inputs 3") << "EqZdvaRegimeInDP" << QVariant(3);
        QTest::newRow("ZDVA level 2") << "EqZdvaRegimeLevelDP" << QVariant(2);
        QTest::newRow("letters on an enumeration") << "EqMdtaRegimeTrgDP" << QVariant("abc");
        // A choice is made by its code; the text shown for it counts as letters and is refused.
        QTest::newRow("option text instead of its code") << "EqZdvaRegimeInDP" << QVariant("Двойной");
        QTest::newRow("empty text") << "EqMchbRegimeDP" << QVariant("");
        QTest::newRow("no value") << "EqZdvaRegimeLevelDP" << QVariant();
        // A number, but beyond the int range. Forced into an int it could land on a valid code.
        QTest::newRow("huge number") << "EqMchbRegimeDP" << QVariant(1e12);
        QTest::newRow("letters on the MCHB flag") << "EqMchbFlagDP" << QVariant("abc");
        // The blank is trimmed away, and what is left must not pass for 0, which would clear the
        // flag.
        QTest::newRow("empty text on the MCHB flag") << "EqMchbFlagDP" << QVariant(" ");
    }

    void badChoiceWritesNothing()
    {
        QFETCH(QString, className);
        QFETCH(QVariant, chosen);
        // Made before the row, so the count of one also shows that binding a row logs nothing.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        Register r(className, 0x81);
        r.row->setValue(chosen);
        QVERIFY(!r.row->isWritePending());
        QVERIFY(!r.sent().isValid());
        QCOMPARE(r.provider.value("T_Flags"), QVariant(0x81));
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.at(0).at(0).toString().contains("nothing written"));
    }

    void refusedChoiceKeepsAnEarlierOne()
    {
        Register r("EqMdtaRegimeOutputDP", 0x00);
        // Code 1 is pending and will be sent as 0x02, since the field starts at bit 1. The 7 is
        // refused without clearing that choice, so the next refresh still sends it.
        r.row->setValue(1);
        r.row->setValue(7);
        QCOMPARE(r.sent(), QVariant(0x02));
    }

    // --- Rows that are not bound ---

    void unboundRowShowsAndWritesNothing_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("MCHB regime") << "EqMchbRegimeDP";
        QTest::newRow("MCHB flag") << "EqMchbFlagDP";
        QTest::newRow("MDTA output") << "EqMdtaRegimeOutputDP";
        QTest::newRow("ZDVA level") << "EqZdvaRegimeLevelDP";
    }

    void unboundRowShowsAndWritesNothing()
    {
        QFETCH(QString, className);
        FakeTagProvider provider;
        provider.addTag("Other_Flags", IWemCurrentTag::TagInt, 0x81);
        std::unique_ptr<EqDynamicParameter> row = makeRow(className);
        row->resetTag();
        row->refresh(&provider); // the tag is absent
        QVERIFY(!row->isBound());
        QVERIFY(!row->value().isValid());
        QVERIFY(!row->editValue().isValid());
        // Written over a register never read, the other fields would be lost.
        row->setValue(1);
        QVERIFY(!row->isWritePending());
        provider.addTag("T_Flags", IWemCurrentTag::TagInt, 0x81);
        // A row looks for an absent tag again at its next refresh, unlike a parameter of
        // EqParameters. The choice made before was dropped and not kept for later, so binding
        // brings no write.
        row->refresh(&provider);
        QVERIFY(row->isBound());
        QVERIFY(provider.writes().isEmpty());
    }

    void choiceWaitsForTheRegisterReadAfterTheLinkCameBack_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVariant>("chosen");
        QTest::addColumn<int>("written");
        // The values written follow from the register read after the link is back: 0x13 with code
        // 2 in its low two bits is 0x12, and 0x21 in the next row with bit 7 set is 0xA1.
        QTest::newRow("MCHB regime") << "EqMchbRegimeDP" << 0x13 << QVariant(2) << 0x12;
        QTest::newRow("MCHB flag") << "EqMchbFlagDP" << 0x21 << QVariant(1) << 0xA1;
        QTest::newRow("MDTA output") << "EqMdtaRegimeOutputDP" << 0xF1 << QVariant(2) << 0xF5;
    }

    void choiceWaitsForTheRegisterReadAfterTheLinkCameBack()
    {
        QFETCH(QString, className);
        QFETCH(int, current);
        QFETCH(QVariant, chosen);
        QFETCH(int, written);
        Register r(className, current);
        r.provider.setReady(false);
        // The row learns of the lost link at a refresh and gives up its binding there.
        r.row->refresh(&r.provider);
        QVERIFY(!r.row->isBound());
        // A choice over the register the link lost would clear the other fields.
        r.row->setValue(chosen);
        QVERIFY(!r.row->isWritePending());
        r.provider.setReady(true);
        // This refresh binds the row and reads the register again. That it sends nothing shows
        // that the choice refused above was not stored, so it has to be made anew.
        QCOMPARE(r.sent(), QVariant());
        QVERIFY(r.row->isBound());
        r.row->setValue(chosen);
        QCOMPARE(r.sent(), QVariant(written));
    }

    // A register kept by the provider as a double or a text reaches the row as the int
    // the provider converts it to.
    void registerOfAnotherTypeIsReadAsInt_data()
    {
        QTest::addColumn<int>("tagType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("double") << int(IWemCurrentTag::TagDouble) << QVariant(3.0) << QVariant("эмуляция");
        QTest::newRow("number text") << int(IWemCurrentTag::TagString) << QVariant("2") << QVariant("индикация");
        // The provider turns a text that is no number into 0, so the row shows the text of code 0
        // as if the register held 0.
        QTest::newRow("text that is no number") << int(IWemCurrentTag::TagString) << QVariant("x")
                                                << QVariant("тип упр1");
    }

    void registerOfAnotherTypeIsReadAsInt()
    {
        QFETCH(int, tagType);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, shown);
        Register r("EqMchbRegimeDP", stored, tagType);
        QVERIFY(r.row->isBound());
        QCOMPARE(r.row->value(), shown);
        // A register that is not kept as an int can still be written through the row. The check
        // asks for a write to go out and leaves its value open.
        r.row->setValue(1);
        QVERIFY(r.sent().isValid());
    }
};

WEM_TEST_MAIN(TestEqRegisterFieldDP)
#include "tst_eqregisterfielddp.moc"
