#include "reports/engine/rpdatasetcsv.h"

#include "core/filetext.h"
#include "core/regularfile.h"

#include <QFile>

namespace {

// One line of the file: white space around it dropped, read as UTF-8 up to a NUL byte,
// cut at every ";" with empty parts kept.
QStringList csvSplitLine(const QByteArray &line)
{
    QByteArray bytes = line.trimmed();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes).split(QLatin1Char(';'));
}

} // namespace

RpDataSetCsv::RpDataSetCsv(QObject *parent) : RpDataSet(parent) {}

void RpDataSetCsv::first(RpDataStorage *, QString &errorString)
{
    m_fieldNames.clear();
    m_rows.clear();
    m_row = 0;
    loadFile(errorString);
}

void RpDataSetCsv::loadFile(QString &errorString)
{
    // A pipe or a device is refused before it is opened, naming the file: the open of a
    // pipe would wait for ever, a device may never end.
    if (!regularfile::refusal(m_fileName).isEmpty()) {
        errorString = QStringLiteral("Ошибка открытия файла! ") + filetext::cut(m_fileName);
        return;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorString = QStringLiteral("Ошибка открытия файла!");
        return;
    }
    if (file.atEnd())
        return;
    m_fieldNames = csvSplitLine(file.readLine());
    while (!file.atEnd()) {
        QList<QVariant> row;
        const QStringList values = csvSplitLine(file.readLine());
        row.reserve(values.size());
        for (const QString &value : values)
            row.append(value);
        m_rows.append(row);
    }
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
    return m_row >= m_rows.size();
}

QVariant RpDataSetCsv::value(const QString &fieldName, QString &errorString)
{
    if (eof(errorString))
        return QVariant();
    const int column = m_fieldNames.indexOf(fieldName);
    if (column < 0)
        return QVariant();
    const QList<QVariant> &row = m_rows.at(m_row);
    if (column < row.size())
        return row.at(column);
    return 0;
}
