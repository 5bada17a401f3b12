/*
 * Turns a template memo into one printed cell: generate sizes the copy's cache and hands over to
 * runPasses, and the two passes evaluate the memo's shared RpDataPart against the storage, with
 * this copy's cache at hand when useCache is set. secondPass then runs the memo's script, which
 * calls back into this object's slots, and paint draws the outcome. A memo must be set first:
 * without one the passes return false and paint draws nothing.
 */
#include "reports/engine/rpmemofix.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/scriptwatchdog.h"
#include "reports/engine/icaclstorage.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdatapart.h"
#include "reports/engine/rpmemo.h"

#include <QPainter>
#include <QScriptEngine>
#include <QScriptProgram>
#include <QTextOption>

#include <cmath>

namespace {

// What a copy's script leaves with the copy: the script's wrapper of the copy is garbage
// once the script is done, but the weak reference it took stays as long as the copy (a
// block of 16 bytes, 32 with the allocator's share).
constexpr qint64 scriptedCopyBytes = 32;
// A memo's script engine: 0.35 MB when new, and up to 1.0 MB, as measured, once the
// wrappers it keeps as garbage between two collections have grown to their usual number.
constexpr qint64 scriptEngineBytes = qint64(5) << 18;

} // namespace

RpMemoFix::RpMemoFix(QObject *parent) : RpGraphicObjectFix(parent) {}

void RpMemoFix::setGraphicObject(RpGraphicObject *object)
{
    // An object of another class leaves m_memo null.
    m_memo = qobject_cast<RpMemo *>(object);
}

void RpMemoFix::setTextColor(uint rgb)
{
    m_textColor = opaqueColor(rgb);
}

void RpMemoFix::setBackgroundColor(uint rgb)
{
    m_backgroundColor = opaqueColor(rgb);
}

bool RpMemoFix::generate(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString &errorString)
{
    // The parsed text is shared by the memo's copies, so the values its expressions keep live in
    // the copy, in as many slots as prepare counted.
    if (!onlyOnePass && m_memo)
        m_cache.resize(m_memo->cacheSize());
    return runPasses(storage, onlyOnePass, drawBox, errorString);
}

bool RpMemoFix::firstPass(ICaclStorage *storage, bool useCache, ReportDrawBox *, QString &errorString)
{
    if (!m_memo)
        return false;
    QString errorText;
    if (!m_memo->dataPart()->firstPass(storage, useCache ? &m_cache : nullptr, &errorText)) {
        errorString = errorText + QStringLiteral(" :: %1").arg(filetext::cut(m_memo->objectName()));
        return false;
    }
    return true;
}

bool RpMemoFix::secondPass(ICaclStorage *storage, bool useCache, ReportDrawBox *, QString &errorString)
{
    if (!m_memo)
        return false;
    m_storage = nullptr;
    // Starting again from the template's colours undoes what a script set in an earlier pass over
    // this copy.
    m_textColor = m_memo->textColor();
    m_backgroundColor = m_memo->backgroundColor();
    QString errorText;
    if (!m_memo->dataPart()->secondPass(storage, useCache ? &m_cache : nullptr, &errorText)) {
        errorString = errorText + QStringLiteral(" :: %1").arg(filetext::cut(m_memo->objectName()));
        return false;
    }
    m_text = m_memo->dataPart()->text(storage).split(QLatin1Char('\n'));

    const QScriptProgram script = m_memo->scriptProgram();
    // A memo without a script stops here, so no engine is made for it.
    if (script.sourceCode().isEmpty())
        return true;
    // Opens getValue to the script; the pointer is borrowed for the run alone.
    m_storage = storage;
    // The first copy that runs the script makes the memo's engine: it holds the engine's
    // share of the run.
    m_scriptBytes = scriptedCopyBytes + (m_memo->hasScriptEngine() ? 0 : scriptEngineBytes);
    // This call makes the engine if there is none, so the bytes had to be counted before it: the
    // copy that makes the engine counts 1310720 + 32, a later one 32.
    QScriptEngine *engine = m_memo->scriptEngine();
    QScriptValue global = engine->globalObject();
    // The engine is shared between copies, so "memo" has to be pointed at this one before each
    // run.
    global.setProperty(QStringLiteral("memo"), m_memo->scriptObject(this),
                       global.propertyFlags(QStringLiteral("memo")));
    const ScriptWatchdog::Result run = m_memo->scriptWatchdog()->evaluate(script);
    // Cleared before the outcome is looked at, so that no return below leaves getValue with a
    // storage that may be gone.
    m_storage = nullptr;
    switch (run.outcome) {
    case ScriptWatchdog::Aborted:
        errorString = QStringLiteral("Скрипт ячейки выполнялся дольше %1 мс и остановлен. :: %2")
                          .arg(ScriptWatchdog::budgetMs())
                          .arg(filetext::cut(m_memo->objectName()));
        logError(errorString, WEM_SENDER);
        return false;
    case ScriptWatchdog::Failed:
        logWarning(QStringLiteral("Ошибка в скрипте ячейки %1 (строка %2): %3")
                       .arg(filetext::cut(m_memo->objectName()))
                       .arg(run.line)
                       .arg(filetext::cut(run.error)),
                   WEM_SENDER);
        break;
    // The script did not run, so the cell prints the text of its expressions in the template's
    // colours.
    case ScriptWatchdog::Refused:
        logWarning(QStringLiteral("Скрипт ячейки %1 не выполнен: движок занят другим скриптом.")
                       .arg(filetext::cut(m_memo->objectName())),
                   WEM_SENDER);
        break;
    case ScriptWatchdog::Finished:
        break;
    }
    return true;
}

