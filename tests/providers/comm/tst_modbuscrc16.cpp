#include "tests/support/wemtest.h"

#include "providers/comm/modbuscrc16.h"

class TestModbusCrc16 : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("crc");
        QTest::newRow("check value of the digits 1 to 9") << QByteArray("123456789") << 0x4B37;
        // The status request of address 1, line 0: sent with the CRC bytes C0 CB, low first.
        QTest::newRow("thermometry status request")
            << QByteArray::fromHex("010310000002") << 0xCBC0;
        QTest::newRow("no bytes") << QByteArray() << 0xFFFF;
    }
    void knownValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, crc);
        QCOMPARE(int(modbusCrc16(bytes)), crc);
        QCOMPARE(int(modbusCrc16(bytes.constData(), bytes.size())), crc);
    }

    void lengthLimitsTheBytesCovered()
    {
        const QByteArray frame = QByteArray::fromHex("010310000002C0CB");
        QCOMPARE(int(modbusCrc16(frame.constData(), 6)), 0xCBC0);
        // A Modbus frame followed by its own CRC, low byte first, checks to 0.
        QCOMPARE(int(modbusCrc16(frame)), 0);
    }
};

WEM_TEST_MAIN(TestModbusCrc16)
#include "tst_modbuscrc16.moc"
