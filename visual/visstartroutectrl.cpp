/*
 * Supplies the base class with the texts and colours of a route start and adds no other behaviour.
 */
#include "visual/visstartroutectrl.h"

VisStartRouteCtrl::VisStartRouteCtrl(QObject *parent)
    : VisRouteSwitchCtrl({QStringLiteral("Старт"), QStringLiteral("Включение маршрута"), 0xFFFFFF, 0x404000,
                          QStringLiteral("«Запуск маршрута»\nНедостаточно прав на выполнение операции!")},
                         parent)
{
}
