#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class EqParameters;
class EqVarSet;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

// Modal editor of a visual's script: the text with its line and column, a syntax test,
// and the full tag names of the visual's variable set and parameter list by index. A
// double click on a name inserts the call that reads it; the cursor inside such a call
// shows the tag it reads. Every script editor of the process opens at the size and
// splitter sizes the last one had (800 x 600, 800 and 400 at first; not kept across runs).
class ScriptEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget *parent = nullptr);

    void setScript(const QStringList &lines);
    // The text split at line breaks, empty lines kept (a final line break gives an empty
    // last line).
    QStringList script() const;
    // Takes the variable set ("equipment" before "eqVarSet") and the parameter list
    // ("eqParameters") that the object links, and fills the tables.
    void setObject(QObject *object);

    // The sizes the next script editor opens with.
    static QSize rememberedSize();
    static QList<int> rememberedSplitterSizes();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void okButtonClicked();
    void test();
    void cursorPositionChanged();
    void insertGetVar();
    void insertGetPrm();

private:
    void fillTables();
    // The engine's complaint about the text, empty when its syntax is sound.
    QString syntaxError() const;
    // Whether the cursor at `pos` stands in a call "prefix<index>)" whose index is a
    // non-negative number, with a list of names known; *tag gets the name of that index
    // (empty beyond the list).
    static bool tagOfCallAt(const QString &text, int pos, const QString &prefix,
                            const QStringList *names, QString *tag);
    void insertCall(const QString &pattern, QTableWidget *table);

    QLabel *m_tagName;
    QLabel *m_position;
    QPlainTextEdit *m_text;
    QTableWidget *m_vars;
    QTableWidget *m_parameters;
    QSplitter *m_splitter;
    // Held weakly: the editor may outlive the project's objects in a test or a host.
    QPointer<EqVarSet> m_varSet;
    QPointer<EqParameters> m_parameterList;
};
