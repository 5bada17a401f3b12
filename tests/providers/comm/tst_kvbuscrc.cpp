/*
 * Checks KvBusCrc against known CRC-32 results and shows that a checksum may be fed as one block,
 * as single bytes or as a mix of both, with the same result.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/kvbuscrc.h"

class TestKvBusCrc : public QObject
{
    Q_OBJECT
private slots:
    void checksumMatchesTheZlibCrc_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("crc");
        QTest::newRow("no bytes") << QByteArray() << 0u;
        QTest::newRow("check string") << QByteArray("123456789") << 0xCBF43926u;
        QTest::newRow("one letter") << QByteArray("a") << 0xE8B7BE43u;
        // The size-and-fill constructor is needed here, as a text literal would end at the zero
        // byte.
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xD202EF8Du;
        QTest::newRow("sentence") << QByteArray("The quick brown fox jumps over the lazy dog") << 0x414FA339u;
        QTest::newRow("request number 1, command 3") << QByteArray::fromHex("0000000103") << 0x463097E6u;
    }
    void checksumMatchesTheZlibCrc()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, crc);
        QCOMPARE(KvBusCrc::of(bytes.constData(), bytes.size()), crc);
    }

    void checksumFedInPiecesEqualsTheWhole()
    {
        const QByteArray bytes("The quick brown fox jumps over the lazy dog");
        // Both ends count: at cut 0 every byte goes through addByte, and at cut 43, the full
        // length, add takes them all.
        for (int cut = 0; cut <= bytes.size(); ++cut) {
            KvBusCrc crc;
            crc.add(bytes.constData(), cut);
            for (int i = cut; i < bytes.size(); ++i)
                crc.addByte(static_cast<quint8>(bytes.at(i)));
            QCOMPARE(crc.value(), 0x414FA339u);
        }
    }
};

WEM_TEST_MAIN(TestKvBusCrc)
#include "tst_kvbuscrc.moc"
