/*
 * Picks the node class for a call by its name and hands a node out only after its set-up
 * succeeded.
 */
#include "reports/arithmetic/arithmeticfunction.h"

#include "core/filetext.h"
#include "reports/arithmetic/arithmeticfuncext.h"
#include "reports/arithmetic/arithmeticfuncpi.h"

ArithmeticFunction::ArithmeticFunction(QObject *parent) : ArithmeticAbstract(parent) {}

bool ArithmeticFunction::setExpression(const QString &, IArithmeticStorage *)
{
    setLastError(QStringLiteral("Ошибка использования класса ArithmeticFunction!"));
    return false;
}

ArithmeticFunction *createArithmeticFunction(const QString &name, const QString &arguments,
                                             IArithmeticStorage *storage, QObject *parent)
{
    ArithmeticFunction *function = nullptr;
    // The name is matched exactly and before the storage is looked at: PI works without a storage,
    // while "pi" counts as an outside function.
    if (name == QLatin1String("PI")) {
        function = new ArithmeticFuncPi(parent);
    } else if (storage) {
        function = new ArithmeticFuncExt(parent);
    } else {
        ArithmeticAbstract::setLastError(
            QStringLiteral("Функция не найдена: %1(%2)").arg(filetext::cut(name), filetext::cut(arguments)));
        return nullptr;
    }
    if (!function->setFunction(name + QLatin1Char(',') + arguments, storage)) {
        // Already a Qt child of the parent, the failed node would otherwise stay there until the
        // parent is destroyed.
        delete function;
        return nullptr;
    }
    return function;
}
