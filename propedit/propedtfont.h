#pragma once

#include "propedit/propedt.h"
#include "propedit/propedtsubint.h"

class PropEdtSubBool;
class PropEdtSubFontFamily;

// Row of a font: "Family, size, [bi]" and a sub-row each for the family, the point size,
// bold and italic. A sub-row written into an object changes only that attribute of the
// object's own font. Bold is a weight above normal (50); a font sized in pixels shows -1.
class PropEdtFont : public PropEdt
{
    Q_OBJECT
public:
    PropEdtFont(QMetaProperty property, PropEdt *parentItem);
    ~PropEdtFont() override;

    QVariant value(QObject *object, bool display) const override;
    PropEdt *child(int row) const override;
    int childCount() const override;
    QString childName(const PropEdt *child) const override;
    QVariant childValue(const PropEdt *child, QObject *object, bool display) const override;
    void setChildValue(const PropEdt *child, QObject *object, const QVariant &value) override;
    int editorKind() const override;

private:
    PropEdtSubFontFamily *m_family;
    PropEdtSubInt *m_size;
    PropEdtSubBool *m_bold;
    PropEdtSubBool *m_italic;
};

// The font's family, chosen in a combo box of the font database's families. An empty
// choice (a family the database does not list, left as it was) writes nothing.
class PropEdtSubFontFamily : public PropEdtSubInt
{
    Q_OBJECT
public:
    PropEdtSubFontFamily(QMetaProperty property, PropEdt *parentItem);

    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
};

// Bold or italic, edited with the delegate's true/false editor.
class PropEdtSubBool : public PropEdtSubInt
{
    Q_OBJECT
public:
    PropEdtSubBool(QMetaProperty property, PropEdt *parentItem);
};
