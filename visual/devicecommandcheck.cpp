#include "visual/devicecommandcheck.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemdataprovider.h"
#include "core/vismessagedialog.h"
#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"
#include "providers/comm/iwemcurrenttag.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

class PlantInputWheelFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        // Not accepted: the application hands the notch on to the parents.
        event->ignore();
        return true;
    }
};

// The keys a closed combo box turns into a choice of another item.
bool choosesInAClosedList(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Down:
        // Alt+Down opens the list: a choice in it is deliberate.
        return !(key->modifiers() & Qt::AltModifier);
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        // The search: a typed text chooses the next item that starts with it.
        return !key->text().isEmpty();
    }
}

class PlantListKeyFilter : public QObject
{
public:
    explicit PlantListKeyFilter(QComboBox *list)
        : QObject(list)
        , m_list(list)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        bool chooses = false;
        if (event->type() == QEvent::KeyPress)
            chooses = choosesInAClosedList(static_cast<QKeyEvent *>(event));
        else if (event->type() == QEvent::InputMethod)
            // A text composed by an input method searches the list as a typed one does.
            chooses = !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty();
        // The open list takes its keys in a window of its own.
        if (!chooses || watched != m_list || m_list->view()->isVisible())
            return QObject::eventFilter(watched, event);
        // Not accepted: the application hands a key on to the parents.
        event->ignore();
        return true;
    }

private:
    QComboBox *m_list;
};

} // namespace

DeviceCommandCheck::Result DeviceCommandCheck::check(const EqBase *device, const QString &tagName,
                                                     const EqTagBinding *source)
{
    if (!device)
        return NoProvider;
    auto *tags = qobject_cast<IWemCurrentTag *>(device->effectiveDataProvider());
    if (!tags || !tags->isReady())
        return NoProvider;
    const int index = tags->tagIndex(tagName);
    // -2: the provider has not loaded its tag list yet, so nothing can be written.
    if (index == -2)
        return NoProvider;
    if (index < 0)
        return NoTag;
    if (source && !source->wasRead())
        return NotRead;
    return Reachable;
}

QString DeviceCommandCheck::refusalText(Result result, const QString &tagName)
{
    switch (result) {
    case Reachable:
        return QString();
    case NoProvider:
        return QStringLiteral("Нет связи с контроллером. Команда не отправлена.");
    case NoTag:
        return QStringLiteral("Тег \"%1\" не найден. Команда не отправлена.").arg(tagName);
    case NotRead:
        return QStringLiteral("Состояние устройства ещё не прочитано после восстановления связи. "
                              "Команда не отправлена.");
    }
    return QString();
}

bool DeviceCommandCheck::confirm(const EqBase *device, const QString &tagName, QWidget *parent,
                                 const EqTagBinding *source)
{
    const Result result = check(device, tagName, source);
    if (result == Reachable)
        return true;
    logWarning(QStringLiteral("%1: команда на тег \"%2\" не отправлена (%3)")
                   .arg(device ? filetext::cut(device->fullName()) : QStringLiteral("-"), filetext::cut(tagName),
                        result == NoTag     ? QStringLiteral("тег не найден")
                        : result == NotRead ? QStringLiteral("регистр не прочитан")
                                            : QStringLiteral("нет связи")),
               WEM_SENDER);
    VisMessageDialog::warning(refusalText(result, tagName), QStringLiteral("WEM"), parent);
    return false;
}

void DeviceCommandCheck::refuseWheel(QWidget *input)
{
    if (!input)
        return;
    input->installEventFilter(new PlantInputWheelFilter(input));
    if (input->focusPolicy() == Qt::WheelFocus)
        input->setFocusPolicy(Qt::StrongFocus);
}

void DeviceCommandCheck::refuseBrowsing(QComboBox *list)
{
    if (!list)
        return;
    refuseWheel(list);
    list->installEventFilter(new PlantListKeyFilter(list));
}
