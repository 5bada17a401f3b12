#pragma once

#include "messages/historyloader.h"
#include "messages/itagshistviewer.h"

#include <QStringList>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The snapshot table of a tag group: for every tag the earliest archived value within
// 720 s from the time the operator picks, grouped into columns by tag family (the name
// without its last three characters), exported as a CSV file in CP1251.
//
// A tag "Silo3_T..1..3" names the family Silo3_T01, Silo3_T02, Silo3_T03.
class TagHistSnapShot : public ITagsHistViewer
{
    Q_OBJECT
public:
    // Seconds after the picked time in which a tag's value is looked for.
    static constexpr int snapshotSeconds = 720;
    // A family naming more tags than this is refused.
    static constexpr int maxFamilyNames = 1000;

    explicit TagHistSnapShot(QWidget *parent = nullptr);
    ~TagHistSnapShot() override;

    ITagsHistViewer *newViewer(IWemTagHistory *history, const QString &title) override;
    void addTag(const QString &tagName, const QString &legend) override;
    void setTagsHeader(const QString &header) override { m_header = header; }
    void clearTags() override;
    void setLegends(const QStringList &legends) override { m_legends = legends; }

    // Reads the snapshot at the time editor's time; the table follows when it comes.
    virtual void readSnapshot();

    // The names of a family split at "..": the literal parts, each range from one number
    // to the next (two digits at least) in turn. Empty for a range without an end or one
    // running backwards; empty, with tooMany set, beyond maxFamilyNames names.
    static QStringList expandTagRange(const QStringList &parts, bool *tooMany = nullptr);

    QStringList tagNames() const { return m_tagNames; }
    QStringList legends() const { return m_legends; }
    QString header() const { return m_header; }
    int rowCount() const { return m_rowCount; }
    QDateTimeEdit *timeEditor() const { return m_timeEditor; }
    QLineEdit *timeField() const { return m_timeField; }
    QTableView *table() const { return m_table; }
    QPushButton *saveButton() const { return m_saveButton; }
    bool isLoading() const { return m_loader->isBusy(); }

signals:
    // The table shows the latest read.
    void snapshotShown();

public slots:
    void editDateTime();
    void write_file();
    void changed_tags(QString strTagsHeader) override;

private:
    void snapshotLoaded(const HistorySeries &series, bool ok);
    void buildModel();

    QLineEdit *m_timeField = nullptr;
    QTableView *m_table = nullptr;
    QDateTimeEdit *m_timeEditor = nullptr;
    QPushButton *m_saveButton = nullptr;
    HistoryLoader *m_loader = nullptr;
    qint32 m_rowCount = 0;
    QString m_header;
    QStringList m_tagNames;
    QStringList m_legends;
    // The tags of the read under way, in the order asked.
    QStringList m_readTags;
};
