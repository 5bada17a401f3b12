/*
 * Edits a script as plain text beside two tables of the tag names it can read by index.
 * setObject() picks the name lists from the object's links and fills the tables, where a row's
 * number is the index a script call passes. The tables and the text then work both ways: a double
 * click writes a call for the current row, and a cursor move looks for a call around the cursor to
 * name its tag. OK checks the syntax before accepting, and the caller reads the text back through
 * script(). Window and splitter sizes sit in process-wide statics, loaded on show and stored on
 * hide.
 */
#include "propedit/scripteditor.h"

#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "core/wemfunctions.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "propedit/editorfonts.h"
#include "propedit/linkedcomponent.h"
#include "core/component.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScriptEngine>
#include <QScriptSyntaxCheckResult>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Returned by reference so that hideEvent() can assign the new size to the one static that every
// editor reads.
QSize &scriptEditorLastSize()
{
    static QSize size(800, 600);
    return size;
}

// These work as proportions, since QSplitter scales them to the height it has: 800 and 400 in a
// 600 pixel window give the text about two thirds of the space and the tables one third.
QList<int> &scriptEditorLastSplitterSizes()
{
    static QList<int> sizes{800, 400};
    return sizes;
}

QTableWidget *newNameTable(QWidget *parent)
{
    auto *table = new QTableWidget(0, 2, parent);
    table->setHorizontalHeaderLabels({QStringLiteral("Индекс"), QStringLiteral("Полное имя")});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

// Row i must hold name i, because insertCall() uses the row number as the index in the script;
// sorting the table would break that. The table owns the items and deletes the old ones when they
// are replaced or their rows go, so a refill needs no clearing.
void fillNameTable(QTableWidget *table, const QStringList &names)
{
    table->setRowCount(names.size());
    for (int i = 0; i < names.size(); ++i) {
        auto *index = new QTableWidgetItem(QString::number(i));
        index->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        index->setFlags(index->flags() & ~Qt::ItemIsEditable);
        // The names come from the project file.
        auto *name = new QTableWidgetItem(filetext::caption(names.at(i)));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        table->setItem(i, 0, index);
        table->setItem(i, 1, name);
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

const QString scriptTestTitle()
{
    return QStringLiteral("Скрипт. Тест.");
}

} // namespace

ScriptEditor::ScriptEditor(QWidget *parent)
    : QDialog(parent)
    , m_tagName(new QLabel(this))
    , m_position(new QLabel(this))
    , m_text(new QPlainTextEdit(QStringLiteral("???"), this))
    , m_vars(newNameTable(this))
    , m_parameters(newNameTable(this))
    , m_splitter(new QSplitter(Qt::Vertical, this))
{
    m_tagName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Object names let the widgets be found from outside with findChild(), so renaming one affects
    // such lookups.
    m_tagName->setObjectName(QStringLiteral("tagName"));
    m_position->setObjectName(QStringLiteral("position"));
    m_vars->setObjectName(QStringLiteral("varSet"));
    m_parameters->setObjectName(QStringLiteral("parameters"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_tagName);
    top->addStretch();
    top->addWidget(m_position);

    m_text->setFont(textEditorFont());
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this, &ScriptEditor::cursorPositionChanged);
    // The signal's row and column are dropped: the slots take the row from the table's current
    // row, which the double click has just set.
    connect(m_vars, &QTableWidget::cellDoubleClicked, this, &ScriptEditor::insertGetVar);
    connect(m_parameters, &QTableWidget::cellDoubleClicked, this, &ScriptEditor::insertGetPrm);

    auto *tabs = new QTabWidget(this);
    tabs->addTab(m_vars, QStringLiteral("VarSet"));
    tabs->addTab(m_parameters, QStringLiteral("Parameters"));
    m_splitter->addWidget(m_text);
    m_splitter->addWidget(tabs);

    auto *testButton = new QPushButton(QStringLiteral("Тест"), this);
    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(testButton, &QPushButton::clicked, this, &ScriptEditor::test);
    connect(ok, &QPushButton::clicked, this, &ScriptEditor::okButtonClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(testButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addLayout(top);
    layout->addWidget(m_splitter);
    layout->addLayout(buttons);

    // The first letter is the Latin C: the title has always been written so.
    setWindowTitle(QStringLiteral("Cкрипт"));
}

void ScriptEditor::setScript(const QStringList &lines)
{
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
}

// An empty text gives a list with one empty line, not an empty list.
QStringList ScriptEditor::script() const
{
    return m_text->toPlainText().split(QLatin1Char('\n'));
}

void ScriptEditor::setObject(QObject *object)
{
    // Both links are cleared first, so a null object or one without links leaves no names of the
    // previous object behind.
    m_varSet = nullptr;
    m_parameterList = nullptr;
    if (object) {
        // "equipment" is looked up second so that it wins over "eqVarSet". When it links a
        // component that is no EqVarSet, the cast gives null and the variable table stays empty.
        m_varSet = qobject_cast<EqVarSet *>(linkedComponent(object, "eqVarSet"));
        // A visual bound to its equipment reads the variables of that object; an empty
        // link leaves the variable set as it is.
        if (Component *equipment = linkedComponent(object, "equipment"))
            m_varSet = qobject_cast<EqVarSet *>(equipment);
        m_parameterList = qobject_cast<EqParameters *>(linkedComponent(object, "eqParameters"));
    }
    fillTables();
}

QSize ScriptEditor::rememberedSize()
{
    return scriptEditorLastSize();
}

QList<int> ScriptEditor::rememberedSplitterSizes()
{
    return scriptEditorLastSplitterSizes();
}

void ScriptEditor::fillTables()
{
    fillNameTable(m_vars, m_varSet ? m_varSet->tagNames() : QStringList());
    fillNameTable(m_parameters, m_parameterList ? m_parameterList->tagNames() : QStringList());
}

// checkSyntax() only parses and runs nothing, so a misspelt function name passes. Any state but
// Valid counts as an error, including Intermediate, which means a text that stops too early, such
// as one with an unclosed brace.
QString ScriptEditor::syntaxError() const
{
    const QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(m_text->toPlainText());
    if (check.state() == QScriptSyntaxCheckResult::Valid)
        return QString();
    return QStringLiteral("%1\nСтрока: %2, Столбец:%3")
        .arg(check.errorMessage())
        .arg(check.errorLineNumber())
        .arg(check.errorColumnNumber());
}

void ScriptEditor::test()
{
    const QString error = syntaxError();
    if (error.isEmpty())
        VisMessageDialog::info(QStringLiteral("Ошибок не найдено."), scriptTestTitle(), this);
    else
        VisMessageDialog::alarm(error, scriptTestTitle(), this);
}

void ScriptEditor::okButtonClicked()
{
    if (!syntaxError().isEmpty()) {
        // The dialog can be destroyed while the question is open, so the guard is tested before
        // any member is used again.
        QPointer<ScriptEditor> self(this);
        const int answer = VisMessageDialog::query(QStringLiteral("Тест выполнен с ошибками.\nСохранить?"),
                                                   QStringLiteral("Скрипт."), this);
        // A question closed without an answer keeps the script open, as "Нет" does: a
        // faulty script is stored only when the engineer says so.
        if (!self || answer != VisMessageDialog::ResultYes)
            return;
    }
    accept();
}

// Walks the calls from the start of the text and tests the first one that closes at or after the
// cursor. In "obj.getVar(12)" the call starts at 0, the index at 11 and the bracket stands at 13,
// so positions 0 to 13 give index 12 and position 14, behind the bracket, gives none. On false,
// *tag is left untouched.
bool ScriptEditor::tagOfCallAt(const QString &text, int pos, const QString &prefix,
                               const QStringList *names, QString *tag)
{
    int from = 0;
    for (;;) {
        const int call = text.indexOf(prefix, from);
        // Calls come in text order, so once one starts behind the cursor no later one can contain
        // it.
        if (call < 0 || call > pos)
            return false;
        // This is the first closing bracket after the prefix, whatever it belongs to. An argument
        // that is an expression, such as "i + 1" or a nested call, fails the number conversion
        // below and shows no tag.
        const int close = text.indexOf(QLatin1Char(')'), call);
        if (close < 0)
            return false;
        if (close >= pos) {
            const int start = call + prefix.size();
            bool ok = false;
            const int index = text.mid(start, close - start).toInt(&ok);
            if (!ok || index < 0 || !names)
                return false;
            *tag = names->value(index);
            return true;
        }
        // The bracket lies behind the start of this call, so each round moves forward and the loop
        // ends.
        from = close;
    }
}

void ScriptEditor::cursorPositionChanged()
{
    const QTextCursor cursor = m_text->textCursor();
    m_position->setText(QStringLiteral("Строка: %1, Столбец:%2")
                            .arg(cursor.blockNumber() + 1)
                            .arg(cursor.positionInBlock() + 1));
    // A cursor position can serve as an index into this string because each block break counts as
    // one character in both.
    const QString text = m_text->toPlainText();
    const int pos = cursor.position();
    QString tag;
    const QStringList varNames = m_varSet ? m_varSet->tagNames() : QStringList();
    const QStringList parameterNames = m_parameterList ? m_parameterList->tagNames() : QStringList();
    // A null list tells tagOfCallAt() that no names are known, unlike an empty list, which would
    // match and give an empty tag. The parameter call is tried only when the variable call does
    // not match.
    if (tagOfCallAt(text, pos, QStringLiteral("obj.getVar("), m_varSet ? &varNames : nullptr, &tag)
        || tagOfCallAt(text, pos, QStringLiteral("obj.getParameterValue("),
                       m_parameterList ? &parameterNames : nullptr, &tag))
        m_tagName->setText(filetext::caption(tag));
    else
        m_tagName->clear();
}

// Double-clicking the third row of the variables inserts "obj.getVar(2)". The text goes in at the
// cursor and replaces a selection. The cursor then stands behind the closing bracket, so the tag
// shows only after it is moved back into the call.
void ScriptEditor::insertCall(const QString &pattern, QTableWidget *table)
{
    m_text->insertPlainText(pattern.arg(table->currentRow()));
}

void ScriptEditor::insertGetVar()
{
    insertCall(QStringLiteral("obj.getVar(%1)"), m_vars);
}

void ScriptEditor::insertGetPrm()
{
    insertCall(QStringLiteral("obj.getParameterValue(%1)"), m_parameters);
}

void ScriptEditor::showEvent(QShowEvent *event)
{
    // The size is set before centring, so that the window is centred with the size it will have.
    resize(scriptEditorLastSize());
    m_splitter->setSizes(scriptEditorLastSplitterSizes());
    centerWidgetOnDesktop(this, 0);
    QDialog::showEvent(event);
}

// OK, Cancel and the window's close button all end in a hide, so the sizes are kept whether or not
// the script was accepted.
void ScriptEditor::hideEvent(QHideEvent *event)
{
    scriptEditorLastSplitterSizes() = m_splitter->sizes();
    scriptEditorLastSize() = size();
    QDialog::hideEvent(event);
}
