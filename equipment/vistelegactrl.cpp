/*
 * Shows a label that stands for one requested trolley position and gate, and marks by its
 * background whether that is the trolley's present request. sendCommand writes the pair to the
 * trolley; refreshState reads the trolley's request back and compares, so the colour follows the
 * trolley and not the click. A click itself emits just activated(). Both methods need the trolley
 * pointer, which start sets and workStop clears. The normal and the request background are kept
 * here, because the widget's palette holds only the one being shown.
 */
#include "equipment/vistelegactrl.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "equipment/devicepanelparts.h"
#include "equipment/eqtelega.h"
#include "visual/visdeviceproblems.h"

namespace {

QColor telegaCtrlRgb(int rgb)
{
    // The number is read as 0xRRGGBB and made opaque whatever its top byte: 0x00ff00 becomes
    // 0xff00ff00, a full green.
    return QColor::fromRgb(QRgb(rgb) | 0xff000000u);
}

} // namespace

VisTelegaCtrlWdg::VisTelegaCtrlWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(0);
    // Without this the label would not paint its Window colour, and the request mark would stay
    // invisible.
    setAutoFillBackground(true);
    setText(QStringLiteral("0"));
}

VisTelegaCtrl::VisTelegaCtrl(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisTelegaCtrlWdg)
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisTelegaCtrlWdg::mouseRelease, this, &VisBase::activated);
}

QWidget *VisTelegaCtrl::widget()
{
    return m_widget;
}

QSize VisTelegaCtrl::size() const
{
    return m_widget->size();
}

void VisTelegaCtrl::setSize(QSize size)
{
    m_widget->resize(size);
}

QString VisTelegaCtrl::text() const
{
    return m_widget->text();
}

void VisTelegaCtrl::setText(const QString &text)
{
    m_widget->setText(text);
}

QFont VisTelegaCtrl::font() const
{
    return m_widget->font();
}

bool VisTelegaCtrl::hasOwnFont() const
{
    // Qt sets this attribute when a font is given to the widget itself; a font merely inherited
    // from the parent or the application leaves it off.
    return m_widget && m_widget->testAttribute(Qt::WA_SetFont);
}

void VisTelegaCtrl::setFont(const QFont &font)
{
    m_widget->setFont(font);
}

QColor VisTelegaCtrl::textColor() const
{
    // The colour in effect, which may be inherited and not set on this widget.
    return m_widget->palette().color(QPalette::WindowText);
}

void VisTelegaCtrl::setTextColor(const QColor &color)
{
    DevicePanelParts::setColour(m_widget, QPalette::WindowText, color);
}

void VisTelegaCtrl::setTextColor(int rgb)
{
    setTextColor(telegaCtrlRgb(rgb));
}

void VisTelegaCtrl::setBackgroundColor(const QColor &color)
{
    // Kept apart from what is shown, so that refreshState can return to it after the request
    // colour.
    m_backgroundColor = color;
    showBackground(color);
}

void VisTelegaCtrl::setBackgroundColor(int rgb)
{
    setBackgroundColor(telegaCtrlRgb(rgb));
}

void VisTelegaCtrl::setReqPosColor(const QColor &color)
{
    // Nothing is repainted here; the colour appears when refreshState next finds the request
    // matching.
    m_reqPosColor = color;
}

void VisTelegaCtrl::setReqPosColor(int rgb)
{
    setReqPosColor(telegaCtrlRgb(rgb));
}

void VisTelegaCtrl::showBackground(const QColor &color)
{
    // An invalid colour stands for "none of its own".
    if (color.isValid()) {
        DevicePanelParts::setColour(m_widget, QPalette::Window, color);
        return;
    }
    // No colour of its own: the background is inherited again (the page's, or the
    // application's), also after the request colour was shown.
    QPalette palette = m_widget->palette();
    // In the resolve mask each colour role has a bit that says it was set on this widget. Clearing
    // only the Window bit (role 10, 0x400) keeps the others: a mask of 0x401, text and background,
    // becomes 0x001, so the text colour survives.
    palette.resolve(palette.resolve() & ~(1u << QPalette::Window));
    m_widget->setPalette(palette);
}

