/*
 * Shows one of four state pixmaps in an owned widget and swaps it when the linked machine's run
 * state changes. A new image name reloads the pixmaps from file names derived from it, while a new
 * scale only repaints. start() resolves the equipment link into a guarded pointer; each refresh
 * then maps the run state to an index and repaints when that differs from the index shown. Reloads
 * repaint from the same index, so edits do not disturb the displayed state.
 */
#include "visual/vismcha.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "equipment/eqmachine.h"
#include "equipment/vismachwidget.h"
#include "visual/visdeviceproblems.h"

VisMCHA::VisMCHA(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMachWidget)
{
    setOwnedWidget(m_widget);
    m_widget->setSize(100, 100);
    // During construction the virtual stateFileNames() resolves to this class's version, so a
    // subclass with other file names needs its own loadPictures() call.
    loadPictures();
    connect(m_widget, &VisMachWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisMCHA::widget()
{
    return m_widget;
}

QStringList VisMCHA::pictureFileNames(const QString &imageName)
{
    // "png/valve" names png files in the sub-folder png; a leading "/" is no sub-folder.
    const int slash = imageName.indexOf(QLatin1Char('/'));
    // "png/valve" has its slash at 3, so the files are "png/valve_1.png" to "png/valve_4.png".
    // "valve" (-1) and "/valve" (0) both take the default extension.
    const QString extension = slash >= 1 ? imageName.left(slash) : WemImageBox::defaultExtension();
    QStringList names;
    for (int i = 1; i <= 4; ++i)
        names << imageName + QStringLiteral("_%1.").arg(i) + extension;
    return names;
}

// States 0, 1 and 3 map to themselves; 2 and every value outside the range share picture 2, so the
// result is a valid array index for any input.
int VisMCHA::pictureIndex(int runState)
{
    switch (runState) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 3;
    default:
        return 2;
    }
}

void VisMCHA::setImageName(const QString &name)
{
    m_imageName = name;
    loadPictures();
}

QStringList VisMCHA::stateFileNames() const
{
    return pictureFileNames(m_imageName);
}

EqMachine *VisMCHA::linkedMachine() const
{
    return qobject_cast<EqMachine *>(m_equipment.object());
}

int VisMCHA::unboundPictureIndex() const
{
    return 2;
}

void VisMCHA::loadPictures()
{
    const QStringList names = stateFileNames();
    for (int i = 0; i < 4; ++i)
        WemImageBox::loadNamedPixmap(m_imageName, names.at(i), m_pictures[i]);
    showCurrentPicture();
}

void VisMCHA::showPicture(int index)
{
    m_widget->setPixmap(WemImageBox::scaledToImageSize(m_pictures[index], m_imageSize));
}

void VisMCHA::showCurrentPicture()
{
    // A running machine keeps its running picture when the engineer changes the name or
    // the scale: the next refresh repaints only on a change of state.
    showPicture(m_shownIndex >= 0 ? m_shownIndex : 0);
}

void VisMCHA::refreshState()
{
    // The guarded pointer turns null when the machine is destroyed, so the next refresh falls back
    // to the unbound picture.
    const int index = m_machine ? pictureIndex(m_machine->runState()) : unboundPictureIndex();
    if (index == m_shownIndex)
        return;
    showPicture(index);
    m_shownIndex = index;
}

void VisMCHA::setImageSize(QSize size)
{
    m_imageSize = size;
    showCurrentPicture();
}

QSize VisMCHA::size() const
{
    return m_widget->size();
}

void VisMCHA::setSize(QSize size)
{
    m_widget->setSize(size.width(), size.height());
}

bool VisMCHA::autoSize() const
{
    return m_widget->autoSize();
}

void VisMCHA::setAutoSize(bool on)
{
    m_widget->setAutoSize(on);
}

QPoint VisMCHA::zeroPoint() const
{
    return m_widget->zeroPoint();
}

void VisMCHA::setZeroPoint(QPoint point)
{
    m_widget->setZeroPoint(point.x(), point.y());
}

QPoint VisMCHA::pos()
{
    return widgetPos();
}

void VisMCHA::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisMCHA::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisMCHA::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // Set before the base start, so whatever that triggers already finds this start's machine.
    m_machine = linkedMachine();
    VisSubUnit::start(controller);
}

QList<ComponentProblem> VisMCHA::problems(int kind)
{
    // Asks the link afresh instead of using m_machine, so the answer does not depend on an earlier
    // start.
    return deviceProviderProblems(this, linkedMachine(), kind);
}

void VisMCHA::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisMCHA *>(target);
    if (!other)
        return;
    other->m_widget->setSize(m_widget->width(), m_widget->height());
    other->m_widget->setAutoSize(m_widget->autoSize());
    // Going through the setter makes the target load its own four pixmaps. The shown index and the
    // resolved machine stay behind, as they belong to a start of each object.
    other->setImageName(m_imageName);
    other->setImageSize(m_imageSize);
    other->setZeroPoint(zeroPoint());
    other->setEquipment(m_equipment);
}

bool VisMCHA::canAddAction(WemAction *action)
{
    return !hasAction(action);
}
