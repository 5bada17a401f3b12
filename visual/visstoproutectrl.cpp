#include "visual/visstoproutectrl.h"

// The refusal text is the operators' familiar one, misspelling and all.
VisStopRouteCtrl::VisStopRouteCtrl(QObject *parent)
    : VisRouteSwitchCtrl({QStringLiteral("Стоп"), QStringLiteral("Выключение маршрута"), 0x0000FF, 0x404000,
                          QStringLiteral("«Отсановка маршрута»\nНедостаточно прав на выполнение операции!")},
                         parent)
{
}
