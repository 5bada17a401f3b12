// Row sources and parameters of reports that need no database: CSV files, outside row
// sources, the test data set, and the date, time and fixed-list parameters; and the
// class factory that makes them by name.

#include "tests/support/wemtest.h"

#include "core/workerthreads.h"
#include "reports/engine/irpdatasetext.h"
#include "reports/engine/report.h"
#include "reports/engine/reportbounds.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rpdatasetcsv.h"
#include "reports/engine/rpdatasetext.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpprmcombobox.h"
#include "reports/engine/rpprmdate.h"
#include "reports/engine/rpprmtime.h"
#include "tests/support/forkedstep.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/specialfile.h"
#include "tests/support/threadfreedbytes.h"
#include "tests/support/threadreadbytes.h"

#include <QFile>
#include <QRandomGenerator>

#include <memory>
#include <vector>

namespace {

// Two rows of an outside program.
class DataSourcesTwoRows : public IRpDataSetExt
{
public:
    void first(QString &) override { row = 0; }
    bool next(QString &errorString) override
    {
        if (eof(errorString))
            return false;
        ++row;
        return true;
    }
    bool eof(QString &) override { return row >= 2; }
    QVariant value(const QString &fieldName, QString &) override { return fieldName + QString::number(row); }
    int row = -1;
};

// Numbered rows "Name" 1 to count, "Weight" 1 each; counts the closes.
class DataSourcesRows : public IRpDataSetExt
{
public:
    explicit DataSourcesRows(int count) : count(count) {}
    void first(QString &) override { row = 0; }
    bool next(QString &) override { return ++row < count; }
    bool eof(QString &) override { return row < 0 || row >= count; }
    QVariant value(const QString &fieldName, QString &) override
    {
        return fieldName == QLatin1String("Weight") ? QVariant(1) : QVariant(QString::number(row + 1));
    }
    void close() override { ++closed; }
    int count = 0;
    int row = -1;
    int closed = 0;
};

QString writeCsv(const QByteArray &bytes)
{
    static int counter = 0;
    const QString path = wemtest::workDir() + QStringLiteral("/rows%1.csv").arg(++counter);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A report of totals only over the CSV file at path, data set "Rows", summing its Weight.
Report *csvTotals(const QString &path)
{
    reportbuild::Listing spec;
    spec.sumField = QStringLiteral("Weight");
    Report *report = reportbuild::listing(spec);
    auto *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
    rows->setHeight(0);
    delete rows->takeGraphicObject(report->findChild<RpMemo *>(QStringLiteral("RowText")));
    auto *csv = new RpDataSetCsv;
    csv->setObjectName(QStringLiteral("Rows"));
    csv->setFileName(path);
    report->addChild(csv);
    return report;
}

} // namespace

class TestRpDataSources : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ReportBounds::setRunLimits(0, 0); }

    void csvReadsRowsAsTexts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariantList>("values");
        const QByteArray rows = "Name;Tons;Silo\r\nПшеница;12;S1\n  Рожь;;S2  \nОвёс\nЯчмень;5;S3;extra\n";
        QTest::newRow("cyrillic texts, white space trimmed")
            << rows << "Name" << QVariantList{"Пшеница", "Рожь", "Овёс", "Ячмень"};
        QTest::newRow("two separators give an empty value, a short row int 0")
            << rows << "Tons" << QVariantList{"12", "", 0, "5"};
        QTest::newRow("long row keeps its known columns")
            << rows << "Silo" << QVariantList{"S1", "S2", 0, "S3"};
        QTest::newRow("unknown field is invalid")
            << rows << "Moisture" << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
        QTest::newRow("field names are exact") << rows << "name" << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
        QTest::newRow("empty line is a row of one empty value") << QByteArray("A;B\n\n1;2\n") << "A" << QVariantList{"", "1"};
        QTest::newRow("empty first line names the empty field") << QByteArray("\nx\n") << "" << QVariantList{"x"};
        QTest::newRow("a NUL byte ends the line") << QByteArray("A\nab\0cd\n", 8) << "A" << QVariantList{"ab"};
        QTest::newRow("header only") << QByteArray("A;B\n") << "A" << QVariantList{};
        QTest::newRow("lines ending in \\r alone, as old exports end them")
            << QByteArray("A;B\r1;2\r3;4\r") << "B" << QVariantList{"2", "4"};
        QTest::newRow("\\r\\n, \\r and \\n mixed, an empty line between")
            << QByteArray("A\r\n1\r2\n3\r\n\r\n4") << "A" << QVariantList{"1", "2", "3", "", "4"};
    }

    void csvReadsRowsAsTexts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, field);
        QFETCH(QVariantList, values);
        RpDataSetCsv set;
        set.setFileName(writeCsv(file));
        QString error;
        set.first(nullptr, error);
        QVariantList read;
        while (!set.eof(error)) {
            read << set.value(field, error);
            QVERIFY(set.next(error));
        }
        QVERIFY(error.isEmpty());
        QCOMPARE(read, values);
        QVERIFY(!set.next(error));
        QCOMPARE(set.value(field, error), QVariant());
    }

    // The field names count in what a data set holds, as its rows do: a file of one line is
    // all header, and one whose header would hold more than the run may is refused naming
    // its data set, as is a further data set on such a file once both would hold more
    // together. What is refused holds nothing; what is read counts its header.
    void csvHeaderCountsInWhatTheRunHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("sets");
        QTest::addColumn<int>("refused");
        const auto fields = [](int count) {
            QByteArray line;
            for (int i = 0; i < count; ++i)
                line += "ab;";
            return line;
        };
        // Each field of three bytes holds some sixty in memory.
        QTest::newRow("a header of many fields past the bound") << fields(30000) << 1 << 0;
        QTest::newRow("a header of one long text past the bound") << QByteArray(600 * 1024, 'x') + "\n1\n" << 1 << 0;
        QTest::newRow("two data sets on one file, each header within, both past")
            << fields(10000) + "\n1\n" << 2 << 1;
        QTest::newRow("a header within the bound") << fields(5000) << 1 << -1;
    }

    void csvHeaderCountsInWhatTheRunHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, sets);
        QFETCH(int, refused);
        constexpr qint64 budget = qint64(1) << 20;
        ReportBounds::setRunLimits(0, budget);
        const QString path = writeCsv(file);
        QVERIFY(!path.isEmpty());
        RpDataStorage storage;
        storage.setRunBounds(QStringLiteral("Архив"), ReportBounds::maxPageLimit, {});
        std::vector<std::unique_ptr<RpDataSetCsv>> read;
        for (int i = 0; i < sets; ++i) {
            read.push_back(std::make_unique<RpDataSetCsv>());
            read.back()->setObjectName(QStringLiteral("Set%1").arg(i));
            read.back()->setFileName(path);
            storage.appendDataSet(read.back().get());
        }
        for (int i = 0; i < sets; ++i) {
            RpDataSetCsv &set = *read.at(size_t(i));
            QString error;
            set.first(&storage, error);
            if (i == refused) {
                QVERIFY2(error.startsWith(QStringLiteral("Отчёт \"Архив\" не сформирован: строки набора данных \"Set%1\" "
                                                         "заняли бы в памяти больше")
                                              .arg(i)),
                         qPrintable(error));
                QCOMPARE(set.heldBytes(), qint64(0));
                QVERIFY(set.fieldNames().isEmpty());
                continue;
            }
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // At least the two bytes of each character of its names, the whole file where it
            // is one line.
            const int headerEnd = file.indexOf('\n');
            const qint64 headerBytes = headerEnd < 0 ? file.size() : headerEnd;
            QVERIFY2(set.heldBytes() > 2 * headerBytes,
                     qPrintable(QStringLiteral("%1 held for a header of %2 bytes").arg(set.heldBytes()).arg(headerBytes)));
        }
        QVERIFY(storage.rowBytes() <= budget);
    }

    // The field names go as the rows go once a run is over: off the GUI thread, where a
    // header of a hundred megabytes held it for a second. What the close frees on this
    // thread, as the allocator counts it, is held against what letting the same names go
    // here frees (whatever else the machine runs).
    void csvHeaderIsLetGoOffTheGuiThread()
    {
        constexpr int fieldCount = 200000;
        QByteArray header;
        for (int i = 0; i < fieldCount; ++i)
            header += "f" + QByteArray::number(i) + ";";
        header += "last\n1\n";
        RpDataSetCsv set;
        set.setFileName(writeCsv(header));
        QString error;
        set.first(nullptr, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(set.fieldNames().size(), fieldCount + 1);
        QCOMPARE(set.rowCount(), 1);
        qint64 namesBytes = 0;
        {
            QStringList names;
            names.reserve(fieldCount + 1);
            for (const QString &name : set.fieldNames())
                names << QString(name.constData(), name.size());
            const qint64 before = threadFreedBytes();
            names = QStringList();
            namesBytes = threadFreedBytes() - before;
        }
        // Each name's block at the least.
        QVERIFY2(namesBytes > qint64(fieldCount) * 32, qPrintable(QString::number(namesBytes)));
        const qint64 before = threadFreedBytes();
        set.close();
        const qint64 freedHere = threadFreedBytes() - before;
        QVERIFY(set.fieldNames().isEmpty());
        QCOMPARE(set.heldBytes(), qint64(0));
        qInfo("close: %lld bytes freed on this thread; the names let go here: %lld", freedHere, namesBytes);
        QVERIFY2(freedHere < namesBytes / 100,
                 qPrintable(QStringLiteral("the close freed %1 bytes on this thread; the names hold %2")
                                .arg(freedHere)
                                .arg(namesBytes)));
        QVERIFY(WorkerThreads::waitForAll(30000));
    }

    // What a CSV data set says it holds bounds what its rows hold in memory, whatever the
    // alphabet: a text read from UTF-8 keeps the room of a character for each byte. What
    // the close lets go, as the allocator counts it on this thread (rows of less than a
    // megabyte go where they are), is no more than the data set said it held.
    void csvHeldBytesBoundWhatTheRowsHold_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::newRow("Latin") << QStringLiteral("w");
        QTest::newRow("Cyrillic") << QStringLiteral("ж");
        QTest::newRow("Chinese") << QStringLiteral("麦");
        QTest::newRow("four-byte characters") << QStringLiteral("🌾");
    }

    void csvHeldBytesBoundWhatTheRowsHold()
    {
        QFETCH(QString, letter);
        constexpr int rowCount = 200;
        constexpr int letters = 250;
        const QByteArray text = letter.repeated(letters).toUtf8();
        QByteArray lines("Name;Kind\n");
        for (int i = 0; i < rowCount; ++i)
            lines += text + ";" + text + "\n";
        RpDataSetCsv set;
        set.setFileName(writeCsv(lines));
        QString error;
        set.first(nullptr, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(set.rowCount(), rowCount);
        QCOMPARE(set.value(QStringLiteral("Kind"), error).toString(), QString::fromUtf8(text));
        const qint64 held = set.heldBytes();
        const qint64 before = threadFreedBytes();
        set.close();
        const qint64 freed = threadFreedBytes() - before;
        QVERIFY(WorkerThreads::waitForAll(30000));
        qInfo("%s: %lld bytes held by the count, %lld let go", qPrintable(letter), held, freed);
        // The texts went here: their characters at the least.
        QVERIFY2(freed >= qint64(rowCount) * 2 * letters * letter.size() * qint64(sizeof(QChar)),
                 qPrintable(QString::number(freed)));
        QVERIFY2(held >= freed,
                 qPrintable(QStringLiteral("the data set said it held %1 bytes; its rows let go %2").arg(held).arg(freed)));
    }

    // A line whose row would hold more than is left is refused before its texts are made,
    // by what its row will hold read off its bytes: each text is made with a character's
    // room for every byte of its part, whatever the bytes (a stray byte, a letter of two or
    // three bytes, a sequence cut short, a byte order mark the decoder drops), and keeps it.
    void csvRowBytesOfALineAreWhatItsRowHolds_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("Latin") << QByteArray("Wheat;12;;S1");
        QTest::newRow("Cyrillic") << QStringLiteral("Пшеница;Ёлка").toUtf8();
        QTest::newRow("Chinese") << QStringLiteral("小麦;玉米").toUtf8();
        QTest::newRow("four-byte characters") << QStringLiteral("🌾🌽;a🌾").toUtf8();
        QTest::newRow("stray continuation bytes") << QByteArray(4096, '\x80');
        QTest::newRow("stray bytes between letters") << QByteArray("a\x80z\xBF;\x9F;\xD0\x96\x80");
        QTest::newRow("bytes that start nothing") << QByteArray("\xF5;\xF8\x88\x80\x80\x80;\xFE\xFF;\xC0\x80;\xC1\xBF");
        QTest::newRow("sequences cut short") << QByteArray("\xC2;\xE0\xA0;\xF0\x90\x80;\xE1" "A\x80");
        QTest::newRow("a four-byte lead cut short") << QByteArray("\xF0" "A;\xF0");
        QTest::newRow("overlong forms") << QByteArray("\xE0\x80\x80;\xE0\x9F\xBF;\xF0\x8F\xBF\xBF;\xF0\x80\x80\x80");
        QTest::newRow("surrogates") << QByteArray("\xED\xA0\x80\xED\xB0\x80;\xED\xBF\xBF");
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80;\xF7\xBF\xBF\xBF");
        QTest::newRow("a byte order mark at a field's start, and elsewhere")
            << QByteArray("\xEF\xBB\xBF" "a;\xEF\xBB\xBF;b\xEF\xBB\xBF;\xEF\xBB\xBF\xEF\xBB\xBF");
        QTest::newRow("a byte order mark cut short") << QByteArray("\xEF\xBB;\xEF\xBB" "A");
        QTest::newRow("empty parts") << QByteArray(";;");
        QByteArray random(65536, '\0');
        QRandomGenerator generator(20240501);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random;
    }

    void csvRowBytesOfALineAreWhatItsRowHolds()
    {
        QFETCH(QByteArray, line);
        QCOMPARE(RpDataSetCsv::rowBytesOfLine(line), RpDataSetCsv::rowBytes(RpDataSetCsv::splitLine(line)));
    }

    // A line whose text would hold more than the run may is refused before it is decoded,
    // naming the data set: a line of stray continuation bytes, a character each once
    // decoded, and lines of letters, whose text is given a character's room for each byte.
    // The read runs in a child whose memory holds the line but not its text as well: the
    // text of 120 MB is past what any of the allocator's arenas holds in the room it has
    // taken (64 MB each), and would take new memory.
    void csvLongLineIsRefusedBeforeItIsDecoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("stray continuation bytes") << QString::fromLatin1("\x80");
        QTest::newRow("Cyrillic letters") << QStringLiteral("ж");
        QTest::newRow("Chinese characters") << QStringLiteral("麦");
    }

    void csvLongLineIsRefusedBeforeItIsDecoded()
    {
        QFETCH(QString, text);
        constexpr qint64 lineBytes = 60 << 20;
        // Written in pieces of about a megabyte, each whole characters: a block of the
        // line's size, once freed, would stay with this program, and a child of a later test
        // would find its memory there.
        const QByteArray unit = text == QString::fromLatin1("\x80") ? QByteArray(1, '\x80') : text.toUtf8();
        const QByteArray piece = unit.repeated((1 << 20) / unit.size());
        const QString path = writeCsv(QByteArray());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        for (qint64 written = 0; written < lineBytes; written += piece.size())
            QCOMPARE(file.write(piece), qint64(piece.size()));
        file.close();
        // The file is within what the run may hold, its row is not.
        ReportBounds::setRunLimits(0, lineBytes * 3 / 2);
        const ForkedStep child = ForkedStep::run(
            [&] {
                RpDataStorage storage;
                storage.setRunBounds(QStringLiteral("Архив"), ReportBounds::maxPageLimit, {});
                RpDataSetCsv set;
                set.setObjectName(QStringLiteral("Rows"));
                set.setFileName(path);
                storage.appendDataSet(&set);
                QString error;
                set.first(&storage, error);
                return QStringLiteral("%1 %2").arg(set.heldBytes()).arg(error).toUtf8();
            },
            // The line as it is read takes 64 MB.
            90000, qint64(96) << 20);
        QFile::remove(path);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        const QString output = QString::fromUtf8(child.output());
        QVERIFY2(output.startsWith(QStringLiteral("0 Отчёт \"Архив\" не сформирован: строки набора данных \"Rows\" "
                                                  "заняли бы в памяти больше")),
                 qPrintable(output));
    }

    // A read ahead whose worker fails (its memory runs out) answers all the same: the run
    // ends with a refusal naming the report and the data set, not with no answer at all.
    // The read runs in a child whose memory is bounded below what the file's one line
    // takes as text, though within what the run may hold.
    void csvReadThatRunsOutOfMemoryAnswersWithARefusal()
    {
        // 48 MB as text, more than the child is given besides what it holds.
        QByteArray file(24 << 20, 'x');
        const QString path = writeCsv(file);
        QVERIFY(!path.isEmpty());
        file = QByteArray();
        std::unique_ptr<Report> report(csvTotals(path));
        report->setObjectName(QStringLiteral("Архив"));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        const ForkedStep child = ForkedStep::run(
            [&] {
                int answers = 0;
                bool made = false;
                report->generateOffThread(report.get(), [&](bool ok) {
                    ++answers;
                    made = ok;
                });
                if (!wemtest::waitUntil([&] { return answers > 0; }, 60000))
                    return QByteArray("no answer");
                return QStringLiteral("%1 %2 %3").arg(answers).arg(made).arg(report->errorString()).toUtf8();
            },
            90000, qint64(32) << 20);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()),
                 QStringLiteral("1 0 Отчёт \"Архив\" не сформирован: набор данных \"Rows\" не прочитан (не хватило памяти)."));
    }

    // Each press of the page's refresh while a CSV file is read asks for a run: the run out
    // is replaced, its read told to stop, and the next read goes out only once that one is
    // back. Read as the presses come, as many files would be held as there were presses;
    // left to run on, the replaced read would read the rest of its file besides the last
    // read's. What the program reads from the second press on, as the system counts it, is
    // the last read's file and what the stopped read took after its stop: no more than the
    // rest of the block it was in, however far it had come before.
    void aRunAskedForAgainWaitsForTheCsvReadOut()
    {
        // Six megabytes, which the read replaced has still to read once the second press
        // comes, unless the machine held that press back for as long as a whole read.
        constexpr int lineCount = 120000;
        QByteArray lines("Name;Weight\n");
        for (int i = 0; i < lineCount; ++i)
            lines += "Пшеница продовольственная;" + QByteArray::number(i % 7) + "\n";
        const QString path = writeCsv(lines);
        QVERIFY(!path.isEmpty());
        const qint64 fileBytes = lines.size();
        qint64 sum = 0;
        for (int i = 0; i < lineCount; ++i)
            sum += i % 7;
        std::unique_ptr<Report> report(csvTotals(path));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY(WorkerThreads::waitForAll(30000));
        // A run beforehand brings in what a run reads besides the file (the fonts of its page).
        bool made = false;
        int answered = 0;
        report->generateOffThread(report.get(), [&](bool ok) {
            ++answered;
            made = ok;
        });
        QVERIFY(wemtest::waitUntil([&] { return answered > 0; }, 120000));
        QVERIFY2(made, qPrintable(report->errorString()));
        QVERIFY(WorkerThreads::waitForAll(30000));
        const qint64 readBefore = processReadBytes();
        QVERIFY2(readBefore >= 0, "the system does not tell what the program reads");
        constexpr int presses = 8;
        QVector<int> answers(presses, 0);
        made = false;
        qint64 readAtStop = -1;
        for (int i = 0; i < presses; ++i) {
            report->generateOffThread(report.get(), [&answers, &made, i](bool ok) {
                ++answers[i];
                made = ok;
            });
            if (i == 1)
                readAtStop = processReadBytes();
            QVERIFY2(WorkerThreads::running() <= 1,
                     qPrintable(QStringLiteral("%1 reads out after %2 presses").arg(WorkerThreads::running()).arg(i + 1)));
        }
        QVERIFY(wemtest::waitUntil([&] { return answers.last() > 0; }, 120000));
        QVERIFY(WorkerThreads::waitForAll(30000));
        const qint64 afterStop = processReadBytes() - readAtStop - fileBytes;
        QVERIFY2(made, qPrintable(report->errorString()));
        QCOMPARE(answers, (QVector<int>(presses - 1, 0) << 1));
        QCOMPARE(reportbuild::pageTexts(report->page(0)).last(), QStringLiteral("Итого: %1").arg(sum));
        qInfo("the replaced read read %lld bytes before its stop, %lld after; the file has %lld",
              readAtStop - readBefore, afterStop, fileBytes);
        QVERIFY2(afterStop < fileBytes / 8,
                 qPrintable(QStringLiteral("after the stop, %1 bytes were read besides the last read's file of %2")
                                .arg(afterStop)
                                .arg(fileBytes)));
    }

    void csvMissingFileFails()
    {
        RpDataSetCsv set;
        set.setFileName(wemtest::workDir() + QStringLiteral("/none.csv"));
        QString error;
        set.first(nullptr, error);
        QCOMPARE(error, QStringLiteral("Ошибка открытия файла!"));
        QVERIFY(set.eof(error));
    }

    // A data set that is no regular file is refused before it is opened, naming the file:
    // the open of a pipe would wait for ever, a device may never end.
    void csvRefusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("pipe") << int(SpecialFile::Pipe);
        QTest::newRow("device") << int(SpecialFile::NullDevice);
        QTest::newRow("folder") << int(SpecialFile::Folder);
    }

    void csvRefusesWhatIsNoRegularFile()
    {
        QFETCH(int, kind);
        const QString path = wemtest::workDir() + QStringLiteral("/special.csv");
        SpecialFile special(path, SpecialFile::Kind(kind));
        QVERIFY(special.isValid());
        RpDataSetCsv set;
        set.setFileName(path);
        QString error;
        set.first(nullptr, error);
        QCOMPARE(error, QStringLiteral("Ошибка открытия файла! ") + path);
        QVERIFY(set.eof(error));
    }

    void csvFirstReadsTheFileAgain()
    {
        const QString path = writeCsv("A\n1\n");
        RpDataSetCsv set;
        set.setFileName(path);
        QString error;
        set.first(nullptr, error);
        QCOMPARE(set.rowCount(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("2\n");
        file.close();
        set.first(nullptr, error);
        QCOMPARE(set.rowCount(), 2);
    }

    // A screen's run reads its CSV file off the GUI thread, as it reads the rows of a query:
    // the GUI thread reads none of the file's bytes, as the system counts what each thread
    // reads (whatever the machine's load), and the run totals every line.
    void csvIsReadOffTheGuiThread()
    {
        constexpr int lineCount = 40000;
        QByteArray lines("Name;Weight;Silo;Moment\n");
        for (int i = 0; i < lineCount; ++i)
            lines += "Пшеница продовольственная;" + QByteArray::number(i % 7) + ";S" + QByteArray::number(i % 40)
                     + ";2024-01-01 12:00:00\n";
        const QString path = writeCsv(lines);
        QVERIFY(!path.isEmpty());
        const qint64 fileBytes = lines.size();
        lines = QByteArray();
        qint64 sum = 0;
        for (int i = 0; i < lineCount; ++i)
            sum += i % 7;
        std::unique_ptr<Report> report(csvTotals(path));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        // The first run brings in what a run reads besides the file (the fonts of its
        // pages), on whichever thread: the second is counted.
        for (int run = 0; run < 2; ++run) {
            const qint64 readBefore = threadReadBytes();
            QVERIFY2(readBefore >= 0, "the system does not tell what a thread reads");
            int answers = 0;
            bool made = false;
            report->generateOffThread(report.get(), [&](bool ok) {
                ++answers;
                made = ok;
            });
            QVERIFY(wemtest::waitUntil([&] { return answers > 0; }, 120000));
            const qint64 read = threadReadBytes() - readBefore;
            QVERIFY2(made, qPrintable(report->errorString()));
            QCOMPARE(answers, 1);
            QCOMPARE(report->pageCount(), 1);
            QCOMPARE(reportbuild::pageTexts(report->page(0)).last(), QStringLiteral("Итого: %1").arg(sum));
            qInfo("run %d: the GUI thread read %lld bytes; the file has %lld", run, read, fileBytes);
            if (run == 1)
                QVERIFY2(read < fileBytes / 2,
                         qPrintable(QStringLiteral("the GUI thread read %1 bytes during the run; the file has %2")
                                        .arg(read)
                                        .arg(fileBytes)));
        }
    }

    void outsideDataSet()
    {
        RpDataSetExt set;
        QString error;
        set.first(nullptr, error);
        QCOMPARE(error, QStringLiteral("Не определён набор данных!"));
        error.clear();
        QVERIFY(set.eof(error));
        QCOMPARE(error, QStringLiteral("Не определён набор данных!"));
        error.clear();
        QVERIFY(!set.next(error));
        QCOMPARE(set.value(QStringLiteral("A"), error), QVariant());

        DataSourcesTwoRows source;
        QVERIFY(set.setExtDataSource(&source));
        error.clear();
        set.first(nullptr, error);
        QCOMPARE(set.value(QStringLiteral("A"), error), QVariant(QStringLiteral("A0")));
        QVERIFY(set.next(error));
        QCOMPARE(set.value(QStringLiteral("B"), error), QVariant(QStringLiteral("B1")));
        QVERIFY(set.next(error));
        QVERIFY(set.eof(error));
        QVERIFY(!set.next(error));
        QVERIFY(error.isEmpty());
        QVERIFY(set.setExtDataSource(nullptr));
        QVERIFY(set.eof(error));
    }

    void testDataSet()
    {
        RpDataSetTest set;
        set.setCount(0);
        QString error;
        set.first(nullptr, error);
        QVERIFY(set.eof(error));
        set.setCount(2);
        set.first(nullptr, error);
        QCOMPARE(set.value(QStringLiteral("12"), error), QVariant(12.0));
        QCOMPARE(set.value(QStringLiteral("Name"), error), QVariant(QStringLiteral("Name")));
        QVERIFY(set.next(error));
        QVERIFY(set.next(error));
        QVERIFY(set.eof(error));
        QVERIFY(!set.next(error));
    }

    void parameterKinds_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QVariant>("set");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << "RpPrmDate" << QVariant(QDate(2024, 3, 5)) << QVariant(QDate(2024, 3, 5)) << "05.03.2024";
        QTest::newRow("date from text") << "RpPrmDate" << QVariant(QStringLiteral("2024-12-31"))
                                        << QVariant(QDate(2024, 12, 31)) << "31.12.2024";
        QTest::newRow("time") << "RpPrmTime" << QVariant(QTime(7, 5, 9)) << QVariant(QTime(7, 5, 9)) << "07:05:09";
        QTest::newRow("integer") << "RpPrmInt" << QVariant(QStringLiteral("150")) << QVariant(150) << "150";
        QTest::newRow("fixed list index") << "RpPrmComboBox" << QVariant(1) << QVariant(1) << "1";
        QTest::newRow("sql list value text") << "RpPrmSqlComboBox" << QVariant(QStringLiteral("W"))
                                             << QVariant(QStringLiteral("W")) << "W";
    }

    void parameterKinds()
    {
        QFETCH(QString, className);
        QFETCH(QVariant, set);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        std::unique_ptr<QObject> object(createReportObject(className));
        auto *parameter = qobject_cast<RpParameter *>(object.get());
        QVERIFY(parameter);
        parameter->setValue(set);
        QCOMPARE(parameter->value(), value);
        QCOMPARE(parameter->valueText(), text);
    }

    void parameterDefaultsAndFormats()
    {
        RpPrmDate date;
        QCOMPARE(date.value(), QVariant(QDate(2016, 1, 1)));
        date.setFormat(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(date.valueText(), QStringLiteral("2016-01-01"));
        QCOMPARE(date.value(), QVariant(QDate(2016, 1, 1)));
        RpPrmTime time;
        QCOMPARE(time.valueText(), QStringLiteral("00:00:00"));
        time.setFormat(QStringLiteral("hh.mm"));
        time.setTime(QTime(23, 59));
        QCOMPARE(time.valueText(), QStringLiteral("23.59"));
    }

    // Qt applies a date format in time that grows as the square of its length: a format
    // is refused before it is applied to a query text.
    void dateFormatLongerThanTheBoundIsRefused_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("prepared");
        QTest::newRow("date at the bound") << "RpPrmDate" << QStringLiteral("yyyy").repeated(64) << true;
        QTest::newRow("date one past the bound") << "RpPrmDate" << QStringLiteral("yyyy").repeated(64) + "M" << false;
        QTest::newRow("date of 40,000 characters") << "RpPrmDate" << QStringLiteral("yyyy").repeated(10000) << false;
        QTest::newRow("time at the bound") << "RpPrmTime" << QStringLiteral("hh:m").repeated(64) << true;
        QTest::newRow("time one past the bound") << "RpPrmTime" << QStringLiteral("hh:m").repeated(64) + "s" << false;
    }

    void dateFormatLongerThanTheBoundIsRefused()
    {
        QFETCH(QString, className);
        QFETCH(QString, format);
        QFETCH(bool, prepared);
        std::unique_ptr<QObject> object(createReportObject(className));
        auto *parameter = qobject_cast<RpParameter *>(object.get());
        QVERIFY(parameter);
        parameter->setObjectName(QStringLiteral("Смена"));
        QVERIFY(parameter->setProperty("format", format));
        RpDataStorage storage;
        QString error;
        QCOMPARE(storage.prepare({parameter}, &error), prepared);
        if (prepared) {
            QCOMPARE(error, QString());
            QVERIFY(!parameter->valueText().isEmpty());
        } else {
            QCOMPARE(error, QStringLiteral("Параметр отчёта \"Смена\": формат даты и времени длиннее 256 знаков"));
            QVERIFY(!storage.parameter(QStringLiteral("Смена")));
        }
    }

    void fixedListChoosesByText()
    {
        RpPrmComboBox list;
        QSignalSpy changed(&list, &RpPrmComboBox::itemsChanged);
        list.setItems({QStringLiteral("Смена 1"), QStringLiteral("Смена 2")});
        list.setItems({QStringLiteral("Смена 1"), QStringLiteral("Смена 2")});
        QCOMPARE(changed.count(), 1);
        list.setValueByText(QStringLiteral("Смена 2"));
        QCOMPARE(list.valueText(), QStringLiteral("1"));
        list.setValueByText(QStringLiteral("Смена 3"));
        QCOMPARE(list.value(), QVariant(0));
    }

    void factoryMakesEveryReportClass()
    {
        const QStringList names{"Report", "RpPage", "RpMemo", "RpShape", "RpPageHeader", "RpPageFooter",
                                "RpMainData", "RpDataHeader", "RpDataFooter", "RpDbIBPP", "RpDataSetCsv",
                                "RpDataSetExt", "RpDataSetSql", "RpDataSetTest", "RpPrmInt", "RpPrmDate",
                                "RpPrmTime", "RpPrmComboBox", "RpPrmSqlComboBox"};
        for (const QString &name : names) {
            std::unique_ptr<QObject> object(createReportObject(name));
            QVERIFY2(object, qPrintable(name));
            QCOMPARE(QString::fromLatin1(object->metaObject()->className()), name);
        }
        QVERIFY(!createReportObject(QStringLiteral("rpdatasetsql")));
    }

    // A run that stops in the middle of the rows lets the outside source go, as one that
    // ends does.
    void outsideSourceIsClosedWhenTheRunEnds()
    {
        std::unique_ptr<Report> report(reportbuild::listing());
        auto *set = new RpDataSetExt;
        set->setObjectName(QStringLiteral("Rows"));
        report->addChild(set);
        DataSourcesRows rows(60);
        QVERIFY(report->setExtDataSource(QStringLiteral("Rows"), &rows));
        report->setMaxPageCount(1);
        QVERIFY(report->prepare());
        QVERIFY(!report->generate());
        QCOMPARE(report->errorString(), QStringLiteral("Ограничение количества страниц 1..."));
        QVERIFY(rows.row > 0 && rows.row < rows.count);
        QCOMPARE(rows.closed, 1);

        report->setMaxPageCount(10);
        QVERIFY2(report->generate(), qPrintable(report->errorString()));
        QCOMPARE(rows.closed, 2);
        // Without a source there is nothing to close.
        QVERIFY(set->setExtDataSource(nullptr));
        set->close();
        QCOMPARE(rows.closed, 2);
    }

    void reportHandsOutsideSourcesByName()
    {
        Report report;
        auto *set = new RpDataSetExt;
        set->setObjectName(QStringLiteral("Readings"));
        report.addChild(set);
        auto *csv = new RpDataSetCsv;
        csv->setObjectName(QStringLiteral("File"));
        report.addChild(csv);
        DataSourcesTwoRows source;
        QVERIFY(report.setExtDataSource(QStringLiteral("Readings"), &source));
        QCOMPARE(set->source(), &source);
        QVERIFY(!report.setExtDataSource(QStringLiteral("File"), &source));
        QVERIFY(!report.setExtDataSource(QStringLiteral("None"), &source));
    }
};

WEM_TEST_MAIN(TestRpDataSources)
#include "tst_rpdatasources.moc"
