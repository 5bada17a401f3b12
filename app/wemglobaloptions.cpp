/*
 * Answers option names with values in two steps, name to index and index to value. The project
 * name comes through the registered object, while the date and time come from WemClock and need no
 * registration.
 */
#include "app/wemglobaloptions.h"

#include "core/wemclock.h"

#include <QDateTime>
#include <QTime>

namespace {
QPointer<WemGlobalOptions> registeredOptions;
}

WemGlobalOptions::WemGlobalOptions(QObject *parent)
    : QObject(parent)
{
}

WemGlobalOptions *WemGlobalOptions::instance()
{
    return registeredOptions.data();
}

void WemGlobalOptions::setInstance(WemGlobalOptions *options)
{
    registeredOptions = options;
}

int WemGlobalOptions::optionIndex(const QString &name)
{
    if (name == QLatin1String("ProjectName"))
        return 0;
    if (name == QLatin1String("DateTime"))
        return 1;
    if (name == QLatin1String("Time"))
        return 2;
    return -1;
}

QVariant WemGlobalOptions::optionValue(int index)
{
    switch (index) {
    case 0: {
        const WemGlobalOptions *options = instance();
        if (!options || !options->projectRoot)
            return QStringLiteral("???");
        return options->projectRoot->objectName();
    }
    case 1:
        return WemClock::now();
    case 2:
        return WemClock::now().time();
    // Takes the -1 of an unknown name as well: "time" in lower case yields the integer 0, not an
    // invalid variant.
    default:
        return 0;
    }
}

QVariant WemGlobalOptions::value(const QString &name)
{
    return optionValue(optionIndex(name));
}
