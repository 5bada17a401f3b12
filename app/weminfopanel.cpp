/*
 * Shows one alarm message in two labels and takes clicks on them. start() turns the stored links
 * into objects and starts the timer; from then on each tick of UpdateInfoPanel asks the module for
 * its top message and rebuilds both labels. The message drawn last stays in m_shown, and a click
 * confirms that one through MouseEvent before sendEqMessage writes to the variable set. workStop()
 * ends the ticks.
 */
#include "app/weminfopanel.h"

#include "app/weminfopanellabel.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemtimer.h"
#include "equipment/eqvarset.h"
#include "messages/messageprocessmodul.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/messageschemewem.h"

#include <QHBoxLayout>
#include <QPalette>

namespace {

// palette() gives a copy, so it has to be set back. A child widget paints no background of its own
// unless autoFillBackground is on, and the Window brush would then not show.
void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color, Qt::SolidPattern));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void styleLabel(WemInfoPanelLabel *label)
{
    label->setFixedHeight(30);
    label->setAlignment(Qt::AlignTop);
    // The texts are built here as markup; the message text in them is escaped.
    label->setTextFormat(Qt::RichText);
    setBackground(label, QColor(Qt::gray));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

// The text goes into the markup as it is, so the caller must have escaped it. The "#" is written
// here, in front of what colorToHex returns.
QString colouredBold(const QColor &color, const QString &escapedText)
{
    return QStringLiteral("<b><font color=#") + colorToHex(color) + QStringLiteral(">") + escapedText
           + QStringLiteral("</font></b>");
}

} // namespace

WemInfoPanel::WemInfoPanel(QObject *parent)
    : VisContainer(parent)
    , m_panel(new QWidget)
    , m_timeLabel(new WemInfoPanelLabel)
    , m_textLabel(new WemInfoPanelLabel)
    , m_timer(new WemTimer(this))
{
    setOwnedWidget(m_panel);
    setBackground(m_panel, QColor(Qt::gray));
    m_panel->setFixedHeight(30);
    // Being the layout of m_panel, it makes the labels children of m_panel as they are added, so
    // they are deleted with it.
    auto *layout = new QHBoxLayout(m_panel);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    styleLabel(m_timeLabel);
    // With the time held at 150 pixels, the message text gets the remaining width.
    m_timeLabel->setFixedWidth(150);
    m_timeLabel->setText(QStringLiteral("<DIV style=\"color: #FF0000; height:100%\"><B></B></DIV>"));
    styleLabel(m_textLabel);
    layout->addWidget(m_timeLabel);
    layout->addWidget(m_textLabel);
    m_timer->setInterval(updateIntervalMs);
    connect(m_timer, &WemTimer::timeout, this, &WemInfoPanel::UpdateInfoPanel);
}

WemInfoPanel::WemInfoPanel()
    : WemInfoPanel(nullptr)
{
}

WemInfoPanel::~WemInfoPanel() = default;

QFont WemInfoPanel::font() const
{
    return m_panel->font();
}

bool WemInfoPanel::hasOwnFont() const
{
    // Qt sets WA_SetFont when a font is set on the widget itself, not when one is inherited.
    return m_panel && m_panel->testAttribute(Qt::WA_SetFont);
}

void WemInfoPanel::setFont(const QFont &font)
{
    m_panel->setFont(font);
}

void WemInfoPanel::applyGreyBackground()
{
    setBackground(m_panel, QColor(Qt::gray));
}

void WemInfoPanel::start(ProcessController *controller)
{
    Q_UNUSED(controller)
    m_module = qobject_cast<MessageProcessModul *>(m_messageModuleLink.object());
    // A link to nothing or to an object of another class gives null here, and the ticks or clicks
    // that need it then do nothing. A link changed during the run counts from the next start.
    m_varSet = qobject_cast<EqVarSet *>(m_eqVarSetLink.object());
    m_running = true;
    applyGreyBackground();
    // Unique: a panel started again must not acknowledge twice per click.
    connect(m_timeLabel, &WemInfoPanelLabel::MouseReleaseEvent, this, &WemInfoPanel::MouseEvent, Qt::UniqueConnection);
    connect(m_textLabel, &WemInfoPanelLabel::MouseReleaseEvent, this, &WemInfoPanel::MouseEvent, Qt::UniqueConnection);
    // Slots run in the order they were connected: the message is confirmed first, then the
    // variables are written.
    connect(m_timeLabel, &WemInfoPanelLabel::MouseReleaseEvent, this, &WemInfoPanel::sendEqMessage,
            Qt::UniqueConnection);
    connect(m_textLabel, &WemInfoPanelLabel::MouseReleaseEvent, this, &WemInfoPanel::sendEqMessage,
            Qt::UniqueConnection);
    m_timer->start();
}

void WemInfoPanel::workStop()
{
    m_running = false;
    // Only the panel behind the labels turns grey; they keep the text and colours of the last
    // update.
    applyGreyBackground();
    m_timer->stop();
}

bool WemInfoPanel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && container->isStructural() && nestsWithinBound(parent, this);
}

void WemInfoPanel::copyContentTo(Component *target)
{
    VisContainer::copyContentTo(target);
    auto *panel = qobject_cast<WemInfoPanel *>(target);
    if (!panel)
        return;
    // The links are copied, not the objects found through them: the copy looks those up in its own
    // start().
    panel->setMessageModule(m_messageModuleLink);
    panel->setEqVarSet(m_eqVarSetLink);
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        panel->setFont(font());
}

void WemInfoPanel::UpdateInfoPanel()
{
    if (!m_module)
        return;
    m_shown = m_module->topActiveMessage();
    if (!m_shown) {
        setBackground(m_timeLabel, QColor(192, 192, 192));
        setBackground(m_textLabel, QColor(192, 192, 192));
        m_timeLabel->setText(QString());
        m_textLabel->setText(QString());
        return;
    }
    // These codes serve a message without a scheme.
    int textCode = 3;
    int backgroundCode = 2;
    if (MessageSchemeWem *scheme = m_shown->scheme()) {
        textCode = scheme->textColorCode();
        backgroundCode = scheme->backgroundColorCode();
    }
    const QColor text = intToColor(textCode);
    const QColor background = intToColor(backgroundCode);
    // In state 1 the time label swaps its two colours on every second update. With m_blinkPhase
    // false it is inverted and the phase turns true; 300 ms later it is drawn normally, so a full
    // blink takes 600 ms. In other states the phase still flips but has no effect.
    const bool inverted = m_shown->state() == 1 && !m_blinkPhase;
    const QColor timeText = inverted ? background : text;
    setBackground(m_timeLabel, inverted ? text : background);
    setBackground(m_textLabel, background);
    m_blinkPhase = !m_blinkPhase;
    m_timeLabel->setText(
        colouredBold(timeText, m_shown->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    // The text comes from the message rules of the database: shown as text, never as
    // markup, and within the display bound (the panel lays it out at every blink).
    m_textLabel->setText(colouredBold(text, filetext::caption(m_shown->text()).toHtmlEscaped()));
}

void WemInfoPanel::MouseEvent()
{
    if (!m_running || !m_module)
        return;
    m_module->confirmMessage(m_shown);
    // Shows the result at once instead of at the next tick. This extra update flips the blink
    // phase too.
    UpdateInfoPanel();
}

void WemInfoPanel::sendEqMessage()
{
    if (!m_varSet)
        return;
    // Variables are addressed by their position in varNames(); an empty set writes nothing.
    const int count = m_varSet->varNames().size();
    for (int i = 0; i < count; ++i)
        m_varSet->setValue(i, 1);
}
