#include "core/wemfunctions.h"

#include "core/cp1251.h"
#include "core/runwindows.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"

#include <QBitmap>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <climits>
#include <cmath>

namespace {

const double uint32Range = 4294967296.0;
const qint64 uint32Max = 4294967295LL;

// Rounds to the nearest integer, halves away from zero.
int roundHalfAway(double value)
{
    return int(std::lround(value));
}

void placeOverRect(QWidget *widget, const QRect &reference, int percent)
{
    int width = widget->geometry().width();
    int height = widget->geometry().height();
    if (percent > 0) {
        height = roundHalfAway(double(roundHalfAway(double(percent) * reference.height())) / 100.0);
        width = roundHalfAway(double(roundHalfAway(double(percent) * reference.width())) / 100.0);
    }
    const int x = reference.left() + reference.width() / 2 - (width - 1) / 2;
    const int y = reference.top() + reference.height() / 2 - (height - 1) / 2;
    widget->setGeometry(x, y, width, height);
}

// Wildcard pattern to a regular expression: "*" any text, "?" any one character,
// "[...]" a set ("[!...]" or "[^...]" its complement, a "]" right after the opening
// bracket belongs to the set). A "[" without its "]" stands for itself. Unlike Qt's
// file-name globbing, "*" and "?" also match "/", which names here may contain.
QString wildcardToRegExp(const QString &pattern)
{
    QString rx;
    const int n = pattern.size();
    int i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
            ++i;
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
            ++i;
        } else if (c == QLatin1Char('[')) {
            int j = i + 1;
            bool negated = false;
            if (j < n && (pattern.at(j) == QLatin1Char('!') || pattern.at(j) == QLatin1Char('^'))) {
                negated = true;
                ++j;
            }
            const int setStart = j;
            if (j < n && pattern.at(j) == QLatin1Char(']'))
                ++j;
            while (j < n && pattern.at(j) != QLatin1Char(']'))
                ++j;
            if (j >= n) {
                rx += QRegularExpression::escape(QString(c));
                ++i;
                continue;
            }
            rx += QLatin1Char('[');
            if (negated)
                rx += QLatin1Char('^');
            for (int k = setStart; k < j; ++k) {
                const QChar s = pattern.at(k);
                if (s == QLatin1Char('-'))
                    rx += s;
                else
                    rx += QRegularExpression::escape(QString(s));
            }
            rx += QLatin1Char(']');
            i = j + 1;
        } else {
            rx += QRegularExpression::escape(QString(c));
            ++i;
        }
    }
    return QRegularExpression::anchoredPattern(rx);
}

} // namespace

namespace {

// Far more patterns than a user's rules and the stations' lists name; past it the cache
// starts again, so that it stays small whatever a database holds.
constexpr int maxCompiledWildcards = 4096;

// A rights decision tries the same patterns over and over, and compiling one costs far
// more than a match. One cache per thread: the stores read and decide on their workers.
const QRegularExpression &compiledWildcard(QStringView pattern)
{
    static thread_local QHash<QString, QRegularExpression> cache;
    const QString key = pattern.toString();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= maxCompiledWildcards)
        cache.clear();
    return *cache.insert(key,
                         QRegularExpression(wildcardToRegExp(key), QRegularExpression::DotMatchesEverythingOption));
}

// A pattern of plain characters matches its own text only. One holding half a character
// goes to the expression, which refuses it.
bool isPlainPattern(QStringView pattern)
{
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c.isSurrogate())
            return false;
    }
    return true;
}

bool matchWildcardPiece(const QString &name, QStringView pattern)
{
    if (isPlainPattern(pattern))
        return QStringView(name) == pattern;
    const QRegularExpression &re = compiledWildcard(pattern);
    return re.isValid() && re.match(name).hasMatch();
}

} // namespace

bool matchWildcard(const QString &name, const QString &pattern)
{
    return matchWildcardPiece(name, pattern);
}

namespace {

void appendToFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qDebug("error open file");
        return;
    }
    file.write(toCp1251(text));
}

} // namespace

