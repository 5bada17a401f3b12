#include "core/wholefile.h"

#include "core/componentfilexml.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWholeFile : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void aFailedEndKeepsTheOldFile_data();
    void aFailedEndKeepsTheOldFile();
    void aFailedWriteTellsTheSystemsReason_data();
    void aFailedWriteTellsTheSystemsReason();
};

void TestWholeFile::write_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a line") << QByteArray("line\r\n");
    // Past QFileDevice's buffer: written straight through, not from the buffer.
    QTest::newRow("big") << QByteArray(100000, 'x');
}

void TestWholeFile::write()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(wholefile::write(path, QByteArrayLiteral("old")));
    QString error = QStringLiteral("untouched");
    QVERIFY(wholefile::write(path, bytes, &error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    // A folder that is not there: told, nothing made.
    const QString nowhere = dir.filePath(QStringLiteral("missing/a.txt"));
    QVERIFY(!wholefile::write(nowhere, bytes, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(nowhere));
}

void TestWholeFile::aFailedEndKeepsTheOldFile_data()
{
    // What fails: the buffered end of a small file (only at the flush), or a big write
    // that goes straight through.
    QTest::addColumn<int>("size");
    QTest::newRow("buffered end") << 3000;
    QTest::newRow("written through") << 100000;
}

void TestWholeFile::aFailedEndKeepsTheOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray old("the old content");
    QVERIFY(wholefile::write(path, old));
    const QByteArray bytes(size, 'y');
    {
        // The disk is full after 1,000 bytes.
        FileSizeLimit limit(1000);
        QString error;
        QVERIFY(!wholefile::write(path, bytes, &error));
        QVERIFY(!error.isEmpty());

        // A write through QSaveFile itself: a short write shows in its count, the end
        // held in the buffer only at the commit.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (file.write(bytes) == bytes.size()) {
            QVERIFY(!wholefile::commit(file));
            QVERIFY(!file.errorString().isEmpty());
        } else {
            QVERIFY(size > 16384);
        }
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

void TestWholeFile::aFailedWriteTellsTheSystemsReason_data()
{
    // Each writer of whole files, with what fails at its end: the buffered end of a small
    // file (at the flush) or a big write going straight through.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("size");
    for (const char *writer : {"write", "commit", "project file"}) {
        QTest::addRow("%s, buffered end", writer) << QString::fromLatin1(writer) << 3000;
        QTest::addRow("%s, written through", writer) << QString::fromLatin1(writer) << 100000;
    }
}

void TestWholeFile::aFailedWriteTellsTheSystemsReason()
{
    QFETCH(QString, writer);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray bytes(size, 'z');
    // A component whose file is about `size` bytes long.
    TestComponent root;
    root.setObjectName(QStringLiteral("root"));
    for (int written = 0; written < size; written += 60) {
        auto *child = new TestComponent;
        child->setObjectName(QStringLiteral("child"));
        root.addChild(child);
    }
    QString error;
    bool written = true;
    {
        // The disk is full after 1,000 bytes; a file past the limit fails as EFBIG.
        FileSizeLimit limit(1000);
        if (writer == QLatin1String("write")) {
            written = wholefile::write(path, bytes, &error);
        } else if (writer == QLatin1String("commit")) {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A write straight through comes back short; the caller then does not commit.
            written = file.write(bytes) == bytes.size() && wholefile::commit(file);
            error = wholefile::failure(file);
        } else {
            ComponentFileXml xml;
            written = xml.save(path, &root, -1);
            error = xml.saveError();
        }
    }
    QVERIFY(!written);
    // The system's own words, not a cancel's.
    QVERIFY2(error.contains(qt_error_string(EFBIG)), qPrintable(error));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

WEM_TEST_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
