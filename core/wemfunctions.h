#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVector>

class QObject;
class QPoint;
#include <QRect>
class QWidget;

// Non-modal notice: shows a message box and returns at once. The box goes with its
// owner: a window owner takes it as its own, an object of a running project ties it to
// the run (RunWindows). Without an owner nothing closes it but the user.
void showMessage(QString text, QString title, QObject *owner = nullptr);

QString intToString(int value);

// A value typed by the operator or held in a property, as a number for a tag. Texts lose
// surrounding blanks, and the decimal comma counts as a point ("12,5" is 12.5). A text
// that is no number (empty, letters, "12,5abc"), an invalid value and a value that is
// not finite give false and leave the number alone: the caller must then write nothing,
// since the plain conversions would turn such a text into 0 and send it to the plant.
bool textToNumber(const QVariant &value, double *number);
// The same for an int tag: rounded to the nearest integer, halves away from zero (2.5 is
// 3, -2.5 is -3); false also when the result does not fit in an int.
bool textToInt(const QVariant &value, int *number);

// Seconds since 1970-01-01 00:00 UTC, kept in the unsigned 32-bit range of the
// databases; a date outside it (or an invalid one) gives 4294967295.
double dateTimeToSeconds(QDateTime dt);
QDateTime secondsToDateTime(double seconds);
QString secondsToText(double seconds);

// Colour codes carry red in the low byte: red + green * 256 + blue * 65536.
QColor intToColor(int code);
void setColorFromInt(QColor &colour, int code);
int colorToInt(QColor colour);
// Six lower-case hex digits, red first.
QString colorToHex(QColor colour);

// The widget's background (window colour) in every colour group.
void setWindowColour(QWidget *widget, const QColor &colour);

// With percent > 0 the widget is first resized to that share of the reference size.
void centerWidgetOnDesktop(QWidget *widget, int percent);
void placeWidgetOver(QWidget *widget, QWidget *other, int percent);
// A window rectangle moved, and shrunk where it is larger, so that it lies wholly on the
// available area: a geometry kept from a larger screen than the one it comes back on.
QRect fitOnScreen(const QRect &rect, const QRect &available);
// A window rectangle on the desktop the screens' available areas make together, its frame
// (title bar and borders) included: left as it is when it lies on the desktop, a window
// stretched over two monitors too; otherwise fitted (fitOnScreen) to the screens it lies
// on when together they make a rectangle, else to the one it covers most, and to the
// nearest when it lies off every screen.
QRect fitOnDesktop(const QRect &rect, const QVector<QRect> &areas, const QMargins &frame = QMargins());
// The available areas of the screens that make the widget's desktop (the primary
// screen's without a widget).
QVector<QRect> desktopAreas(const QWidget *widget);
// The available area of the screen the widget's window lies on (the primary screen's
// without one): where a window it opens belongs.
QRect screenAreaOf(const QWidget *widget);
// Gives a window a geometry (or a top-left corner, its size kept), as read back from the
// settings or wished by the window, fitted to the desktop (fitOnDesktop), and once more
// when the window manager has framed it so that its title bar too lies on a screen. An
// empty geometry leaves the window as it is.
void placeOnScreen(QWidget *widget, const QRect &geometry);
void placeOnScreen(QWidget *widget, const QPoint &topLeft);

// True when the whole name matches the one wildcard pattern ("*" any text, "?" any one
// character, "[...]" a set), case-sensitively.
bool matchWildcard(const QString &name, const QString &pattern);
// True when the name matches one of the ";"-separated wildcard patterns; an empty piece
// met before a match (and so an empty list) matches every name.
bool matchWildcardList(QString name, QString patterns);

QString byteArrayToHexText(QByteArray bytes);
QString byteArrayToBinText(QByteArray bytes);

// Plain append-only text logs: "log.log" in the working folder and "logs/log.log".
void writeLog(QString line);
void writeLogFile(QString where, QString text);

// The colour of the corner pixels becomes transparent.
QPixmap loadMaskedPixmap(QString path);
// An SVG picture (a resource of ours) drawn at the usual icon sizes; an empty icon, with
// a log line, when it cannot be read.
QIcon loadSvgIcon(const QString &path);
// A picture of the tool buttons that the journal, the trend viewer and the report page
// share: ":/images/plotdialog/<name>.svg" as by loadSvgIcon.
QIcon plotToolIcon(const QString &name);
