/*
 * Builds an input form to suit one settings row and turns what was entered back into a value. The
 * constructor lays out a caption and buttons, and setParameter then fills the space between them
 * with the widgets of the row's kind. Widget pointers that stay null tell the later methods which
 * form was built. inputProblem is the shared gate: accept refuses to close on it and editedValue
 * returns an invalid value. For a channel on a string tag, the module and channel lists and the
 * tag name field drive one another, and m_selectingByTag breaks that loop while the form opens.
 */
#include "equipment/visunitparametereditor.h"

#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "equipment/eqdynamicparameter.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/iwemiomodchan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

// The channel spin boxes take more digits than the packed field holds, so that a number
// typed too large stays visible and is refused with the reason instead of being cut or
// silently replaced.
constexpr int ChannelSpinMaximum = 999;

QLabel *rightAligned(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

VisUnitParameterEditor::VisUnitParameterEditor(QWidget *parent)
    : QDialog(parent)
{
    m_caption = new QLabel(QStringLiteral("Название параметра"));

    // Kept as a member because setParameter adds the row's widgets here later, below the caption
    // and above the buttons.
    m_box = new QVBoxLayout;
    m_box->setContentsMargins(5, 5, 5, 5);
    m_box->setSpacing(2);
    m_box->addWidget(m_caption);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    // Enter in an input field triggers OK, and so passes through the check in accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &VisUnitParameterEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &VisUnitParameterEditor::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(5, 5, 5, 5);
    main->setSpacing(5);
    main->addLayout(m_box);
    main->addLayout(buttons);
    setModal(true);
}

// "AI2:level" gives "AI2"; a text without a colon is returned whole.
QString VisUnitParameterEditor::channelTextName(const QString &text)
{
    return text.section(QLatin1Char(':'), 0, 0);
}

QString VisUnitParameterEditor::channelTextTitle(const QString &text)
{
    const QString name = channelTextName(text);
    // Takes the text between the first and second colon: "AI2:level:old" becomes "AI2 (level)".
    const QString comment = text.section(QLatin1Char(':'), 1, 1);
    return comment.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, comment);
}

bool VisUnitParameterEditor::isStringChannel() const
{
    return m_parameter && m_parameter->valueType() == IWemCurrentTag::TagString;
}

void VisUnitParameterEditor::setParameter(EqDynamicParameter *parameter,
                                          QList<IOModChanMap *> *moduleChannels)
{
    if (!parameter)
        return;
    // Must be set before the switch: isStringChannel and both channel builders read m_parameter.
    // The widgets below are added to m_box and none are removed, so one dialog serves one row.
    m_parameter = parameter;
    m_moduleChannels = moduleChannels;
    m_caption->setText(filetext::caption(parameter->caption()));
    // Stops a caption containing markup characters from being rendered as rich text.
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);

    switch (parameter->kind()) {
    case EqDynamicParameter::IntegerRow:
        m_intSpin = new QSpinBox;
        m_intSpin->setObjectName(QStringLiteral("intSpin"));
        // The range goes before the value, because a spin box starts at 0 to 99 and would clamp a
        // value such as 500 to 99.
        m_intSpin->setRange(INT_MIN, INT_MAX);
        m_intSpin->setValue(parameter->value().toInt());
        m_box->addWidget(m_intSpin);
        m_intSpin->setFocus();
        m_intSpin->selectAll();
        break;
    case EqDynamicParameter::DecimalRow:
        // Left as free text here; inputProblem decides whether it is a number.
        m_decimalEdit = new QLineEdit(parameter->value().toString());
        m_decimalEdit->setObjectName(QStringLiteral("decimalEdit"));
        m_box->addWidget(m_decimalEdit);
        m_decimalEdit->setFocus();
        m_decimalEdit->selectAll();
        break;
    case EqDynamicParameter::ChannelRow:
        if (isStringChannel())
            buildStringChannelEditor();
        else
            buildNumericChannelEditor();
        break;
    case EqDynamicParameter::EnumerationRow: {
        m_optionList = new QComboBox;
        m_optionList->setObjectName(QStringLiteral("optionList"));
        const QStringList options = parameter->valueOptions().toStringList();
        // Shows the part after the first "=": "2=Авто" becomes "Авто". Without "=", indexOf gives
        // -1, so mid starts at 0 and keeps the whole option.
        for (const QString &option : options)
            m_optionList->addItem(filetext::caption(option.mid(option.indexOf(QLatin1Char('=')) + 1)));
        const int code = parameter->editValue().toInt();
        // The code is taken as a position in the list, not matched against the number before "=".
        // With three options, codes 0 to 2 select one, and 5 leaves the list with no selection
        // instead of showing a wrong option.
        m_optionList->setCurrentIndex(code >= 0 && code < m_optionList->count() ? code : -1);
        m_box->addWidget(m_optionList);
        m_optionList->setFocus();
        break;
    }
    // Other kinds get just the caption and buttons, and editedValue returns an invalid value for
    // them.
    default:
        break;
    }
    // Runs after the widgets are added, since the hint depends on them; the width stays
    // adjustable.
    setFixedHeight(minimumSizeHint().height());
}

