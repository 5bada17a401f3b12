#pragma once

#include <QFrame>

class QSettings;
class QTableWidget;

// The tag lists of "tags_list.ini" as a table, one row per list: its name, its tags and
// its legends (each separated by ";", kept as typed). Read on every showing; written when
// the page is hidden and on "Сохранить", where the table replaces the file's lists, row i
// as the group "tag_grp" + i in three digits. "Удалить" takes the row's own list out of
// the file at once. A file that could not be read is never written over, and a save
// that failed keeps the typed lists on the page.
class VisAETagListWidget : public QFrame
{
    Q_OBJECT
public:
    explicit VisAETagListWidget(QWidget *parent = nullptr);

    static QString fileName();
    // The group row i is written to: "tag_grp000", "tag_grp001", ...
    static QString groupName(int row);

    QTableWidget *table() const { return m_table; }
    // Writes the table into the file; false, the administrator told, when it could not.
    bool writeConf();

private slots:
    void addItem();
    void remItem();
    void saveConf();
    void refreshView();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    void setHeadings();
    void appendRow(const QString &group, const QString &name, const QString &tags, const QString &legend);
    // False, the administrator told, when the file could not be read, now or at the
    // last showing; when it may not be opened (file is null) too.
    bool fileReadable(const QSettings *file);
    bool reportWrite(bool written, const QString &reason = QString());

    QTableWidget *m_table;
    bool m_fileRead = true;
};
