#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class EqDynamicParameter;
struct IOModChanMap;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

// The small modal editor of one settings row: it builds the widgets that fit the row's
// kind (a number, a decimal text, an option list, a channel) and hands back the value
// entered. It writes nothing itself; the settings dialog passes the value to the row.
class VisUnitParameterEditor : public QDialog
{
    Q_OBJECT
public:
    // The widest module address and terminal number a packed channel value holds.
    static constexpr int MaxModuleAddress = 255;
    static constexpr int MaxTerminalNumber = 127;

    explicit VisUnitParameterEditor(QWidget *parent = nullptr);

    // Builds the editor for the row; the channel maps (not owned, may be null) offer the
    // modules and channels of a channel row on a string tag. A null row builds nothing.
    void setParameter(EqDynamicParameter *parameter, QList<IOModChanMap *> *moduleChannels);
    // The value entered; invalid when the editor has none for the row's kind or the
    // input cannot be written (a decimal text that is no number, a channel that does not
    // fit its packed field).
    QVariant editedValue() const;

    // Why the input cannot be written, in the operator's words; empty when it can.
    QString inputProblem() const;

    // Parts of a channel-map text "name:comment": the name, and the title shown in the
    // lists ("name (comment)", or the name alone without a comment).
    static QString channelTextName(const QString &text);
    static QString channelTextTitle(const QString &text);

public slots:
    // OK keeps the editor open, with a message, while the input cannot be written.
    void accept() override;
    void moduleChanged();
    void channelChanged();

private:
    void buildNumericChannelEditor();
    void buildStringChannelEditor();
    void fillModules();
    int moduleIndex(const QString &title) const;
    void selectByTag(const QString &text);
    bool isStringChannel() const;

    QVBoxLayout *m_box = nullptr;
    QLabel *m_caption = nullptr;
    EqDynamicParameter *m_parameter = nullptr;
    QList<IOModChanMap *> *m_moduleChannels = nullptr;

    QSpinBox *m_intSpin = nullptr;
    QLineEdit *m_decimalEdit = nullptr;
    QLineEdit *m_tagNameEdit = nullptr;
    QComboBox *m_moduleList = nullptr;
    QComboBox *m_channelList = nullptr;
    QSpinBox *m_moduleSpin = nullptr;
    QSpinBox *m_terminalSpin = nullptr;
    QCheckBox *m_analogCheck = nullptr;
    QComboBox *m_optionList = nullptr;

    // While the lists follow the tag name at opening, the list reactions must not write
    // a different channel into the field.
    bool m_selectingByTag = false;
};