void VisUnitParameterEditor::buildNumericChannelEditor()
{
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);

    m_moduleSpin = new QSpinBox;
    m_moduleSpin->setObjectName(QStringLiteral("moduleSpin"));
    m_moduleSpin->setRange(0, ChannelSpinMaximum);
    m_moduleSpin->setValue(m_parameter->channelModule());
    m_terminalSpin = new QSpinBox;
    m_terminalSpin->setObjectName(QStringLiteral("terminalSpin"));
    m_terminalSpin->setRange(0, ChannelSpinMaximum);
    m_terminalSpin->setValue(m_parameter->channelNumber());
    m_analogCheck = new QCheckBox;
    m_analogCheck->setObjectName(QStringLiteral("analogCheck"));
    // The box shows the opposite of the discrete flag; editedValue inverts it again when packing.
    m_analogCheck->setChecked(!m_parameter->isDiscreteChannel());

    grid->addWidget(rightAligned(QStringLiteral("Адрес модуля:")), 0, 0);
    grid->addWidget(m_moduleSpin, 0, 1);
    grid->addWidget(rightAligned(QStringLiteral("Номер клеммы:")), 1, 0);
    grid->addWidget(m_terminalSpin, 1, 1);
    grid->addWidget(rightAligned(QStringLiteral("Аналоговый:")), 2, 0);
    grid->addWidget(m_analogCheck, 2, 1);
    m_box->addLayout(grid);

    m_moduleSpin->setFocus();
    m_moduleSpin->selectAll();
}

void VisUnitParameterEditor::buildStringChannelEditor()
{
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);

    m_tagNameEdit = new QLineEdit(m_parameter->value().toString());
    m_tagNameEdit->setObjectName(QStringLiteral("tagNameEdit"));
    m_tagNameEdit->setMinimumWidth(200);
    auto *available = new QLabel(QStringLiteral("Доступные каналы"));
    available->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    available->setMinimumHeight(30);
    m_moduleList = new QComboBox;
    m_moduleList->setObjectName(QStringLiteral("moduleList"));
    m_moduleList->setMaxVisibleItems(10);
    m_channelList = new QComboBox;
    m_channelList->setObjectName(QStringLiteral("channelList"));
    m_channelList->setMaxVisibleItems(10);

    grid->addWidget(rightAligned(QStringLiteral("Имя тега:")), 0, 0);
    grid->addWidget(m_tagNameEdit, 0, 1);
    grid->addWidget(available, 1, 0, 1, 2);
    grid->addWidget(rightAligned(QStringLiteral("Модуль:")), 2, 0);
    grid->addWidget(m_moduleList, 2, 1);
    grid->addWidget(rightAligned(QStringLiteral("Канал:")), 3, 0);
    grid->addWidget(m_channelList, 3, 1);
    m_box->addLayout(grid);

    // Filled before the signals are connected: adding the first item changes the current index,
    // and a reaction to that could replace the tag name being edited with the first channel's.
    fillModules();
    m_tagNameEdit->setFocus();
    m_tagNameEdit->selectAll();
    connect(m_moduleList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VisUnitParameterEditor::moduleChanged);
    connect(m_channelList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VisUnitParameterEditor::channelChanged);
    // Runs after the connections, because it relies on moduleChanged to refill the channel list
    // when the module changes.
    selectByTag(m_tagNameEdit->text());
}

