#pragma once

#include <QFrame>
#include <QString>

class QPushButton;
class QSettings;
class QTableWidget;

// The page of the trend-set settings panel: one row per trend set of the trend-set file
// (name, colour of the first curve, tags, legends), edited in place and written back
// on "Сохранить".
class VisAETrendsWidget : public QFrame
{
    Q_OBJECT
public:
    explicit VisAETrendsWidget(QWidget *parent = nullptr);

    void setFilePath(const QString &path) { m_filePath = path; }
    QString filePath() const { return m_filePath; }
    // Writes the table into the file: each row's keys into the group it was read from, a
    // new row's into a new group "plot<n>"; the other keys of a set stay, the groups of
    // no row go. False, with the reason shown, when the file cannot be written.
    bool saveSettings();

    QTableWidget *table() const { return m_table; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *saveButton() const { return m_saveButton; }

public slots:
    void addItem();
    void remItem();
    void saveConf();
    void refreshView();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // group: the file's group the row was read from; empty for a row not read from it.
    void appendRow(const QString &name, const QString &colourText, const QString &tags, const QString &legend,
                   const QString &group = QString());
    void fitColumns();
    void writeTable(QSettings &file);

    QTableWidget *m_table = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QString m_filePath;
};
