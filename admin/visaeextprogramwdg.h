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
// every hiding, unless it could not be read (then it is kept as it is). A program whose
// file is missing stays in the file but is not listed. A double-click starts an entry:
// one without a caption as a program of its own, without arguments; one with a caption
// raises its window, or starts the program when none is open, each such entry through
// a program component of its own.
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
    // The program component of a captioned entry, made at its first start; null before.
    WinProcess *program(const QString &name) const { return m_programs.value(name); }

    // Reads the file into the entries; a missing file is an empty list.
    void readFile();
    // Writes the entries into the file; false, the administrator told, when it could not
    // or when the file could not be read (its lists are not replaced by what was read).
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
    // By entry name; each stays until the page goes, or its program ends after that.
    QMap<QString, WinProcess *> m_programs;
    // The last read found the file whole, or no file.
    bool m_fileRead = true;
};
