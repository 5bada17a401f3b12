#pragma once

#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The lines of a text file of ";"-separated values (UTF-8, no quoting): the first line
// names the fields, each further line is a row; a line ends in "\n", "\r\n" or "\r"
// alone. The file is read whole, within the run's bound (RpDataStorage::readBound), the
// field names counted as a row is: a screen reads it ahead of the run off the GUI thread
// (readAhead); first reads it itself only for a run that is not read ahead (a tool, a
// test), and there on the calling thread.
class RpDataSetCsv : public RpDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
public:
    explicit RpDataSetCsv(QObject *parent = nullptr);

    // On the rows read ahead for this run; otherwise reads the file again here.
    void first(RpDataStorage *storage, QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    // The text at the field's column; int 0 where the row is shorter; invalid for an
    // unknown field or at the end.
    QVariant value(const QString &fieldName, QString &errorString) override;
    // The run is over: its rows go.
    void close() override;
    // Reads the file on a worker of its own; stands on the first row once it is read.
    void readAhead(RpDataStorage *storage, QObject *context, ReadAnswer answer) override;
    // The rows and the field names.
    qint64 heldBytes() const override { return m_file.bytes; }

    QString fileName() const { return m_fileName; }

    QStringList fieldNames() const { return m_file.fieldNames; }
    int rowCount() const { return m_file.rows.size(); }

    // The row of a line as the data set makes it: cut at every ";" with empty parts kept,
    // each part read as UTF-8 by itself.
    static QStringList splitLine(const QByteArray &line);
    // What a row holds in memory, by an estimate that errs high: its list, and each text
    // with its place in the list.
    static qint64 rowBytes(const QStringList &row);
    // The rowBytes of the row of line, read off its bytes before any text is made.
    static qint64 rowBytesOfLine(const QByteArray &line);

public slots:
    void setFileName(const QString &fileName) { m_fileName = fileName; }

private:
    // A file read whole, or why not: error, or the bound the read stopped at (its rows
    // dropped then).
    struct Lines
    {
        QStringList fieldNames;
        QVector<QStringList> rows;
        // What the field names and the rows hold in memory, by an estimate that errs high.
        qint64 bytes = 0;
        QString error;
        bool pastBytes = false;
        bool pastRows = false;
    };
    // Runs on any thread; stops, with nothing, once out (when given) is stopped.
    static Lines readFile(const QString &fileName, const RpReadBound &bound, const ReadOut *out);
    // Stands on the first of the rows; false with the failure in errorString.
    bool take(Lines lines, const RpReadBound &bound, QString &errorString);
    void readAheadDone(quint64 serial, Lines lines, ReadOut &out);
    void forgetRows();

    QString m_fileName;
    Lines m_file;
    int m_row = 0;
    // The rows were read ahead for the coming run.
    bool m_readAhead = false;
    // Counts the reads ahead: the answer of one that a later one or close replaced is not
    // taken.
    quint64 m_readsAhead = 0;
    // The read ahead that is out: its bound, and whom it answers.
    RpReadBound m_readBound;
    QPointer<QObject> m_answerContext;
    ReadAnswer m_answer;
};
