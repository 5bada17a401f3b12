/*
 * Edits a picture name by hand or by choosing a file. The button runs execExtEditor, which turns
 * the chosen path into a name through nameForFile and puts it into the line edit. That alone
 * commits nothing: commitData comes from eventFilter, when the focus leaves the editor. m_choosing
 * links the two, holding the commit back while a dialog has the focus.
 */
#include "propedit/pewimagename.h"

#include "app/wemimagebox.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "propedit/propedtimagename.h"

#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString filterOfKind(int imageKind)
{
    if (imageKind == PropEdtImageName::StatePictures || imageKind == PropEdtImageName::SinglePicture)
        return QStringLiteral("Image Files (*_1.bmp *_1.png *_1.jpg);; All (*)");
    return QStringLiteral("Image Files (*.png *.jpg *.bmp *.svg);; Svg (*.svg);; All (*)");
}

// The part of the path below its first folder named exactly "Images" (else "images");
// empty when it has none.
QString belowImagesFolder(const QString &path)
{
    // Backslashes become slashes first, so "C:\proj\Images\pumps\a_1.png" gives "pumps/a_1.png".
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // The last part is the file itself, never the folder.
    const QStringList folders = parts.mid(0, parts.size() - 1);
    // An exact "Images" wins even over an earlier "images": "/images/x/Images/a.png" gives
    // "a.png".
    int folder = folders.indexOf(QStringLiteral("Images"));
    if (folder < 0)
        folder = folders.indexOf(QStringLiteral("images"));
    if (folder < 0)
        return QString();
    return parts.mid(folder + 1).join(QLatin1Char('/'));
}

} // namespace

PewImageName::PewImageName(int imageKind, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_imageKind(imageKind)
{
    setAutoFillBackground(true);
    auto *button = new QPushButton(QStringLiteral("..."), this);
    button->setFixedWidth(25);
    // A click on the button leaves the focus, and so the editing, in the line edit.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, &PewImageName::execExtEditor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit);
    layout->addWidget(button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &PewImageName::textChanged);
}

bool PewImageName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut && !m_choosing
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Focus that moved to a child of the editor is still inside it. No focus widget at all
        // counts as leaving.
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || (focus != this && !isAncestorOf(focus)))
            emit commitData();
    }
    return QWidget::eventFilter(watched, event);
}

QString PewImageName::text() const
{
    return m_edit->text();
}

void PewImageName::setText(const QString &text)
{
    m_edit->setText(text);
}

QString PewImageName::nameForFile(const QString &path, int imageKind, QString *reason)
{
    const QFileInfo file(path);
    QString name = file.fileName();
    // Other kinds keep the bare file name with its extension, as in "motor.svg".
    if (imageKind == PropEdtImageName::StatePictures || imageKind == PropEdtImageName::SinglePicture) {
        // Only a png keeps its folders below the images folder.
        const QString below = belowImagesFolder(path);
        if (!below.isEmpty() && file.suffix() == QLatin1String("png"))
            name = below;
        // The ending goes by its pattern: a name may hold "_" and "." of its own.
        static const QRegularExpression stateEnding(QStringLiteral("_\\d+\\.[^./]*$"));
        static const QRegularExpression extension(QStringLiteral("\\.[^./]*$"));
        // State pictures lose number and extension, single pictures the extension alone:
        // "pump_2_1.png" becomes "pump_2" for the first and "pump_2_1" for the second.
        const QRegularExpression &ending = imageKind == PropEdtImageName::StatePictures ? stateEnding : extension;
        const QRegularExpressionMatch match = ending.match(name);
        if (match.hasMatch()) {
            name.truncate(match.capturedStart());
        } else if (imageKind == PropEdtImageName::StatePictures) {
            if (reason)
                *reason = QStringLiteral("Файл \"%1\" не картинка состояния: имя должно оканчиваться на \"_1\" перед расширением.")
                              .arg(file.fileName());
            return QString();
        }
    }
    // The name can be empty here too: "_1.png" as a state picture is all ending.
    if (name.isEmpty() || !WemImageBox::isSafeName(name)) {
        if (reason)
            *reason = QStringLiteral("Имя картинки \"%1\" выводит из папки картинок.").arg(name);
        return QString();
    }
    return name;
}

void PewImageName::execExtEditor()
{
    QPointer<PewImageName> self(this);
    m_choosing = true;
    const QString path = WemModal::getOpenFileName(nullptr, tr("Open Image"), imagesPath, filterOfKind(m_imageKind));
    if (!self)
        return;
    QString reason;
    const QString name = path.isEmpty() ? QString() : nameForFile(path, m_imageKind, &reason);
    // An empty path means the file dialog was cancelled: no warning then, and the text stays.
    if (!path.isEmpty() && name.isEmpty()) {
        VisMessageDialog::warning(reason, QStringLiteral("Картинка"), nullptr);
        if (!self)
            return;
    }
    // Cleared only after the warning has closed, since that takes the focus as well. When the
    // editor is gone, the returns above skip this write.
    m_choosing = false;
    if (!name.isEmpty())
        m_edit->setText(name);
}
