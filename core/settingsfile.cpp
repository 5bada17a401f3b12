#include "core/settingsfile.h"

#include "core/classlogger.h"
#include "core/regularfile.h"

#include <QSettings>

namespace settingsfile {

std::unique_ptr<QSettings> open(const QString &path, const QString &sender)
{
    const QString refused = regularfile::refusal(path, maxBytes);
    if (!refused.isEmpty()) {
        logWarning(QStringLiteral("Файл настроек %1 не открыт: %2").arg(path, refused), sender);
        return nullptr;
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace settingsfile
