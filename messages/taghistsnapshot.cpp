/*
 * Shows the first archived value of each tag in a short span after a chosen time, and saves the
 * table as text. Names come in through addTag, which expands families of numbered tags. A change
 * of the time edit, or a call of readSnapshot, starts a load; the answer arrives later in
 * snapshotLoaded, which turns the series into records, and buildModel lays these out with one
 * column per family. write_file saves what the table then shows, not the records.
 */
#include "messages/taghistsnapshot.h"

#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/filetext.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wholefile.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

TagHistSnapShot::TagHistSnapShot(QWidget *parent)
    : ITagsHistViewer(parent)
    , m_loader(new HistoryLoader(this))
{
    connect(m_loader, &HistoryLoader::loaded, this, &TagHistSnapShot::snapshotLoaded);
    // A missing answer changes only the time field; the table keeps its last contents.
    connect(m_loader, &HistoryLoader::noAnswer, this, [this] { m_timeField->setText(HistoryLoader::noAnswerText()); });
    m_timeField = new QLineEdit;
    m_timeField->setReadOnly(true);
    m_table = new QTableView;
    // The model is a child of the table; buildModel relies on that parentage when it frees the
    // model it replaces.
    m_table->setModel(new QStandardItemModel(m_table));
    m_timeEditor = new QDateTimeEdit(QDateTime(WemClock::now().date(), QTime(0, 0)));
    m_timeEditor->setCalendarPopup(true);
    m_timeEditor->setDisplayFormat(QStringLiteral("dd::MM:yyyy hh:mm:ss"));
    m_saveButton = new QPushButton(QStringLiteral("Сохранить"));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(0);
    top->addSpacing(15);
    top->addWidget(m_timeEditor);
    top->addSpacing(30);
    top->addWidget(m_timeField);
    top->addSpacing(15);
    top->addWidget(m_saveButton);
    top->addSpacing(15);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(new QHBoxLayout);

    // Connected after the edit has its starting time, so building the viewer reads nothing.
    connect(m_timeEditor, &QDateTimeEdit::dateTimeChanged, this, &TagHistSnapShot::editDateTime);
    connect(m_saveButton, &QPushButton::clicked, this, &TagHistSnapShot::write_file);
}

TagHistSnapShot::~TagHistSnapShot() = default;

ITagsHistViewer *TagHistSnapShot::newViewer(IWemTagHistory *history, const QString &title)
{
    auto *viewer = new TagHistSnapShot;
    viewer->setTagHistory(history);
    viewer->prepareAsWindow(title);
    return viewer;
}

// The parts are a name split at "..": a text, then a first and a last number, then perhaps another
// text and another pair. "T..1..3..x" gives T01x, T02x and T03x: numbers are padded to two digits,
// and longer ones stay whole. Each further range multiplies the names made so far. A reversed or
// incomplete range gives an empty list, and so does a family over the limit, which also sets
// tooMany.
QStringList TagHistSnapShot::expandTagRange(const QStringList &parts, bool *tooMany)
{
    if (tooMany)
        *tooMany = false;
    QStringList result{parts.value(0)};
    int i = 1;
    while (i < parts.size()) {
        // A range needs its end: "T..5" names nothing.
        if (i + 1 >= parts.size())
            return {};
        const qint64 from = parts.at(i).trimmed().toLongLong();
        const qint64 to = parts.at(i + 1).trimmed().toLongLong();
        if (from > to)
            return {};
        // Counted unsigned: "0..9223372036854775807" must not wrap to a small number.
        const quint64 span = quint64(to) - quint64(from);
        // Tested before any name of the range is made. The first test also covers the widest
        // range, where span + 1 would wrap to 0 and pass the second.
        if (span >= quint64(maxFamilyNames) || quint64(result.size()) * (span + 1) > quint64(maxFamilyNames)) {
            if (tooMany)
                *tooMany = true;
            return {};
        }
        QStringList next;
        // Stepped by the count, so a range that ends at the largest number ends too.
        for (quint64 n = 0; n <= span; ++n)
            for (const QString &name : qAsConst(result))
                next.append(name + QStringLiteral("%1").arg(qint64(quint64(from) + n), 2, 10, QLatin1Char('0')));
        if (i + 2 < parts.size()) {
            for (QString &name : next)
                name += parts.at(i + 2);
            // Past both numbers and the text after them, to the first number of the next range.
            i += 3;
        } else {
            i += 2;
        }
        result = next;
    }
    return result;
}

