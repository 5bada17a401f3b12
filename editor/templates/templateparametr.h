#pragma once

#include <QObject>
#include <QString>

// One parameter (variable) of a template part: its object name is the variable name,
// its value the text that references to it are replaced by.
class TemplateParametr : public QObject
{
    Q_OBJECT
public:
    enum Type { Text = 0, Parent = 1, Choice = 2, Flag = 3 };

    explicit TemplateParametr(QObject *parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // "parent", "comboBox" and "checkBox" (exact) set their types; any other word keeps
    // the type as it is.
    void setType(const QString &typeWord);
    QString options() const { return m_options; }
    void setOptions(const QString &options) { m_options = options; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The title, or the name when the title is empty, as a page shows it: within the
    // display bound.
    QString displayTitle() const;

private:
    QString m_value = QStringLiteral("");
    int m_type = Text;
    QString m_options;
    QString m_title = QStringLiteral("");
};