void VisUnitParameterEditor::fillModules()
{
    if (!m_moduleList)
        return;
    m_moduleList->clear();
    if (!m_moduleChannels)
        return;
    QStringList titles;
    for (const IOModChanMap *map : qAsConst(*m_moduleChannels))
        titles << channelTextTitle(map->module);
    // Sorting separates the list order from the map order, so a list position must not be used as
    // an index into m_moduleChannels; moduleIndex looks the title up instead.
    titles.sort(Qt::CaseSensitive);
    // Each item shows its title within the display bound and holds it whole, for the
    // look-up of its module.
    for (const QString &title : qAsConst(titles))
        m_moduleList->addItem(filetext::caption(title), title);
    // Called directly because the list's signal is not connected yet at this point, and the
    // channel list would otherwise start empty.
    moduleChanged();
}

// Compares whole titles, so it needs the item's data and not its shown, possibly shortened text.
// The first map wins if two share a title; -1 means no match.
int VisUnitParameterEditor::moduleIndex(const QString &title) const
{
    if (!m_moduleChannels)
        return -1;
    for (int i = 0; i < m_moduleChannels->size(); ++i) {
        if (channelTextTitle(m_moduleChannels->at(i)->module) == title)
            return i;
    }
    return -1;
}

void VisUnitParameterEditor::moduleChanged()
{
    if (!m_moduleList || !m_channelList)
        return;
    const int index = moduleIndex(m_moduleList->currentData().toString());
    if (index < 0)
        return;
    // Channels are left unsorted on purpose of indexing: channelChanged and selectByTag use a
    // position in this list directly as an index into the map's channels.
    QStringList titles;
    for (const QString &channel : qAsConst(m_moduleChannels->at(index)->channels))
        titles << filetext::caption(channelTextTitle(channel));
    m_channelList->clear();
    // Filling the emptied list selects its first entry, which fires channelChanged. Picking a
    // module by hand therefore also writes that module's first channel into the tag name field,
    // unless m_selectingByTag is set.
    m_channelList->addItems(titles);
}

void VisUnitParameterEditor::channelChanged()
{
    if (m_selectingByTag || !m_moduleList || !m_channelList || !m_tagNameEdit)
        return;
    const int index = moduleIndex(m_moduleList->currentData().toString());
    if (index < 0)
        return;
    const IOModChanMap *map = m_moduleChannels->at(index);
    const int channel = m_channelList->currentIndex();
    // Clearing the list reports index -1, which must leave the tag name as it is.
    if (channel < 0 || channel >= map->channels.size())
        return;
    // Comments are dropped from both parts: module "M1:pump" and channel "AI2:level" give
    // "M1.AI2", the form selectByTag splits again.
    m_tagNameEdit->setText(channelTextName(map->module) + QLatin1Char('.')
                           + channelTextName(map->channels.at(channel)));
}