void TagHistSnapShot::addTag(const QString &tagName, const QString &legend)
{
    // Empty parts are kept so that the numbers stay in their places: "..1..3" is an empty text
    // with the range 1 to 3.
    const QStringList parts = tagName.split(QStringLiteral(".."), Qt::KeepEmptyParts);
    if (parts.size() == 1) {
        m_legends.append(legend);
        m_tagNames.append(tagName);
        return;
    }
    bool tooMany = false;
    QStringList names = expandTagRange(parts, &tooMany);
    if (tooMany) {
        const QString text = QStringLiteral("Семейство тегов \"%1\" даёт больше %2 имён; оно не показано.")
                                 .arg(filetext::cut(tagName))
                                 .arg(maxFamilyNames);
        logWarning(text, WEM_SENDER);
        WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Архив тегов"), text);
        return;
    }
    if (names.isEmpty()) {
        logWarning(QStringLiteral("Семейство тегов \"%1\" не задаёт ни одного имени.").arg(filetext::cut(tagName)),
                   WEM_SENDER);
        return;
    }
    // buildModel starts a new column whenever the family key changes, so names of one family must
    // stand together. "A..1..2..B..1..2" expands to A01B01, A02B01, A01B02, A02B02; sorted, the
    // keys A01 and A02 change once and give two columns instead of four.
    std::sort(names.begin(), names.end());
    m_tagNames.append(names);
}

void TagHistSnapShot::clearTags()
{
    m_tagNames.clear();
    m_legends.clear();
}

void TagHistSnapShot::changed_tags(QString strTagsHeader)
{
    Q_UNUSED(strTagsHeader)
}

void TagHistSnapShot::editDateTime()
{
    readSnapshot();
}

void TagHistSnapShot::readSnapshot()
{
    IWemTagHistory *history = tagHistory();
    if (!history) {
        // A load under way is given up first, as its answer belongs to a history that is no longer
        // set.
        m_loader->cancel();
        m_records.clear();
        m_rowCount = 0;
        buildModel();
        emit snapshotShown();
        return;
    }
    const QDateTime from = m_timeEditor->dateTime();
    // The answer comes later and is matched to the names by index, so the names asked for are kept
    // apart from m_tagNames, which may change meanwhile.
    m_readTags = m_tagNames;
    m_loader->loadTags(history, m_readTags, from, from.addSecs(snapshotSeconds));
}

void TagHistSnapShot::snapshotLoaded(const HistorySeries &series, bool ok)
{
    // Said where the time of the values stands, so that an empty table is never taken for
    // an empty archive.
    if (!ok)
        m_timeField->setText(HistoryLoader::failedText());
    else if (m_timeField->text() == HistoryLoader::failedText() || m_timeField->text() == HistoryLoader::noAnswerText())
        m_timeField->clear();
    m_records.clear();
    m_rowCount = 0;
    // A tag without points in the span gets no record and so no cell. The time field is written
    // again for each tag with points and ends with the time of the last one.
    for (int i = 0; i < series.size() && i < m_readTags.size(); ++i) {
        const QVector<QPointF> &points = series.at(i);
        if (points.isEmpty())
            continue;
        // The loader sorts each series, so the first point is the earliest.
        const QPointF &first = points.first();
        m_timeField->setText(QDateTime::fromSecsSinceEpoch(qint64(first.x()))
                                 .toLocalTime()
                                 .toString(QStringLiteral("dd:MM:yyyy hh:mm:ss")));
        m_records.append(TagHistRecord{first.x(), m_readTags.at(i), first.y(), qint32(i)});
        // Above 0 as soon as one series has points; buildModel and write_file take 0 as nothing to
        // show. The table still grows by itself if a column needs more rows.
        m_rowCount = points.size();
    }
    buildModel();
    emit snapshotShown();
}