// Counted afresh at each call: RpPageFix::secondPass asks before and after the pass and adds the
// difference to the page's total.
qint64 RpMemoFix::heldBytes() const
{
    qint64 bytes = RpGraphicObjectFix::heldBytes() + m_scriptBytes;
    for (const QString &line : m_text)
        bytes += heldStringBytes(line);
    for (const QVariant &value : m_cache)
        bytes += heldValueBytes(value);
    return bytes;
}

// The lines are joined with nothing between them: "12" and "5" read as 125, while "12 kg" is no
// number and gives 0.
double RpMemoFix::result()
{
    bool ok = false;
    const double number = m_text.join(QString()).toDouble(&ok);
    return ok ? number : 0.0;
}

QVariant RpMemoFix::getValue(const QString &name)
{
    if (!m_storage)
        return QVariant();
    // The script gets the value alone; the reason for a failed lookup is dropped.
    QString ignored;
    return m_storage->value(name, ignored);
}

// For 12.34, a precision of 0.05 gives "12.35" (247 steps), 0.5 gives "12.5" (25 steps) and 5
// gives " 10" (2 steps). The widths are minimums, so longer numbers are not cut.
QString RpMemoFix::getPrecisionValue(float value, float precision)
{
    // Handled apart, as the rounding below divides by precision.
    if (precision == 0.0f)
        return QString::asprintf("%3.0f", double(std::round(value)));
    const float rounded = std::round(value / precision) * precision;
    if (precision >= 1.0f)
        return QString::asprintf("%3.0f", double(rounded));
    // A precision of 0.1 itself is not below the bound and prints one decimal.
    if (precision < 0.1f)
        return QString::asprintf("%5.2f", double(rounded));
    return QString::asprintf("%4.1f", double(rounded));
}

void RpMemoFix::paint(QPainter *painter, ReportDrawBox *drawBox)
{
    if (!m_memo)
        return;
    const int w = drawBox->toPixels(float(m_memo->frameWidth()));
    const QRectF r = beginPaint(painter, w);
    // The background goes first, or it would cover the frame and the text.
    if (m_memo->autoFillBackground()) {
        QBrush brush = painter->brush();
        brush.setColor(m_backgroundColor);
        brush.setStyle(Qt::SolidPattern);
        painter->fillRect(r, brush);
    }
    QPen pen = painter->pen();
    // Only the width changes here, so the frame keeps the colour of the painter's pen. A width of
    // 0 still draws, as a line one pixel wide.
    pen.setWidth(w);
    painter->setPen(pen);
    const RpMemo::Options lines = m_memo->frameLine();
    const qreal x = r.x(), y = r.y(), width = r.width(), h = r.height();
    if (lines & RpMemo::Left)
        painter->drawLine(QPointF(x, y), QPointF(x, y + h));
    if (lines & RpMemo::Right)
        painter->drawLine(QPointF(x + width, y), QPointF(x + width, y + h));
    if (lines & RpMemo::Top)
        painter->drawLine(QPointF(x, y), QPointF(x + width, y));
    if (lines & RpMemo::Bottom)
        painter->drawLine(QPointF(x, y + h), QPointF(x + width, y + h));
    if (lines & RpMemo::LeftToRight)
        painter->drawLine(QPointF(x, y), QPointF(x + width, y + h));
    if (lines & RpMemo::RightToLeft)
        painter->drawLine(QPointF(x, y + h), QPointF(x + width, y));
    const QMargins margins = m_memo->margins(drawBox);
    const QRectF textRect(x + margins.left(), y + margins.top(), width - margins.left() - margins.right(),
                          h - margins.top() - margins.bottom());
    painter->setFont(m_memo->font());
    // Set after the frame is drawn, so that the text colour does not reach the lines.
    pen.setColor(m_textColor);
    painter->setPen(pen);
    // The cut counts the line breaks too and applies to the painted string alone; m_text stays
    // whole.
    painter->drawText(textRect, m_text.join(QLatin1Char('\n')).left(maxPaintedLength),
                      QTextOption(m_memo->alignment()));
}
