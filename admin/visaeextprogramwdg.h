#pragma once

#include <QFrame>
#include <QMap>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class VisAEExtProgramAdd;
class WinProcess;

// The list of external programs of "extprocs.ini": read on every showing, written on
// every hiding. A program whose file is missing stays in the file but is not listed. A
// double-click starts an entry: one without a caption as a program of its own, without
// arguments; one with a caption raises its window, or starts the program when none is
// open.
class VisAEExtProgramWdg : public QFrame
{
    Q_OBJECT
public:
    struct Entry
    {
        QString name;
        QString directory;
        QString extension;
        QString caption;
        QString program() const { return directory + name + extension; }
    };

    explicit VisAEExtProgramWdg(QWidget *parent = nullptr);
    ~VisAEExtProgramWdg() override;

    static QString fileName();
    // The picture beside a program: its name with ".ico", ".jpg", ".jpeg" or ".png", the
    // first that exists; empty when none does.
    static QString pictureOf(const Entry &entry);

    const QMap<QString, Entry> &entries() const { return m_entries; }
    QListWidget *list() const { return m_list; }
    VisAEExtProgramAdd *addDialog() const { return m_addDialog; }
    WinProcess *program() const { return m_program; }

    // Reads the file into the entries; a missing file is an empty list.
    void readFile();
    // Writes the entries into the file; false, the administrator told, when it could not.
    bool writeFile();

public slots:
    void loadExtProgr();
    void addExtProgr();
    void delExtProgr();
    // Nothing to refresh: the list is read on every showing.
    void refreshState();
    void addProgram();
    void startItemWin(QListWidgetItem *itm);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addListItem(const Entry &entry);
    void tell(const QString &text);

    QMap<QString, Entry> m_entries;
    VisAEExtProgramAdd *m_addDialog;
    QListWidget *m_list;
    QPushButton *m_refresh;
    QPushButton *m_add;
    QPushButton *m_remove;
    WinProcess *m_program;
};