void showMessage(QString text, QString title, QObject *owner)
{
    auto *ownerWidget = qobject_cast<QWidget *>(owner);
    auto *box = new QMessageBox(ownerWidget ? ownerWidget->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowTitle(WemModal::boxTitle(QMessageBox::NoIcon, title));
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (!ownerWidget)
        RunWindows::tie(box, owner);
    box->show();
}

QString intToString(int value)
{
    return QString::number(value);
}

double dateTimeToSeconds(QDateTime dt)
{
    if (!dt.isValid())
        return double(uint32Max);
    const qint64 seconds = dt.toSecsSinceEpoch();
    if (seconds < 0 || seconds >= uint32Max)
        return double(uint32Max);
    return double(seconds);
}

QDateTime secondsToDateTime(double seconds)
{
    if (!std::isfinite(seconds))
        return QDateTime();
    // Wrapped into the unsigned 32-bit range the way the stored values are.
    double wrapped = std::fmod(std::floor(seconds), uint32Range);
    if (wrapped < 0)
        wrapped += uint32Range;
    return QDateTime::fromSecsSinceEpoch(qint64(wrapped));
}

QString secondsToText(double seconds)
{
    return secondsToDateTime(seconds).toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
}

QColor intToColor(int code)
{
    QColor colour;
    setColorFromInt(colour, code);
    return colour;
}

void setColorFromInt(QColor &colour, int code)
{
    if (code < 0) {
        colour = QColor();
        return;
    }
    colour = QColor(code & 0xff, (code >> 8) & 0xff, (code >> 16) & 0xff, 255);
}

int colorToInt(QColor colour)
{
    return colour.red() + colour.green() * 256 + colour.blue() * 65536;
}

QString colorToHex(QColor colour)
{
    return QStringLiteral("%1").arg(colour.red() * 65536 + colour.green() * 256 + colour.blue(), 6, 16,
                                    QLatin1Char('0'));
}

void centerWidgetOnDesktop(QWidget *widget, int percent)
{
    if (!widget)
        return;
    QScreen *screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    placeOverRect(widget, screen->availableGeometry(), percent);
}

void placeWidgetOver(QWidget *widget, QWidget *other, int percent)
{
    if (!widget || !other)
        return;
    placeOverRect(widget, other->frameGeometry(), percent);
}

QRect fitOnScreen(const QRect &rect, const QRect &available)
{
    if (!available.isValid())
        return rect;
    const QSize size = rect.size().boundedTo(available.size());
    const int x = qBound(available.left(), rect.left(), available.right() + 1 - size.width());
    const int y = qBound(available.top(), rect.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

QRect fitOnDesktop(const QRect &rect, const QVector<QRect> &areas, const QMargins &frame)
{
    QRegion desktop;
    for (const QRect &area : areas)
        desktop += area;
    const QRect framed = rect.marginsAdded(frame);
    if (desktop.isEmpty() || (QRegion(framed) - desktop).isEmpty())
        return rect;
    // The screens it lies on, when together they make a whole rectangle: a window stretched
    // over two monitors stays over both.
    QRect target;
    for (const QRect &area : areas) {
        if (area.intersects(framed))
            target |= area;
    }
    if (target.isValid() && !(QRegion(target) - desktop).isEmpty()) {
        target = QRect();
        qint64 most = 0;
        for (const QRect &area : areas) {
            const QRect common = area.intersected(framed);
            const qint64 covered = qint64(common.width()) * common.height();
            if (covered > most) {
                most = covered;
                target = area;
            }
        }
    }
    // Wholly off the desktop: the screen nearest its centre.
    if (!target.isValid()) {
        const QPoint centre = framed.center();
        qint64 nearest = -1;
        for (const QRect &area : areas) {
            const qint64 dx = qMax(0, qMax(area.left() - centre.x(), centre.x() - area.right()));
            const qint64 dy = qMax(0, qMax(area.top() - centre.y(), centre.y() - area.bottom()));
            if (area.isValid() && (nearest < 0 || dx * dx + dy * dy < nearest)) {
                nearest = dx * dx + dy * dy;
                target = area;
            }
        }
    }
    if (!target.isValid())
        return rect;
    return fitOnScreen(rect, target.marginsRemoved(frame));
}

QVector<QRect> desktopAreas(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QVector<QRect> areas;
    if (screen) {
        for (QScreen *sibling : screen->virtualSiblings())
            areas << sibling->availableGeometry();
    }
    return areas;
}

QRect screenAreaOf(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    QScreen *screen = window ? QGuiApplication::screenAt(window->frameGeometry().center()) : nullptr;
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// The window's frame (its title bar and borders) as the window manager drew it; none
// before the window is framed, nor without a window manager.
QMargins frameOf(const QWidget *widget)
{
    if (widget->isWindow() && widget->windowHandle())
        return widget->windowHandle()->frameMargins();
    return QMargins();
}

void fitWindow(QWidget *widget, const QRect &geometry)
{
    const QRect fitted = fitOnDesktop(geometry, desktopAreas(widget), frameOf(widget));
    // A shown window that lies on the desktop is left alone: nothing is asked of the window
    // manager for it.
    if (!widget->isVisible() || fitted != widget->geometry())
        widget->setGeometry(fitted);
}

// A maximised, full-screen or minimised window is the window manager's to place.
bool placedByManager(const QWidget *widget)
{
    return widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// Fits a window once more when the window manager has framed it: only then are its title
// bar and borders known, which may lie off the screen though the window itself does not.
// The frame comes after the window is shown, with its first exposure (or its activation,
// a move or a resize by the manager); without a window manager it never comes and the
// window keeps the fit it had. The fit is done once, so it cannot feed on itself.
class RefitWhenFramed : public QObject
{
public:
    explicit RefitWhenFramed(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("wemRefitWhenFramed"); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_window) {
                if (!placedByManager(m_window))
                    fitWindow(m_window, m_window->geometry());
                if (QWindow *handle = m_window->windowHandle()) {
                    m_handle = handle;
                    handle->installEventFilter(this);
                }
                refitIfFramed();
            }
            break;
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::Move:
        case QEvent::Resize:
            if (m_window->isVisible())
                refitIfFramed();
            break;
        case QEvent::Hide:
            if (watched == m_window)
                finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void refitIfFramed()
    {
        if (m_done || frameOf(m_window).isNull())
            return;
        m_done = true;
        // Not from inside the platform's event: the window's geometry is settled then.
        QTimer::singleShot(0, this, [this] {
            if (!placedByManager(m_window))
                fitWindow(m_window, m_window->geometry());
            finish();
        });
    }
    void finish()
    {
        m_window->removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    bool m_done = false;
};

} // namespace

void placeOnScreen(QWidget *widget, const QRect &geometry)
{
    if (!widget || !geometry.isValid())
        return;
    fitWindow(widget, geometry);
    if (widget->isWindow() && !widget->isVisible()
        && !widget->findChild<QObject *>(RefitWhenFramed::name(), Qt::FindDirectChildrenOnly))
        new RefitWhenFramed(widget);
}

void placeOnScreen(QWidget *widget, const QPoint &topLeft)
{
    if (widget)
        placeOnScreen(widget, QRect(topLeft, widget->size()));
}

bool matchWildcardList(QString name, QString patterns)
{
    // The pieces are looked at where they stand: a long list is not copied at every ";".
    const QStringView list = QStringView(patterns).trimmed();
    for (int start = 0;;) {
        const int separator = list.indexOf(QLatin1Char(';'), start);
        const QStringView pattern = separator < 0 ? list.mid(start) : list.mid(start, separator - start);
        if (pattern.isEmpty())
            return true;
        if (matchWildcardPiece(name, pattern))
            return true;
        // A ";" at the very end adds no piece.
        if (separator < 0 || separator + 1 >= list.size())
            return false;
        start = separator + 1;
    }
}

QString byteArrayToHexText(QByteArray bytes)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("0x") + QStringLiteral("%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
    return QString::number(bytes.size()) + QStringLiteral(" : ") + parts.join(QLatin1Char(' '));
}

QString byteArrayToBinText(QByteArray bytes)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(uchar(b), 8, 2, QLatin1Char('0'));
    return QString::number(bytes.size()) + QStringLiteral(" : ") + parts.join(QLatin1Char(' '));
}

bool textToNumber(const QVariant &value, double *number)
{
    bool ok = false;
    double d = 0;
    if (value.userType() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        // The C locale: the station's own locale must not decide what a point means.
        d = QLocale::c().toDouble(text, &ok);
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return false;
    if (number)
        *number = d;
    return true;
}

bool textToInt(const QVariant &value, int *number)
{
    double d = 0;
    if (!textToNumber(value, &d))
        return false;
    d = std::round(d);
    if (d < double(INT_MIN) || d > double(INT_MAX))
        return false;
    if (number)
        *number = int(d);
    return true;
}

void writeLog(QString line)
{
    appendToFile(QStringLiteral("log.log"), line + QLatin1Char('\n'));
}

void writeLogFile(QString where, QString text)
{
    appendToFile(QStringLiteral("logs/log.log"),
                 WemClock::now().toString() + QLatin1Char('\n') + text + QLatin1Char('\n') + where
                     + QLatin1Char('\n'));
}

QPixmap loadMaskedPixmap(QString path)
{
    QPixmap pixmap(path);
    if (!pixmap.isNull())
        pixmap.setMask(pixmap.createHeuristicMask(true));
    return pixmap;
}

QIcon loadSvgIcon(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qWarning("Picture %s not read", qPrintable(path));
        return QIcon();
    }
    QIcon icon;
    for (int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon plotToolIcon(const QString &name)
{
    return loadSvgIcon(QStringLiteral(":/images/plotdialog/%1.svg").arg(name));
}

void setWindowColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour));
    widget->setPalette(palette);
}
