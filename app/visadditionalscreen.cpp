#include "app/visadditionalscreen.h"

#include "app/visualprojectwidget.h"
#include "app/visworkplace.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemfunctions.h"
#include "core/wemsettings.h"
#include "equipment/equipmentunit.h"
#include "visual/visuniteditor.h"

namespace {

const QString additionalScreenKeyGeometry = QStringLiteral("Geometry");

} // namespace

VisAdditionalScreen::VisAdditionalScreen(QObject *parent) : VisualProject(parent) {}

void VisAdditionalScreen::setup(VisualProject *main, int number)
{
    m_mainProject = main;
    if (!main)
        return;
    main->copyContentTo(this);
    setUserInfoProvider(main->userInfoProvider());
    // The operator place is the main screen's: card confirmations, journal records and
    // the components hidden at this place must be the same on both screens.
    setCardReader(main->cardReader());
    setPlace(main->place());
    copyPlaceOf(*main);
    setObjectName(main->objectName() + QLatin1Char('_') + QString::number(number));
    setRunInFullScreen(main->runInFullScreen());
    rebindEditors(this);
}

void VisAdditionalScreen::rebindEditors(Component *object)
{
    if (!object)
        return;
    for (int i = 0; i < object->childCount(); ++i)
        rebindEditors(object->child(i));
    if (auto *editor = qobject_cast<VisUnitEditor *>(object)) {
        Component *found = copyOf(editor->visOwner().object());
        editor->setVisOwner(found ? WemLink(found) : WemLink());
    } else if (auto *place = qobject_cast<VisWorkPlace *>(object)) {
        WemLinkList hidden;
        for (const WemLink &link : place->hideComps()) {
            if (Component *found = copyOf(link.object()))
                hidden.append(WemLink(found));
        }
        place->setHideComps(hidden);
    }
}

Component *VisAdditionalScreen::copyOf(Component *original)
{
    // A link outside the main screens has nothing to point to in the copy.
    if (!original || !m_mainProject || original == m_mainProject)
        return nullptr;
    const QObject *above = original->parent();
    while (above && above != m_mainProject)
        above = above->parent();
    if (!above)
        return nullptr;
    return findByRelativePath(this, relativePath(m_mainProject, original));
}

void VisAdditionalScreen::start(ProcessController *controller)
{
    m_screenController = controller;
    // Not the project's own start: this screen neither loads the operator place's
    // settings nor logs anyone in; it only shows.
    VisContainer::start(controller);
    // The copied work places apply the main screen's place.
    emit settingsLoaded(this);
    loadGeometry();
    if (controller)
        connect(this, &VisualProject::stopRun, controller, &ProcessController::workStopRequest, Qt::UniqueConnection);
    if (VisualProjectWidget *window = projectWidget()) {
        window->setWindowTitle(filetext::cut(title()) + QStringLiteral("(2)"));
        window->setRunMode();
        if (runInFullScreen())
            window->setWindowState(window->windowState() | Qt::WindowFullScreen);
        window->show();
    }
}

void VisAdditionalScreen::workStop()
{
    saveGeometry();
    // The copied visuals let go of the controller before the main project deletes them.
    VisContainer::workStop();
    if (m_screenController)
        disconnect(this, &VisualProject::stopRun, m_screenController, &ProcessController::workStopRequest);
    m_screenController = nullptr;
    m_mainProject = nullptr;
}

void VisAdditionalScreen::exitRequest()
{
    if (m_mainProject)
        m_mainProject->exitRequest();
    else
        VisualProject::exitRequest();
}

WemUser *VisAdditionalScreen::user()
{
    // Callers rely on a user object; once the main project has let go, this screen's own
    // (logged-out) one stands in.
    return m_mainProject ? m_mainProject->user() : VisualProject::user();
}

int VisAdditionalScreen::placeId() const
{
    return m_mainProject ? m_mainProject->placeId() : VisualProject::placeId();
}

void VisAdditionalScreen::loadGeometry()
{
    WemSettings *settings = m_screenController ? m_screenController->projectSettings() : nullptr;
    VisualProjectWidget *window = projectWidget();
    if (!settings || !window)
        return;
    const QVariant geometry = settings->value(fullName(), additionalScreenKeyGeometry, QVariant());
    if (geometry.isValid())
        placeOnScreen(window, geometry.toRect());
}

void VisAdditionalScreen::saveGeometry()
{
    WemSettings *settings = m_screenController ? m_screenController->projectSettings() : nullptr;
    VisualProjectWidget *window = projectWidget();
    if (!settings || !window)
        return;
    settings->setValue(fullName(), additionalScreenKeyGeometry, window->geometry());
    settings->sync();
}
