/*
 * Runs a two-state push button whose clicks become tag writes or script runs. start() resolves the
 * equipment link into a button tag or a variable set, and until workStop() each controller refresh
 * calls refreshState(), which brings the button to the tag's state. A click goes through the
 * action controller before anything is written. The caption hangs on the toggled signal, so it
 * follows clicks and refreshes alike. Face changes all end in setNewStyle(), which picks the
 * stored style sheet or the generated one.
 */
#include "visual/visbuttonext.h"

#include "core/filetext.h"
#include "core/processcontroller.h"
#include "equipment/eqbase.h"
#include "equipment/eqbutton.h"
#include "equipment/eqvarset.h"
#include "visual/useractioncontroller.h"
#include "visual/visbutton.h"
#include "visual/viscontainer.h"

#include <QPushButton>

namespace {
const int visButtonExtShade = 28;

// %1 and %2 are the top and bottom of the released face, %3 and %4 those of the pressed one, %5
// the text colour. The pressed face gets the same two shades swapped, so the button looks sunken.
const char visButtonExtStyle[] =
    "QPushButton {      border: 2px solid #8f8f91;      border-radius: 6px;             background-color: "
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,                                     stop: 0 %1, stop: 1 %2);      "
    "color: %5    /*min-width: 80px;*/  } QPushButton:pressed {      background-color: qlineargradient(x1: 0, y1: "
    "0, x2: 0, y2: 1,                                    stop: 0 %3, stop: 1 %4);  }  QPushButton:flat {     border: "
    "none; /* no border for a flat push button */  } QPushButton:default {    border-color: navy; /* make the "
    "default button prominent */ } ";
} // namespace

VisButtonExt::VisButtonExt(QObject *parent)
    : VisBase(parent)
    , m_button(new QPushButton)
    , m_textSelected(QStringLiteral("On"))
    , m_textUnselected(QStringLiteral("Off"))
    , m_cmdScript(this, QStringLiteral("btn"))
    , m_refreshScript(this, QStringLiteral("btn"))
{
    setOwnedWidget(m_button);
    m_button->setCheckable(true);
    m_button->setGeometry(0, 0, 50, 25);
    // Captions from the file are shown within the display bound: a caption of a megabyte
    // took the button seconds to paint, each time.
    m_button->setText(filetext::caption(m_textUnselected));
    connect(m_button, &QPushButton::clicked, this, &VisButtonExt::clicked);
    // Qt emits toggled before clicked, so the caption has already changed when clicked() asks the
    // controller. setChecked() emits toggled alone, so a refresh changes the caption without
    // writing to the tag.
    connect(m_button, &QPushButton::toggled, this, &VisButtonExt::toggled);
    connect(m_button, &QPushButton::clicked, this, &VisBase::activated);
    setNewStyle();
}

// The base releases the push button later, once control is back in the event loop.
VisButtonExt::~VisButtonExt() = default;

QPoint VisButtonExt::pos() const
{
    return m_button ? m_button->pos() : QPoint();
}

QSize VisButtonExt::size() const
{
    return m_button ? m_button->size() : QSize();
}

QFont VisButtonExt::font() const
{
    return m_button ? m_button->font() : QFont();
}

bool VisButtonExt::hasOwnFont() const
{
    // Qt sets this attribute in setFont() and clears it for a default-constructed QFont, so
    // setFont(QFont()) goes back to the inherited font.
    return m_button && m_button->testAttribute(Qt::WA_SetFont);
}

bool VisButtonExt::checkable() const
{
    return m_button && m_button->isCheckable();
}

void VisButtonExt::setPos(QPoint pos)
{
    if (m_button)
        m_button->move(pos);
}

void VisButtonExt::setSize(QSize size)
{
    if (m_button)
        m_button->resize(size);
}

void VisButtonExt::setFont(QFont font)
{
    if (m_button)
        m_button->setFont(font);
}

void VisButtonExt::setCheckable(bool on)
{
    if (m_button)
        m_button->setCheckable(on);
}

void VisButtonExt::setTextColor(QColor color)
{
    m_textColor = color;
    setNewStyle();
}

void VisButtonExt::setBackgroundColor(QColor color)
{
    // While a style sheet is stored the colour is only kept; it shows once the sheet is emptied.
    m_backgroundColor = color;
    setNewStyle();
}

void VisButtonExt::setTextSelected(QString text)
{
    // The member keeps the whole text, which the property returns and the copy receives; only the
    // widget gets the bounded caption. The unselected caption works the same way in the other
    // state.
    m_textSelected = text;
    if (m_button && m_button->isChecked())
        m_button->setText(filetext::caption(text));
}

void VisButtonExt::setTextUnselected(QString text)
{
    m_textUnselected = text;
    if (m_button && !m_button->isChecked())
        m_button->setText(filetext::caption(text));
}

void VisButtonExt::setStyleSheet(QStringList lines)
{
    // Joined without a separator, so that two empty lines count as no sheet; a newline between
    // them would make the result non-empty. A line holding one space still counts as a sheet.
    m_styleSheet = lines.join(QString()).isEmpty() ? QStringList() : lines;
    setNewStyle();
}

