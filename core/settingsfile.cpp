/*
 * Builds the QSettings only after regularfile::refusal() has answered with an empty text.
 */
#include "core/settingsfile.h"

#include "core/classlogger.h"
#include "core/regularfile.h"

#include <QSettings>

namespace settingsfile {

std::unique_ptr<QSettings> open(const QString &path, const QString &sender, QString *why)
{
    const QString refused = regularfile::refusal(path, maxBytes);
    if (!refused.isEmpty()) {
        const QString text = QStringLiteral("Файл настроек %1 не открыт: %2").arg(path, refused);
        logWarning(text, sender);
        // Set on a refusal only: after a success it still holds what the caller had in it.
        if (why)
            *why = text;
        return nullptr;
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace settingsfile