void TagHistSnapShot::buildModel()
{
    auto *model = new QStandardItemModel(m_table);
    if (m_rowCount > 0 && !m_records.isEmpty()) {
        model->setRowCount(m_rowCount);
        model->setColumnCount(m_legends.size());
        // The family key is a name without its last three characters, with the length taken from
        // the first record for all names: A01B01 and A01B02 both give A01. If the first name is
        // shorter than three characters, whole names are the keys.
        const int keyLength = m_records.first().tagName.size() - 3;
        auto familyKey = [keyLength](const QString &name) {
            if (keyLength < 0)
                return name;
            return name.left(keyLength);
        };
        QString current = familyKey(m_records.first().tagName);
        if (model->columnCount() < 1)
            model->setColumnCount(1);
        // The headings are the plant's tag names and the project's legends: shown within
        // the display bound.
        model->setHorizontalHeaderItem(0, new CaptionStandardItem(current));
        int column = 0;
        // The first record always matches the starting key, so it takes the other branch below and
        // lands in row 0.
        int row = -1;
        for (const TagHistRecord &record : qAsConst(m_records)) {
            const QString key = familyKey(record.tagName);
            if (key != current) {
                current = key;
                ++column;
                row = 0;
            } else {
                ++row;
            }
            if (row >= model->rowCount())
                model->setRowCount(row + 1);
            if (column >= model->columnCount())
                model->setColumnCount(column + 1);
            model->setItem(row, column, new QStandardItem(QString::number(record.value, 'g', 6)));
        }
        // The column count began as the number of legends; columns that no record reached are
        // dropped.
        if (model->columnCount() > column + 1)
            model->setColumnCount(column + 1);
        for (int i = 0; i < m_legends.size() && i < model->columnCount(); ++i)
            model->setHorizontalHeaderItem(i, new CaptionStandardItem(m_legends.at(i)));
    }
    // Setting a model does not free the previous one. The new model goes in first, so the view
    // never holds a deleted one.
    QAbstractItemModel *old = m_table->model();
    m_table->setModel(model);
    if (old && old->parent() == m_table)
        old->deleteLater();
}

void TagHistSnapShot::write_file()
{
    if (m_rowCount == 0)
        return;
    // The file dialog runs its own event loop, in which this viewer may be destroyed; no member is
    // touched before the check.
    const QPointer<TagHistSnapShot> self(this);
    QString fileName = WemModal::getSaveFileName(this, tr("Open file"), QStringLiteral("./") + m_timeField->text() +
                                                                            QStringLiteral(".csv"),
                                                 tr("Text Files (*.csv)"));
    if (!self || fileName.isEmpty())
        return;
    if (!fileName.contains(QStringLiteral(".csv"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".csv");

    // Each field ends with a semicolon, the last one too: two legends over one row give "a;b;" and
    // then "1;2;".
    QString text;
    for (const QString &legend : qAsConst(m_legends))
        text += legend + QLatin1Char(';');
    text += QLatin1Char('\n');
    const QAbstractItemModel *model = m_table->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            text += model->index(row, column).data(Qt::DisplayRole).toString() + QLatin1Char(';');
        text += QLatin1Char('\n');
    }

    QSaveFile file(fileName);
    const QByteArray bytes = toCp1251(text);
    // QSaveFile leaves the target as it was until the commit. The tests stop at the first failure,
    // so a file that did not open or did not take all bytes is not committed.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(bytes) == bytes.size() &&
                         wholefile::commit(file);
    if (!written) {
        const QString why = QStringLiteral("Запись не произведена в %1: %2").arg(fileName, wholefile::failure(file));
        logError(why, WEM_SENDER);
        WemModal::messageBox(nullptr, QMessageBox::Warning, QString(), why);
        return;
    }
    WemModal::messageBox(nullptr, QMessageBox::Information, QString(),
                         QStringLiteral("Данные сохранены в ") + fileName);
}
