#include "visual/visbunker.h"

#include "app/visualproject.h"
#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "equipment/vismachwidget.h"
#include "visual/bunkerstatecontroller.h"
#include "visual/bunkupdateui.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>


VisBunker::VisBunker(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMachWidget)
{
    setOwnedWidget(m_widget);
    m_widget->setSize(100, 100);
    connect(m_widget, &VisMachWidget::mouseRelease, this, &VisBase::activated);
    connect(m_widget, &VisMachWidget::mouseDoubleClick, this, &VisBunker::update_bunker);
    loadPictures();
}

QWidget *VisBunker::widget()
{
    return m_widget;
}

QSize VisBunker::size() const
{
    return m_widget->size();
}

void VisBunker::setSize(QSize size)
{
    m_widget->setSize(size.width(), size.height());
}

bool VisBunker::autoSize() const
{
    return m_widget->autoSize();
}

void VisBunker::setAutoSize(bool on)
{
    m_widget->setAutoSize(on);
}

QPoint VisBunker::zeroPoint() const
{
    return m_widget->zeroPoint();
}

void VisBunker::setZeroPoint(QPoint point)
{
    m_widget->setZeroPoint(point.x(), point.y());
}

QString VisBunker::stateFileName(const QString &imageName, int k)
{
    const int slash = imageName.indexOf(QLatin1Char('/'));
    const QString extension = slash >= 1 ? imageName.left(slash) : WemImageBox::defaultExtension();
    return imageName + QStringLiteral("_%1.").arg(k) + extension;
}

void VisBunker::loadPictures()
{
    // A picture that cannot be loaded holds the loader's bad-image picture.
    for (int k = 0; k < StateCount; ++k)
        WemImageBox::loadNamedPixmap(m_imageName, stateFileName(m_imageName, k), m_pictures[k]);
    showState(0);
}

void VisBunker::showState(int state)
{
    const QPixmap &picture = m_pictures[state >= 0 && state < StateCount ? state : 0];
    m_widget->setPixmap(WemImageBox::scaledToImageSize(picture, m_imageSize));
}

void VisBunker::setImageName(QString name)
{
    m_imageName = name;
    loadPictures();
    // The pictures changed under the state shown: show the current one again.
    if (m_shownState != -1)
        showState(m_shownState);
}

void VisBunker::setImageSize(QSize size)
{
    m_imageSize = size;
    showState(m_shownState);
}

QPoint VisBunker::pos()
{
    return widgetPos();
}

void VisBunker::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisBunker::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

QList<ComponentProblem> VisBunker::problems(int kind)
{
    if (kind != 0 && kind != 2)
        return {};
    if (m_stateController || qobject_cast<BunkerStateController *>(m_controllerLink.object()))
        return {};
    return {ComponentProblem{fullName(), QString(), QStringLiteral("не указан DataProvider"), QString()}};
}

void VisBunker::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    m_stateController = qobject_cast<BunkerStateController *>(m_controllerLink.object());
    VisSubUnit::start(controller);
}

void VisBunker::workStop()
{
    m_bunkerKnown = false;
    VisSubUnit::workStop();
}

void VisBunker::refreshState()
{
    int state = 0;
    if (m_stateController) {
        if (!m_bunkerKnown) {
            // The look-up runs off the GUI thread: the state shows in a cycle after its
            // answer has come.
            m_bunkerKnown = m_stateController->hasBunker(m_bunkName);
            if (!m_bunkerKnown)
                return;
        }
        if (m_stateController->isConnected()) {
            state = m_stateController->get_state(m_bunkName, int(m_bunkType));
            // A start check that could not read the state: looked up again next cycle.
            if (state == BunkerStateController::UnknownState)
                m_bunkerKnown = false;
        } else {
            m_bunkerKnown = false;
            state = 0;
        }
    }
    if (state != m_shownState) {
        showState(state);
        m_shownState = state;
    }
}

void VisBunker::update_bunker()
{
    if (!m_stateController || !m_stateController->isConnected())
        return;
    VisualProject *project = visualProject();
    // The state gates route starts: only a logged-in operator changes it.
    if (!project || project->user()->kind == 0)
        return;
    // Its parent window may go while it is open, and the dialog with it.
    const QPointer<BunkUpdateUI> dialog = new BunkUpdateUI(QApplication::activeWindow());
    dialog->nameLabel()->setText(filetext::caption(m_bunkName));
    dialog->stateBox()->setCurrentIndex(m_shownState >= 0 && m_shownState < StateCount ? m_shownState : -1);
    const QPointer<VisBunker> self(this);
    const int result = WemModal::exec(dialog);
    if (!dialog)
        return;
    const int state = dialog->stateBox()->currentIndex();
    delete dialog;
    // The project may have gone while the dialog was open.
    if (!self || !m_stateController)
        return;
    if (result == QDialog::Accepted && state >= 0)
        m_stateController->setBunkerState(m_bunkName, state, int(m_bunkType));
}

void VisBunker::replaceInName(const QString &from, const QString &to, int flags)
{
    VisSubUnit::replaceInName(from, to, flags);
    // Read by people beside the label (the state dialog, the journal): renamed as the
    // label's text is, so that the two keep naming the same bunker.
    replaceNamePart(m_bunkName, from, to, flags);
    underscoresToDots(m_bunkName, flags);
}

void VisBunker::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisBunker *>(target);
    if (!other)
        return;
    other->m_widget->setSize(m_widget->storedSize().width(), m_widget->storedSize().height());
    other->setAutoSize(autoSize());
    other->setImageName(m_imageName);
    other->setImageSize(m_imageSize);
    other->setZeroPoint(zeroPoint());
    other->m_controllerLink = m_controllerLink;
    other->m_bunkName = m_bunkName;
    other->m_bunkType = m_bunkType;
}