void VisUnitParameterEditor::selectByTag(const QString &text)
{
    if (!m_moduleChannels || m_moduleChannels->isEmpty() || !m_moduleList || !m_channelList)
        return;
    // "M1.AI2" is looked up as module "M1", then channel "AI2". If no module has that name, the
    // lists stay on their first entries and the typed tag is kept.
    const QString moduleName = text.section(QLatin1Char('.'), 0, 0);
    const IOModChanMap *found = nullptr;
    for (const IOModChanMap *map : qAsConst(*m_moduleChannels)) {
        if (channelTextName(map->module) == moduleName) {
            found = map;
            break;
        }
    }
    if (!found)
        return;
    // Covers both index changes below, because their signals arrive synchronously, before the flag
    // is cleared.
    m_selectingByTag = true;
    // A change of module refills the channel list through moduleChanged before the loop below
    // selects in it. If the module is already current no signal comes, but fillModules has then
    // loaded its channels.
    m_moduleList->setCurrentIndex(m_moduleList->findData(channelTextTitle(found->module)));
    if (!found->channels.isEmpty()) {
        // If no channel matches, the list keeps its first entry while the field still holds the
        // original tag.
        const QString channelName = text.section(QLatin1Char('.'), 1, 1);
        for (int i = 0; i < found->channels.size(); ++i) {
            if (channelTextName(found->channels.at(i)) == channelName) {
                // The list holds the map's channels in map order.
                m_channelList->setCurrentIndex(i);
                break;
            }
        }
    }
    m_selectingByTag = false;
}

// Checks decimal texts and numeric channels; other forms, including a typed tag name, pass without
// a check.
QString VisUnitParameterEditor::inputProblem() const
{
    if (!m_parameter)
        return QString();
    if (m_parameter->kind() == EqDynamicParameter::DecimalRow && m_decimalEdit) {
        double number = 0;
        if (!textToNumber(m_decimalEdit->text(), &number))
            return QStringLiteral("Значение \"%1\" не является числом").arg(m_decimalEdit->text());
    }
    // The spin boxes exist in the numeric form alone, so a string channel skips this test.
    if (m_parameter->kind() == EqDynamicParameter::ChannelRow && m_moduleSpin && m_terminalSpin) {
        // 255-127 passes; 300-5 is refused with a message naming both limits, although the spin
        // box accepts 300.
        if (m_moduleSpin->value() > MaxModuleAddress || m_terminalSpin->value() > MaxTerminalNumber)
            return QStringLiteral("Канал %1-%2 недопустим: адрес модуля от 0 до %3, номер клеммы от 0 до %4")
                .arg(m_moduleSpin->value())
                .arg(m_terminalSpin->value())
                .arg(MaxModuleAddress)
                .arg(MaxTerminalNumber);
    }
    return QString();
}

void VisUnitParameterEditor::accept()
{
    const QString problem = inputProblem();
    if (!problem.isEmpty()) {
        // Returning without the base accept keeps the dialog open with the input intact for
        // correction.
        WemModal::messageBox(this, QMessageBox::Warning, windowTitle(), problem);
        return;
    }
    QDialog::accept();
}

QVariant VisUnitParameterEditor::editedValue() const
{
    // Testing the input here too means packChannel receives no number beyond its field, even if
    // the caller did not go through accept.
    if (!m_parameter || !inputProblem().isEmpty())
        return QVariant();
    switch (m_parameter->kind()) {
    case EqDynamicParameter::IntegerRow:
        if (m_intSpin)
            return m_intSpin->value();
        break;
    case EqDynamicParameter::DecimalRow:
        if (m_decimalEdit) {
            double number = 0;
            // The result needs no check, since inputProblem has just converted the same text. The
            // row gets a double, not the text.
            textToNumber(m_decimalEdit->text(), &number);
            return number;
        }
        break;
    case EqDynamicParameter::ChannelRow:
        // The editor built at opening decides: the tag's type is read again meanwhile.
        if (m_tagNameEdit)
            return m_tagNameEdit->text();
        if (m_moduleSpin && m_terminalSpin && m_analogCheck) {
            return EqDynamicParameter::packChannel(m_moduleSpin->value(), m_terminalSpin->value(),
                                                   !m_analogCheck->isChecked());
        }
        break;
    case EqDynamicParameter::EnumerationRow:
        // The position is handed back as the code, mirroring how setParameter chose the current
        // entry.
        if (m_optionList)
            return m_optionList->currentIndex();
        break;
    default:
        break;
    }
    return QVariant();
}
