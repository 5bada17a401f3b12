/*
 * Holds who is logged in and answers what that user may do. The kind picks the path: 1 looks the
 * number up in the right flags, 2 puts the operation's name and the work place to the rule
 * functions, and anything else is refused. setClassic and setExtended set the kind along with the
 * data it needs, and clear goes back to kind 0.
 */
#include "core/wemuser.h"

#include "core/classlogger.h"
#include "core/wemaccessdecision.h"
#include "core/wemfunctions.h"

const QStringList &userRightsList()
{
    // Position gives the right number, so a text inserted in the middle would renumber those after
    // it.
    static const QStringList rights = {
        QStringLiteral("Запуск машин (категория 1); *** зарезервировано ***"),
        QStringLiteral("Запуск машин (категория 2); *** зарезервировано ***"),
        QStringLiteral("Запуск/останов маршрутов; Разрешение на запуск и останов маршрутов"),
        QStringLiteral("Изменение параметров датчиков; Настройка порогов срабатывания датчиков, задержек и др. параметров"),
        QStringLiteral("Установка каналов; Разрешение на изменение адресов машин и датчиков"),
        QStringLiteral("Админ: Вход; Разрешение на вход в режим администрирования"),
        QStringLiteral("Разрешение править пользователя"),
        QStringLiteral("Учет продукта (оператор); Разрешение на изменение информации о хранении продукта"),
        QStringLiteral("Учет продукта (админ); Разрешение на изменение таблиц типов продукта и поставщиков"),
        QStringLiteral("Цепочки: Редактирование; Разрешение на редактирование цепочек"),
        QStringLiteral("Цепочки: Шаблоны; Разрешение на редактирование шаблонов цепочек"),
        QStringLiteral("Комментарии; Разрешение на добавление / изменение комментариев к на панелях управления устройств"),
        QStringLiteral("Установка параметров (специальная - 1)"),
        QStringLiteral("Сост.маршруты Ручное редактирование; Редактирование групп произвольных маршрутов"),
        QStringLiteral("Сост.маршруты Создание/Удаление маршрутов; Создание, удаление и изменение названия произвольных маршрутов"),
        QStringLiteral("Блокировка оборудования;Разрешение установки и снятия блокировки оборудования/датчиков"),
        QStringLiteral("Ручное управление;Разрешение изменения режима оборудования (АВТ / Руч / Откл)"),
        QStringLiteral("Запрет сообщений;Пользователь не видит сообщений"),
        QStringLiteral("Запрет архивов;Пользователю не доступны архивы"),
        QStringLiteral("Запрет графиков;Пользователю не доступны графики"),
    };
    return rights;
}

WemUser::WemUser(QObject *parent)
    : QObject(parent)
{
    clear();
}

void WemUser::clear()
{
    m_cardCodes.clear();
    m_cardConfirmList.clear();
    m_ruleLists.clear();
    name = QString();
    id = 0;
    kind = 0;
}

void WemUser::setClassic(const QString &name, int id, const QList<int> &rights)
{
    this->name = name;
    this->id = id;
    // clear() leaves the flags as they are, so those of an earlier classic user must go before the
    // new ones are set.
    for (bool &flag : m_rights)
        flag = false;
    for (int right : rights) {
        // Right 1 lands in slot 0 and right 19 in slot 18; 20 would write past the array.
        if (right >= 1 && right <= RightCount)
            m_rights[right - 1] = true;
    }
    kind = 1;
    // The card getters do not look at kind, so the cards of an earlier extended user would still
    // show through them.
    m_cardCodes.clear();
    m_cardConfirmList.clear();
}

void WemUser::setExtended(const QString &name, int id, const QString &place,
                          const QList<WemAccessRuleList> &ruleLists, const WemUserCardList &cardCodes,
                          const WemCardConfirmList &cardConfirmList)
{
    this->name = name;
    this->id = id;
    this->place = place;
    m_ruleLists = ruleLists;
    m_cardCodes = cardCodes;
    m_cardConfirmList = cardConfirmList;
    kind = 2;
}

bool WemUser::hasRightFlag(int right) const
{
    // Reads the flag without looking at kind, which is isPermitted's part. The range test comes
    // first, so a number such as -1 does not index the array.
    return right >= 1 && right <= RightCount && m_rights[right - 1];
}

bool WemUser::isPermitted(Privilege right, const QString &operation) const
{
    // With nobody logged in even NOT_CHECK is refused, and nothing is logged.
    if (kind != 1 && kind != 2)
        return false;
    logInfo(operation, WEM_SENDER);
    if (kind == 1) {
        // User 1 is the administrator of the message database and holds every right.
        if (right == NOT_CHECK || id == 1)
            return true;
        return hasRightFlag(right);
    }
    if (logChecks)
        writeLogFile(operation, QStringLiteral("bool WemUser::isPermitted(WemUser::Privilege, QString) const"));
    // For an extended user the right number plays no part; the operation's name and the place
    // decide.
    return isAccessPermitted(m_ruleLists, place, operation);
}

bool WemUser::ownsCard(const QString &code) const
{
    // No card read must never pass for a card, even when a stored code is blank.
    if (kind != 2 || code.isEmpty())
        return false;
    // Only the code read is raised: "ab12" is looked up as "AB12", so a stored code must be in
    // capitals to match.
    return m_cardCodes.contains(code.toUpper());
}

bool WemUser::needsCardConfirm(const QString &operation) const
{
    if (kind != 2)
        return false;
    return isCardConfirmNeeded(m_cardConfirmList, place, operation);
}
