/*
 * Maps numbers to pixmaps and hands the chosen one to the widget. Setting the names fills a map
 * ordered by number, and every display goes through showPicture(), which skips a number already
 * shown. A refresh does nothing until start() has resolved the variable set; from then on either
 * the script or the variable picks the number. The widget is held by a guarded pointer, so the
 * accessors return defaults once it is gone.
 */
#include "visual/visdynamicpic.h"

#include "app/wemimagebox.h"
#include "core/processcontroller.h"
#include "equipment/eqvarset.h"
#include "visual/viscontainer.h"

VisDynamicPic::VisDynamicPic(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisDynamicPicWdg)
    , m_script(this, QString())
    , m_fallback(WemImageBox::badImage())
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisDynamicPicWdg::mouseRelease, this, &VisBase::activated);
    // The map is still empty here, so this puts the fallback picture into the new widget.
    showPicture(0);
}

VisDynamicPic::~VisDynamicPic() = default;

QPoint VisDynamicPic::pos() const
{
    return m_widget ? m_widget->pos() : QPoint();
}

QSize VisDynamicPic::size() const
{
    return m_widget ? m_widget->size() : QSize();
}

bool VisDynamicPic::autoSize() const
{
    return m_widget ? m_widget->autoSize() : true;
}

QPoint VisDynamicPic::zeroPoint() const
{
    return m_widget ? m_widget->zeroPoint() : QPoint();
}

QPixmap VisDynamicPic::pictureOf(int number) const
{
    return m_pictures.value(number, m_fallback);
}

void VisDynamicPic::setPos(QPoint pos)
{
    if (m_widget)
        m_widget->move(pos);
}

void VisDynamicPic::setSize(QSize size)
{
    if (m_widget)
        m_widget->setStoredSize(size);
}

void VisDynamicPic::setAutoSize(bool autoSize)
{
    if (m_widget)
        m_widget->setAutoSize(autoSize);
}

void VisDynamicPic::setZeroPoint(QPoint zeroPoint)
{
    if (m_widget)
        m_widget->setZeroPoint(zeroPoint);
}

void VisDynamicPic::setImagesNames(QStringList imagesNames)
{
    m_imagesNames = imagesNames;
    m_pictures.clear();
    for (const QString &entry : imagesNames) {
        // Only the first "=" splits: "2=a=b.png" gives number 2 and name "a=b.png". The number is
        // trimmed, the name is not.
        const int sign = entry.indexOf(QLatin1Char('='));
        // An entry without "=" is a number without a name: the loader's bad picture.
        const QString numberText = sign < 0 ? entry : entry.left(sign);
        const QString name = sign < 0 ? QString() : entry.mid(sign + 1);
        bool ok = false;
        int number = numberText.trimmed().toInt(&ok, 10);
        // Text that is no number counts as 0, so it shares the key with a real "0=" entry.
        if (!ok)
            number = 0;
        QPixmap picture;
        // Names that lead out of the images folder are refused (and logged) there.
        WemImageBox::loadNamedPixmap(name, name, picture);
        // A repeated number replaces the earlier picture: after "3=a" and "3=b" the map holds b.
        m_pictures.insert(number, picture);
    }
    showFirstPicture();
}

void VisDynamicPic::setImageSize(QSize imageSize)
{
    m_imageSize = imageSize;
    showFirstPicture();
}

void VisDynamicPic::showFirstPicture()
{
    // The same number may now stand for another picture or size; without this reset showPicture()
    // would return early and leave the old one on screen.
    m_shownValid = false;
    showPicture(m_pictures.isEmpty() ? 0 : m_pictures.firstKey());
}

void VisDynamicPic::showPicture(int aNum)
{
    if (!m_widget)
        return;
    if (m_shownValid && m_shown == aNum)
        return;
    auto found = m_pictures.constFind(aNum);
    // The fallback goes in at its own size; imageSize applies only to pictures found in the map.
    if (found == m_pictures.constEnd())
        m_widget->setPicture(m_fallback);
    else
        m_widget->setPicture(WemImageBox::scaledToImageSize(found.value(), m_imageSize));
    m_shown = aNum;
    m_shownValid = true;
}

QVariant VisDynamicPic::getVar(int idx)
{
    return m_varSet ? m_varSet->value(idx) : 0;
}

void VisDynamicPic::setVar(int idx, QVariant value)
{
    if (m_varSet)
        m_varSet->setValue(idx, value, fullName());
}

void VisDynamicPic::refreshState()
{
    // Without a variable set the script does not run either, even if it never reads a variable.
    if (!m_varSet)
        return;
    if (m_script.isPresent()) {
        m_script.run();
        return;
    }
    showPicture(m_varSet->value(m_varIndex));
}

void VisDynamicPic::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    m_varSet = qobject_cast<EqVarSet *>(m_varSetLink.object());
    m_script.prepare(nullptr);
}

void VisDynamicPic::workStop()
{
    m_script.stop();
    VisBase::workStop();
}

bool VisDynamicPic::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisDynamicPic::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisDynamicPic *>(target);
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setSize(size());
    // The copy loads the pictures again from their names and scales them by its own imageSize.
    copy->setImagesNames(m_imagesNames);
    copy->setEqVarSet(m_varSetLink);
    copy->setVarIndex(m_varIndex);
    copy->setScript(script());
}