QColor VisButtonExt::darker(const QColor &color)
{
    // The floor at 0 keeps each part valid for QColor: (20, 100, 255) becomes (0, 72, 227). Alpha
    // is not carried over.
    auto lower = [](int part) { return part > visButtonExtShade ? part - visButtonExtShade : 0; };
    return QColor(lower(color.red()), lower(color.green()), lower(color.blue()));
}

QString VisButtonExt::generatedStyle(const QColor &background, const QColor &text)
{
    const QString light = background.name();
    const QString dark = darker(background).name();
    // The arguments follow the order %1 to %5. The default white background gives #ffffff and
    // #e3e3e3, swapped while pressed.
    return QString::fromLatin1(visButtonExtStyle).arg(light, dark, dark, light, text.name());
}

void VisButtonExt::setNewStyle()
{
    if (!m_button)
        return;
    m_button->setStyleSheet(m_styleSheet.isEmpty() ? generatedStyle(m_backgroundColor, m_textColor)
                                                   : m_styleSheet.join(QLatin1Char('\n')));
}

void VisButtonExt::toggled(bool checked)
{
    if (m_button)
        m_button->setText(filetext::caption(checked ? m_textSelected : m_textUnselected));
}

QVariant VisButtonExt::getVar(int idx)
{
    // Outside work, or with a button tag linked, there is no variable set: reads give 0 and
    // setVar() does nothing.
    return m_varSet ? m_varSet->value(idx) : 0;
}

void VisButtonExt::setVar(int idx, QVariant value)
{
    if (m_varSet)
        m_varSet->setValue(idx, value, fullName());
}

void VisButtonExt::refreshState()
{
    if (!m_button)
        return;
    // With no button tag the state is released. When a variable set is linked, the button is
    // therefore released first on each refresh, and the refresh script runs afterwards and can set
    // it again.
    const bool checked = m_buttonTag ? m_buttonTag->value() != 0 : false;
    if (m_button->isChecked() != checked)
        m_button->setChecked(checked);
    if (m_varSet)
        m_refreshScript.run();
}

void VisButtonExt::clicked(bool checked)
{
    // doAction() may run the event loop, and this visual may be deleted meanwhile. No member may
    // be touched after that call until self is checked.
    const QPointer<VisButtonExt> self(this);
    if (m_actionController.refuses(this))
        return;
    if (UserActionController *controller = m_actionController.controller()) {
        const bool agreed =
            controller->doAction(this, UserActionController::buttonParams(m_ctrlInfo, m_textUnselected));
        // After a refusal the button stays as the click left it until the next refresh shows the
        // tag again.
        if (!self || !agreed)
            return;
    }
    // The tag is tested only now, because a stop of the work during the question clears it. With
    // the default values a press writes 1 and a release 0. A button that is not checkable reports
    // false on each click, so it writes m_valUnselected.
    if (m_buttonTag)
        m_buttonTag->setValue(checked ? m_valSelected : m_valUnselected);
    if (m_varSet)
        m_cmdScript.run();
}

void VisButtonExt::start(ProcessController *controller)
{
    m_processController = controller;
    // The unique connection keeps a repeated start from refreshing twice per cycle.
    if (controller)
        connect(controller, &ProcessController::refresh, this, &VisButtonExt::refreshState, Qt::UniqueConnection);
    // One link serves both uses: the cast that does not fit gives null. If neither fits, a click
    // still asks the controller but writes nothing and runs no script.
    Component *target = m_equipmentLink.object();
    m_buttonTag = qobject_cast<EqButton *>(target);
    m_varSet = qobject_cast<EqVarSet *>(target);
    m_actionController.resolve(m_controllerLink, this);
    m_cmdScript.prepare(m_button);
    m_refreshScript.prepare(m_button);
    VisBase::start(controller);
}

void VisButtonExt::workStop()
{
    m_buttonTag = nullptr;
    m_varSet = nullptr;
    m_actionController.clear();
    m_cmdScript.stop();
    m_refreshScript.stop();
    // The refresh connection has the controller as sender: the base does not cut it.
    if (m_processController)
        disconnect(m_processController, &ProcessController::refresh, this, &VisButtonExt::refreshState);
    m_processController = nullptr;
    VisBase::workStop();
}

bool VisButtonExt::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisButtonExt::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    VisButton::matchCaptionsSearch(this, {m_textSelected, m_textUnselected},
                                   qobject_cast<EqBase *>(m_equipmentLink.object()), pattern, flags, result);
}

void VisButtonExt::copyContentTo(Component *target)
{
    // The base part is copied before the type check, so a target of another class still receives
    // it.
    VisBase::copyContentTo(target);
    auto *copy = qobject_cast<VisButtonExt *>(target);
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setSize(size());
    copy->setTextSelected(m_textSelected);
    copy->setTextUnselected(m_textUnselected);
    copy->setEquipment(m_equipmentLink);
    copy->setController(m_controllerLink);
    copy->setCtrlInfo(m_ctrlInfo);
}
