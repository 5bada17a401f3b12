/*
 * Edits the picture name of certain picture visuals. create decides from the property name and the
 * class name whether such a row applies and how files are turned into names; that kind is then
 * handed to the editor widget. The widget announces a finished edit itself, and the row passes the
 * signal on as its own. Whether typed or chosen, a name is checked in setValue before it is
 * written.
 */
#include "propedit/propedtimagename.h"

#include "app/wemimagebox.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "propedit/pewimagename.h"

namespace {

// The picture visuals by class name, with the way each names its picture.
int imageKindOfClass(const QByteArray &className)
{
    // The match is on the exact class name, so a subclass with its own meta-object is not
    // recognised through its base.
    if (className == "VisMCHA" || className == "VisTelega" || className == "VisZDVA" || className == "VisZDVT")
        return PropEdtImageName::StatePictures;
    if (className == "VisMchImage")
        return PropEdtImageName::SinglePicture;
    if (className == "VisSvgSU")
        return PropEdtImageName::FileName;
    // The "no match" value has to be negative, because 0 is a real kind, FileName.
    return -1;
}

} // namespace

PropEdtImageName::PropEdtImageName(QMetaProperty property, PropEdt *parentItem, int imageKind)
    : PropEdt(property, parentItem)
    , m_imageKind(imageKind)
{
}

PropEdt *PropEdtImageName::create(QObject *object, const QMetaProperty &property)
{
    if (!object || qstrcmp(property.name(), "imageName") != 0)
        return nullptr;
    const int kind = imageKindOfClass(QByteArray(object->metaObject()->className()));
    if (kind < 0)
        return nullptr;
    // The row is created without a parent of either sort, so it belongs to the caller.
    return new PropEdtImageName(property, nullptr, kind);
}

QVariant PropEdtImageName::value(QObject *object, bool display) const
{
    Q_UNUSED(display)
    return read(object).toString();
}

void PropEdtImageName::setValue(QObject *object, const QVariant &value)
{
    if (!object)
        return;
    const QString name = value.toString();
    if (!WemImageBox::isSafeName(name)) {
        logWarning(QStringLiteral("Picture name refused, it leads out of the images folder: \"%1\"").arg(filetext::cut(name)),
                   WEM_SENDER);
        // After a refusal the object keeps its old name.
        return;
    }
    write(object, name);
}

int PropEdtImageName::editorKind() const
{
    return SelfCommitting;
}

QWidget *PropEdtImageName::createEditor(QWidget *parent)
{
    auto *editor = new PewImageName(m_imageKind, parent);
    // The signal is repeated with the editor as its argument. With this row as the context object,
    // the connection ends when the row is destroyed, even if the editor lives longer.
    connect(editor, &PewImageName::commitData, this, [this, editor] { emit commitData(editor); });
    return editor;
}

void PropEdtImageName::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *name = qobject_cast<PewImageName *>(editor))
        name->setText(value.toString());
}

QVariant PropEdtImageName::editorData(QWidget *editor) const
{
    if (auto *name = qobject_cast<PewImageName *>(editor))
        return name->text();
    return QVariant();
}
