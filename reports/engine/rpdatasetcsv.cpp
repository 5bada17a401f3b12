#include "reports/engine/rpdatasetcsv.h"

#include "core/filetext.h"
#include "core/regularfile.h"
#include "core/workerthreads.h"
#include "reports/engine/rpgraphicobjectfix.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <memory>

namespace {

// One line of the file as a row is made of it: white space around it dropped, and no
// further than a NUL byte.
void csvCutLine(QByteArray &line)
{
    line = std::move(line).trimmed();
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
}

// Calls part(from, end) with the bounds of each part of the line between its ";", empty
// parts kept.
template <class Part>
void csvForEachPart(const QByteArray &line, Part part)
{
    int from = 0;
    for (;;) {
        const int semicolon = line.indexOf(';', from);
        const int end = semicolon < 0 ? line.size() : semicolon;
        part(from, end);
        if (semicolon < 0)
            return;
        from = semicolon + 1;
    }
}

// The lines of a file, whichever end each has: "\n", "\r\n", or "\r" alone, as old exports
// end theirs.
class CsvLineReader
{
public:
    explicit CsvLineReader(QFile &file) : m_file(file) {}

    enum class Got { Line, End, TooLong };
    // The next line, without its end, into line; TooLong when it is longer than maxBytes
    // (line then holds its start).
    Got next(qint64 maxBytes, QByteArray &line)
    {
        line.clear();
        bool any = false;
        for (;;) {
            if (m_at >= m_chunk.size()) {
                m_chunk = m_file.read(chunkBytes);
                m_at = 0;
                if (m_chunk.isEmpty())
                    return any ? Got::Line : Got::End;
            }
            if (m_lineFeedEnds) {
                // The "\n" of a "\r\n": the end of the line before.
                m_lineFeedEnds = false;
                if (m_chunk.at(m_at) == '\n') {
                    ++m_at;
                    continue;
                }
            }
            any = true;
            const char *from = m_chunk.constData() + m_at;
            const int left = m_chunk.size() - m_at;
            int length = 0;
            while (length < left && from[length] != '\n' && from[length] != '\r')
                ++length;
            if (line.size() + qint64(length) > maxBytes) {
                line.append(from, int(maxBytes - line.size()));
                return Got::TooLong;
            }
            line.append(from, length);
            m_at += length;
            m_read += length;
            if (length < left) {
                m_lineFeedEnds = from[length] == '\r';
                ++m_at;
                ++m_read;
                return Got::Line;
            }
        }
    }
    // The bytes of the file taken so far, the lines' ends included.
    qint64 read() const { return m_read; }

private:
    static constexpr int chunkBytes = 65536;
    QFile &m_file;
    QByteArray m_chunk;
    int m_at = 0;
    qint64 m_read = 0;
    bool m_lineFeedEnds = false;
};

} // namespace

RpDataSetCsv::RpDataSetCsv(QObject *parent) : RpDataSet(parent) {}

QStringList RpDataSetCsv::splitLine(const QByteArray &line)
{
    QStringList row;
    csvForEachPart(line, [&](int from, int end) {
        row.append(QString::fromUtf8(line.constData() + from, end - from));
    });
    return row;
}

qint64 RpDataSetCsv::rowBytes(const QStringList &row)
{
    // Its list, and each text with its place in the list.
    qint64 bytes = RpGraphicObjectFix::heldStringBytes(QString()) + qint64(sizeof(QStringList));
    for (const QString &value : row)
        bytes += qint64(sizeof(QString)) + RpGraphicObjectFix::heldStringBytes(value);
    return bytes;
}

qint64 RpDataSetCsv::rowBytesOfLine(const QByteArray &line)
{
    const qint64 part = qint64(sizeof(QString)) + RpGraphicObjectFix::heldStringBytes(QString());
    qint64 bytes = RpGraphicObjectFix::heldStringBytes(QString()) + qint64(sizeof(QStringList));
    // Each part is read by itself, as splitLine reads it, into a text made with a
    // character's room for each of its bytes (a stray byte becomes a character, a letter of
    // two or three bytes one), which it keeps.
    csvForEachPart(line, [&](int from, int end) { bytes += part + qint64(end - from) * qint64(sizeof(QChar)); });
    return bytes;
}

void RpDataSetCsv::first(RpDataStorage *storage, QString &errorString)
{
    m_row = 0;
    if (m_readAhead)
        return;
    forgetRows();
    if (storage && storage->rowsReadAhead()) {
        // A screen's run: its thread must not read a whole file.
        errorString = notReadAheadText(m_fileName);
        return;
    }
    const RpReadBound bound = storage ? storage->readBound(this) : RpReadBound();
    take(readFile(m_fileName, bound, nullptr), bound, errorString);
}

