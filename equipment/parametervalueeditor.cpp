/*
 * Asks for a new value of one parameter in a modal dialog and writes it to the parameter set. The
 * kind of value list picks the mode: a list of "raw=text" entries gives a combo box, anything else
 * a text line, and the later methods branch on that mode. One edit runs setup, then setValue with
 * the current text, then the modal loop, then the write. The result is a "name = value" text after
 * a successful write and an empty one in every other case.
 */
#include "equipment/parametervalueeditor.h"

#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "equipment/eqparameters.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ParameterValueEditor::ParameterValueEditor(QWidget *parent)
    : QDialog(parent)
    , m_caption(new QLabel(QStringLiteral("Название параметра")))
    , m_line(new QLineEdit)
    , m_combo(new QComboBox)
    , m_ok(new QPushButton(QStringLiteral("OK")))
{
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_line->setObjectName(QStringLiteral("valueLine"));
    m_combo->setObjectName(QStringLiteral("valueChoice"));
    m_ok->setObjectName(QStringLiteral("ok"));

    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(5, 5, 5, 5);
    fields->setSpacing(2);
    fields->addWidget(m_caption);
    fields->addWidget(m_line);
    fields->addWidget(m_combo);

    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(5, 5, 5, 5);
    main->setSpacing(5);
    main->addLayout(fields);
    main->addLayout(buttons);
    setModal(true);

    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ParameterValueEditor::updateOk);
    m_combo->hide();
}

void ParameterValueEditor::setup(const QVariant &valueList, const QString &caption, QWidget *anchor)
{
    // The caption and the choices come from the project file: shown within the display
    // bound, each choice held whole for setValue().
    m_caption->setText(filetext::caption(caption));
    // Without a valid list the editor falls back to a text line holding "0".
    const QVariant values = valueList.isValid() ? valueList : QVariant(QStringLiteral("0"));
    if (values.userType() == QMetaType::QStringList) {
        // The mode is set before the combo box changes, because clearing and filling it can emit
        // currentIndexChanged, and updateOk reads the mode.
        m_mode = ListChoice;
        m_line->hide();
        m_values = values.toStringList();
        m_combo->clear();
        for (const QString &entry : qAsConst(m_values)) {
            // Everything after the first "=" is the choice: "2=Auto" is offered as "Auto". The
            // shortened caption is only what is displayed; the full text goes into the item data.
            const QString choice = entry.section(QLatin1Char('='), 1);
            m_combo->addItem(filetext::caption(choice), choice);
        }
        // QComboBox selects the first entry added to an empty list by itself; this undoes it, so
        // nothing is chosen until setValue or the user does so.
        m_combo->setCurrentIndex(-1);
        m_combo->show();
        m_combo->setFocus();
    } else {
        m_mode = LineEntry;
        m_line->setText(values.toString());
        m_line->show();
        m_line->setFocus();
        m_values.clear();
        m_combo->hide();
    }
    // Called directly as well, since a switch to the text line or an index that stays at -1 emits
    // no signal.
    updateOk();
    // The height is taken after one of the two fields has been hidden, so it fits the field in
    // use.
    setFixedHeight(minimumSizeHint().height());
    resize(300, height());
    placeWidgetOver(this, anchor ? anchor : parentWidget(), 0);
}

void ParameterValueEditor::setValue(const QString &text)
{
    if (m_mode == ListChoice)
        m_combo->setCurrentIndex(m_combo->findData(text, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        m_line->setText(text);
}

QString ParameterValueEditor::chosenEntry() const
{
    const int index = m_combo->currentIndex();
    // With nothing chosen the index is -1 and the entry is empty, which makes the value empty too.
    return index >= 0 && index < m_values.size() ? m_values.at(index) : QString();
}

QString ParameterValueEditor::value() const
{
    if (m_mode == LineEntry)
        return m_line->text();
    // The part before the first "=" is what gets written: "2=Auto" gives "2".
    return chosenEntry().section(QLatin1Char('='), 0, 0);
}

QString ParameterValueEditor::displayValue() const
{
    if (m_mode == LineEntry)
        return m_line->text();
    return chosenEntry().section(QLatin1Char('='), 1, 1);
}

void ParameterValueEditor::updateOk()
{
    m_ok->setEnabled(m_mode == LineEntry || m_combo->currentIndex() >= 0);
}

void ParameterValueEditor::abandon()
{
    // Raised before reject(), so that editParameter finds it set once the modal loop returns and
    // writes nothing.
    m_abandoned = true;
    reject();
}

QString ParameterValueEditor::editParameter(EqParameters *parameters, int n, QWidget *anchor)
{
    if (!parameters)
        return QString();
    // The modal loop handles other events, during which the list, the anchor or this dialog itself
    // may be destroyed; the guarded pointers turn null then.
    QPointer<EqParameters> list(parameters);
    QPointer<QWidget> anchorGuard(anchor);
    QPointer<ParameterValueEditor> self(this);
    // Cleared for each edit, as an earlier one may have been abandoned.
    m_abandoned = false;
    // A list without a title of its own would leave the window to the desktop's naming.
    setWindowTitle(parameters->title().isEmpty() ? QStringLiteral("Значение параметра") : filetext::cut(parameters->title()));
    setup(parameters->parameterValueList(n), parameters->parameterName(n), anchor);
    setValue(parameters->parameterText(n));
    const int answer = WemModal::exec(this);
    // OK stays disabled until an entry is chosen; an answer without one is no choice.
    if (!self || m_abandoned || answer != QDialog::Accepted || !list
        || (m_mode == ListChoice && m_combo->currentIndex() < 0))
        return QString();
    const QString name = list->parameterName(n);
    const QString raw = value();
    // Read before the write is tried, so that the message after a refusal tells an unavailable
    // parameter from an unsuitable value.
    const bool online = list->isParameterOnline(n);
    QString written;
    if (list->setParameterValue(n, raw, &written)) {
        // A typed value goes to the journal as it was written ("12,7" went as 13); a
        // chosen one by the text of its entry.
        return QStringLiteral("%1 = %2").arg(name, m_mode == LineEntry ? written : displayValue());
    }
    const QString why = online ? QStringLiteral("«%1» не подходит для параметра «%2»: значение не записано.").arg(raw, name)
                               : QStringLiteral("Параметр «%1» недоступен: значение не записано.").arg(name);
    VisMessageDialog::alarm(why, QString(), anchorGuard.data());
    return QString();
}
