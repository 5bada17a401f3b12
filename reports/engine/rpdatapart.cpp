#include "reports/engine/rpdatapart.h"

#include "reports/engine/icaclstorage.h"
#include "reports/engine/rpdataexpression.h"
#include "reports/engine/rpdatatext.h"

namespace {

// A memo text ends at a NUL character, as it did when it went through a C string.
QString dataPartUpToNul(const QString &text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

RpDataPart::RpDataPart(QObject *parent) : RpDataAbstract(parent) {}

void RpDataPart::clearParts()
{
    qDeleteAll(m_parts);
    m_parts.clear();
}

bool RpDataPart::parse(const QString &text, int &cacheCounter, ICaclStorage *storage, QString &errorText,
                       const QString &displayFormat)
{
    clearParts();
    if (!text.contains(QLatin1Char('['))) {
        m_text = text;
        return true;
    }
    m_text.clear();
    int position = 0;
    while (position < text.size()) {
        if (text.at(position) == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), position + 1);
            if (close < 0 || close == position + 1) {
                errorText = QStringLiteral("Некорректное выражение.");
                clearParts();
                return false;
            }
            auto *expression = new RpDataExpression(this);
            m_parts.append(expression);
            const QString content = dataPartUpToNul(text.mid(position + 1, close - position - 1));
            position = close + 1;
            if (!expression->parse(content, cacheCounter, storage, errorText, displayFormat)) {
                clearParts();
                return false;
            }
        } else {
            int next = text.indexOf(QLatin1Char('['), position + 1);
            if (next < 0)
                next = text.size();
            m_parts.append(new RpDataText(dataPartUpToNul(text.mid(position, next - position)), this));
            position = next;
        }
    }
    return true;
}

bool RpDataPart::firstPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText)
{
    if (errorText)
        errorText->clear();
    for (RpDataAbstract *part : qAsConst(m_parts)) {
        if (!part->firstPass(storage, cache, errorText))
            return false;
    }
    return true;
}

bool RpDataPart::secondPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText)
{
    if (m_parts.isEmpty())
        return true;
    // Each part is counted before it is appended: a memo that names a long field many
    // times would otherwise make a text of gigabytes, or past what a text can hold. The
    // cell keeps a copy of the text: it is counted twice.
    const qint64 left = storage ? storage->bytesLeft() : ReportBounds::runBytes();
    QString joined;
    for (RpDataAbstract *part : qAsConst(m_parts)) {
        if (!part->secondPass(storage, cache, errorText))
            return false;
        const QString text = part->text(storage);
        if (2 * qint64(sizeof(QChar)) * (qint64(joined.size()) + text.size()) > left) {
            if (errorText)
                *errorText = storage ? storage->textRefusal() : QString();
            return false;
        }
        joined += text;
    }
    m_text = joined;
    return true;
}

QString RpDataPart::text(ICaclStorage *)
{
    return m_text;
}