RpDataSetCsv::Lines RpDataSetCsv::readFile(const QString &fileName, const RpReadBound &bound,
                                           const ReadOut *out)
{
    Lines lines;
    // A pipe or a device is refused before it is opened, naming the file: the open of a
    // pipe would wait for ever, a device may never end.
    if (!regularfile::refusal(fileName).isEmpty()) {
        lines.error = QStringLiteral("Ошибка открытия файла! ") + filetext::cut(fileName);
        return lines;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        lines.error = QStringLiteral("Ошибка открытия файла!");
        return lines;
    }
    // Its rows would hold at least as much as the file, but for blanks around the lines:
    // a file larger than the memory left is not read at all, and one that grows meanwhile
    // is read no further than that.
    if (file.size() > bound.bytes) {
        lines.pastBytes = true;
        return lines;
    }
    CsvLineReader reader(file);
    QByteArray line;
    bool header = true;
    // The header counts as a row does: a file of one long line is all header.
    while (!(out && out->stopped())) {
        const qint64 left = qMin(bound.bytes - reader.read(), bound.bytes - lines.bytes);
        const CsvLineReader::Got got = reader.next(left, line);
        if (got == CsvLineReader::Got::End)
            break;
        if (got == CsvLineReader::Got::TooLong) {
            lines.pastBytes = true;
            break;
        }
        csvCutLine(line);
        // A line whose row would hold more than is left is refused without its texts made.
        if (lines.bytes + rowBytesOfLine(line) > bound.bytes) {
            lines.pastBytes = true;
            break;
        }
        QStringList row = splitLine(line);
        lines.bytes += rowBytes(row);
        if (header)
            lines.fieldNames = std::move(row);
        else
            lines.rows.append(std::move(row));
        header = false;
        // Counted as they come: the rest of the file is never read.
        if (lines.bytes > bound.bytes) {
            lines.pastBytes = true;
            break;
        }
        if (bound.rows >= 0 && lines.rows.size() > bound.rows) {
            lines.pastRows = true;
            break;
        }
    }
    if (lines.pastBytes || lines.pastRows || (out && out->stopped())) {
        // Let go here, on the reading thread.
        lines.rows = QVector<QStringList>();
        lines.fieldNames = QStringList();
        lines.bytes = 0;
    }
    return lines;
}

bool RpDataSetCsv::take(Lines lines, const RpReadBound &bound, QString &errorString)
{
    m_row = 0;
    if (!lines.error.isEmpty()) {
        errorString = lines.error;
        return false;
    }
    if (lines.pastBytes || lines.pastRows) {
        errorString = bound.refusal(lines.pastRows ? RpReadBound::Passed::Rows : RpReadBound::Passed::Bytes, name(),
                                    QStringLiteral("Возьмите файл набора меньше."));
        return false;
    }
    m_file = std::move(lines);
    return true;
}

void RpDataSetCsv::forgetRows()
{
    m_readAhead = false;
    // The field names with the rows: a header may be as large.
    releaseRows(m_file, m_file.bytes);
    m_row = 0;
}

void RpDataSetCsv::readAhead(RpDataStorage *storage, QObject *context, ReadAnswer answer)
{
    const quint64 serial = ++m_readsAhead;
    forgetRows();
    m_readBound = storage ? storage->readBound(this) : RpReadBound();
    m_answerContext = context;
    m_answer = std::move(answer);
    // The answer and what it holds stay on this thread: the worker takes the file's name
    // and bound, and hands back the lines.
    const QPointer<RpDataSetCsv> self(this);
    QObject *app = QCoreApplication::instance();
    const std::shared_ptr<ReadOut> out = sendReadOut();
    const auto handBack = [self, app, serial, out](Lines lines) {
        auto handed = std::make_shared<Lines>(std::move(lines));
        QMetaObject::invokeMethod(
            app,
            [self, serial, out, handed] {
                if (self)
                    self->readAheadDone(serial, std::move(*handed), *out);
            },
            Qt::QueuedConnection);
    };
    WorkerThreads::start(
        [handBack, out, fileName = m_fileName, bound = m_readBound] {
            handBack(readFile(fileName, bound, out.get()));
        },
        [handBack, name = name(), bound = m_readBound](const QString &failure) {
            // What the read took is let go by now.
            Lines failed;
            failed.error = bound.notReadRefusal(name, failure);
            handBack(std::move(failed));
        });
}

void RpDataSetCsv::readAheadDone(quint64 serial, Lines lines, ReadOut &out)
{
    if (serial != m_readsAhead || !m_answerContext) {
        releaseRows(lines, lines.bytes);
        out.back();
        return;
    }
    out.back();
    const ReadAnswer answer = std::move(m_answer);
    m_answer = ReadAnswer();
    QString error;
    if (take(std::move(lines), m_readBound, error))
        m_readAhead = true;
    answer(error);
}

void RpDataSetCsv::close()
{
    // A read still out belongs to a run that is over.
    ++m_readsAhead;
    stopReadsOut();
    m_answer = ReadAnswer();
    forgetRows();
}

bool RpDataSetCsv::next(QString &errorString)
{
    if (eof(errorString))
        return false;
    ++m_row;
    return true;
}

bool RpDataSetCsv::eof(QString &)
{
    return m_row >= m_file.rows.size();
}

QVariant RpDataSetCsv::value(const QString &fieldName, QString &errorString)
{
    if (eof(errorString))
        return QVariant();
    const int column = m_file.fieldNames.indexOf(fieldName);
    if (column < 0)
        return QVariant();
    const QStringList &row = m_file.rows.at(m_row);
    if (column < row.size())
        return row.at(column);
    return 0;
}
