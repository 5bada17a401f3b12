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

// One line of the file: white space around it dropped, read as UTF-8 up to a NUL byte,
// cut at every ";" with empty parts kept.
QStringList csvSplitLine(QByteArray line)
{
    QByteArray bytes = std::move(line).trimmed();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes).split(QLatin1Char(';'));
}

// What a row holds in memory, by an estimate that errs high: its list, and each text with
// its place in the list.
qint64 csvRowBytes(const QStringList &row)
{
    qint64 bytes = RpGraphicObjectFix::heldStringBytes(QString()) + qint64(sizeof(QStringList));
    for (const QString &value : row)
        bytes += qint64(sizeof(QString)) + RpGraphicObjectFix::heldStringBytes(value);
    return bytes;
}

// The next line of the file, its end included, into line; false when it is longer than
// maxBytes (line then holds its start).
bool csvReadLine(QFile &file, qint64 maxBytes, QByteArray &line)
{
    line.clear();
    char chunk[65536];
    while (!file.atEnd()) {
        const qint64 got = file.readLine(chunk, sizeof chunk);
        if (got <= 0)
            break;
        line.append(chunk, int(got));
        if (line.size() > maxBytes)
            return false;
        if (chunk[got - 1] == '\n')
            break;
    }
    return true;
}

} // namespace

RpDataSetCsv::RpDataSetCsv(QObject *parent) : RpDataSet(parent) {}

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
    take(readFile(m_fileName, bound), bound, errorString);
}

RpDataSetCsv::Lines RpDataSetCsv::readFile(const QString &fileName, const RpReadBound &bound)
{
    Lines lines;
    // A pipe or a device is refused before it is opened, naming the file: the open of a
    // pipe would wait for ever, a device may never end.
    if (!regularfile::refusal(fileName).isEmpty()) {
        lines.error = QStringLiteral("Ошибка открытия файла! ") + filetext::cut(fileName);
        return lines;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lines.error = QStringLiteral("Ошибка открытия файла!");
        return lines;
    }
    // Its rows would hold at least as much as the file, but for blanks around the lines:
    // a file larger than the memory left is not read at all, and one that grows meanwhile
    // is read no further than that.
    qint64 fileLeft = bound.bytes;
    if (file.size() > fileLeft) {
        lines.pastBytes = true;
        return lines;
    }
    if (file.atEnd())
        return lines;
    QByteArray line;
    bool whole = csvReadLine(file, fileLeft, line);
    fileLeft -= line.size();
    lines.fieldNames = csvSplitLine(std::move(line));
    while (whole && !file.atEnd()) {
        whole = csvReadLine(file, fileLeft, line);
        if (!whole)
            break;
        fileLeft -= line.size();
        QStringList row = csvSplitLine(std::move(line));
        lines.bytes += csvRowBytes(row);
        lines.rows.append(std::move(row));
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
    lines.pastBytes = lines.pastBytes || !whole;
    if (lines.pastBytes || lines.pastRows) {
        lines.rows = QVector<QStringList>();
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
    releaseRows(m_file.rows, m_file.bytes);
    m_file = Lines();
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
    WorkerThreads::start([self, app, serial, fileName = m_fileName, bound = m_readBound] {
        auto lines = std::make_shared<Lines>(readFile(fileName, bound));
        QMetaObject::invokeMethod(
            app,
            [self, serial, lines] {
                if (self)
                    self->readAheadDone(serial, std::move(*lines));
            },
            Qt::QueuedConnection);
    });
}

void RpDataSetCsv::readAheadDone(quint64 serial, Lines lines)
{
    if (serial != m_readsAhead || !m_answerContext) {
        releaseRows(lines.rows, lines.bytes);
        return;
    }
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
