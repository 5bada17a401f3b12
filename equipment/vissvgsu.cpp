/*
 * Paints an SVG file from the images folder over a widget and passes the widget's mouse releases
 * on as activated(). The visual keeps the file name and decides whether it may be loaded; the
 * widget owns the renderer, and the renderer's validity alone decides whether anything is painted.
 * A change of name ends in either load or clear, and both repaint at once.
 */
#include "equipment/vissvgsu.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/classlogger.h"
#include "core/filetext.h"

#include <QPainter>
#include <QSvgRenderer>

VisSvgSUWidget::VisSvgSUWidget(QWidget *parent)
    : QWidget(parent)
    , m_renderer(new QSvgRenderer(this))
{
}

bool VisSvgSUWidget::load(const QString &fileName)
{
    // A failed load leaves the renderer empty, so the old picture goes too.
    const bool loaded = m_renderer->load(fileName);
    repaint();
    return loaded;
}

void VisSvgSUWidget::clear()
{
    // A fresh renderer without a file is not valid, which is how the picture is dropped:
    // hasPicture turns false and paintEvent draws nothing.
    delete m_renderer;
    m_renderer = new QSvgRenderer(this);
    repaint();
}

bool VisSvgSUWidget::hasPicture() const
{
    return m_renderer->isValid();
}

void VisSvgSUWidget::paintEvent(QPaintEvent *)
{
    if (!m_renderer->isValid())
        return;
    QPainter painter(this);
    painter.setViewport(rect());
    m_renderer->render(&painter, QRectF(rect()));
}

void VisSvgSUWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}

VisSvgSU::VisSvgSU(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisSvgSUWidget)
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisSvgSUWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisSvgSU::widget()
{
    return m_widget;
}

QSize VisSvgSU::size() const
{
    return m_widget->size();
}

void VisSvgSU::setSize(QSize size)
{
    m_widget->resize(size);
}

void VisSvgSU::setImageName(const QString &name)
{
    m_imageName = name;
    if (name.isEmpty()) {
        // There is no file to load without a name, but the previous picture still has to go.
        m_widget->clear();
        return;
    }
    if (!WemImageBox::isSafeName(name)) {
        logWarning(QStringLiteral("SVG picture name refused, it leads out of the images folder: \"%1\"").arg(filetext::cut(name)),
                   WEM_SENDER);
        m_widget->clear();
        return;
    }
    m_widget->load(imagesPath + name);
}

void VisSvgSU::refreshState()
{
}

QPoint VisSvgSU::pos()
{
    return widgetPos();
}

void VisSvgSU::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisSvgSU::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisSvgSU::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    // The base part is copied to whatever the target is; the cast below needs exactly this class.
    if (!target || target->metaObject() != metaObject())
        return;
    auto *other = static_cast<VisSvgSU *>(target);
    other->m_widget->resize(m_widget->size());
    // Goes through the setter, so the copy checks the name again and loads the file into its own
    // renderer.
    other->setImageName(m_imageName);
}