bool VisTelegaCtrl::autoFillBackground() const
{
    return m_widget->autoFillBackground();
}

void VisTelegaCtrl::setAutoFillBackground(bool on)
{
    m_widget->setAutoFillBackground(on);
}

QFrame::Shadow VisTelegaCtrl::shadow() const
{
    return m_widget->frameShadow();
}

void VisTelegaCtrl::setShadow(QFrame::Shadow shadow)
{
    // A control without a frame has no shadow (0), which no key names: the project file
    // stores it empty and reads it back as -1. Only a real shadow is taken, else -1 would
    // set every shadow bit of the frame style.
    if (shadow != QFrame::Plain && shadow != QFrame::Raised && shadow != QFrame::Sunken)
        return;
    m_widget->setFrameShadow(shadow);
}

QFrame::Shape VisTelegaCtrl::shape() const
{
    return m_widget->frameShape();
}

void VisTelegaCtrl::setShape(QFrame::Shape shape)
{
    m_widget->setFrameShape(shape);
}

Qt::Alignment VisTelegaCtrl::alignment() const
{
    return m_widget->alignment();
}

void VisTelegaCtrl::setAlignment(Qt::Alignment alignment)
{
    m_widget->setAlignment(alignment);
}

bool VisTelegaCtrl::wordWrap() const
{
    return m_widget->wordWrap();
}

void VisTelegaCtrl::setWordWrap(bool on)
{
    m_widget->setWordWrap(on);
}

EqTelega *VisTelegaCtrl::linkedTrolley() const
{
    return qobject_cast<EqTelega *>(m_equipment.object());
}

void VisTelegaCtrl::sendCommand()
{
    // Outside the time between start and workStop, or once the trolley object is gone, the pointer
    // is null and the command is dropped.
    if (EqTelega *trolley = m_trolley) {
        trolley->setReqPos(m_reqPos);
        trolley->setReqZdv(m_reqZdv);
    }
}

void VisTelegaCtrl::refreshState()
{
    EqTelega *trolley = m_trolley;
    if (!trolley)
        return;
    // Both parts must match: a control for position 3 with gate 2 stays unmarked while the
    // trolley's request is position 3 with gate 1. Controls with the same pair are marked
    // together.
    const bool requested = trolley->reqPos() == m_reqPos && trolley->reqZdv() == m_reqZdv;
    // If the chosen colour is invalid, showBackground falls back to the inherited background.
    showBackground(requested ? m_reqPosColor : m_backgroundColor);
}

QPoint VisTelegaCtrl::pos()
{
    return widgetPos();
}

void VisTelegaCtrl::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisTelegaCtrl::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisTelegaCtrl::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // sendCommand and refreshState work with this pointer, while problems resolves the link itself
    // and so gives its answer before the start too.
    m_trolley = linkedTrolley();
    VisSubUnit::start(controller);
}

void VisTelegaCtrl::workStop()
{
    m_trolley = nullptr;
    VisSubUnit::workStop();
}

QList<ComponentProblem> VisTelegaCtrl::problems(int kind)
{
    return deviceProviderProblems(this, linkedTrolley(), kind, QStringLiteral("нет DataProvider"));
}

void VisTelegaCtrl::copyContentTo(Component *target)
{
    // Not the base copy: children and actions stay where they are.
    auto *other = qobject_cast<VisTelegaCtrl *>(target);
    // The cast also accepts classes derived from this one; for other targets nothing at all is
    // copied.
    if (!other)
        return;
    other->setPos(m_widget->pos());
    other->setSize(size());
    other->setText(text());
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        other->setFont(font());
    other->setTextColor(textColor());
    // The stored colour is taken, not the one on screen, so a copy made while the request colour
    // is shown still gets the normal background.
    other->setBackgroundColor(m_backgroundColor);
    other->setReqPosColor(m_reqPosColor);
    other->setAutoFillBackground(autoFillBackground());
    other->setShadow(shadow());
    other->setShape(shape());
    other->setAlignment(alignment());
    other->setWordWrap(wordWrap());
    other->setEquipment(m_equipment);
    other->setReqPos(m_reqPos);
    other->setReqZdv(m_reqZdv);
}
