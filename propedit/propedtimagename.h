#pragma once

#include "propedit/propedt.h"

// Row of the "imageName" of a picture visual: the picture's name in the images folder,
// typed or chosen in a file dialog (PewImageName). How a file becomes a name depends on
// the visual's class (imageKind): the base name of a set of state pictures, a name
// without extension, or the file name as it is.
class PropEdtImageName : public PropEdt
{
    Q_OBJECT
public:
    enum ImageKind {
        FileName = 0,     // the file name with its extension (vector pictures)
        StatePictures = 1, // files "<name>_<n>.<ext>", one per state
        SinglePicture = 2  // one file "<name>.<ext>"
    };

    PropEdtImageName(QMetaProperty property, PropEdt *parentItem, int imageKind);

    // A picture row for the "imageName" of a picture visual; null for any other
    // property or class.
    static PropEdt *create(QObject *object, const QMetaProperty &property);

    int imageKind() const { return m_imageKind; }

    QVariant value(QObject *object, bool display) const override;
    // A name that leads out of the images folder is refused and logged.
    void setValue(QObject *object, const QVariant &value) override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

private:
    int m_imageKind;
};
