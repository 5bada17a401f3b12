#pragma once

#include <QVariant>
#include <QWidget>

class QLabel;

// Cell widget for a value that needs an outside editor: the value's type name and a
// "..." button. A string list opens in the text editor; other types are not edited. The
// new value stays in the widget.
class PropertyEditorNeedExt : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyEditorNeedExt(QWidget *parent = nullptr);

    void setValue(const QVariant &value);
    QVariant value() const { return m_value; }

public slots:
    void editValue();

private:
    QVariant m_value;
    QLabel *m_label;
};
