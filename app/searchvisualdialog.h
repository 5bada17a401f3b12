#pragma once

#include <QDialog>
#include <QMetaType>
#include <QString>
#include <array>

class QCheckBox;
class QFrame;
class QLineEdit;
class QTabWidget;

// The operator's search on a running project (Ctrl+F): a pattern line and, in its
// extended form, the options of what to compare. "Найти" and "Найти следующий (F3)"
// search while the dialog stays open; Enter accepts it.
class SearchVisualDialog : public QDialog
{
    Q_OBJECT
public:
    // The eleven options; 0 to 6 on the tab "Оборудование", 7 to 10 on "Управление".
    struct Options
    {
        enum Option {
            TitleStart = 0,
            Name = 1,
            Label = 2,
            Tags = 3,
            VisualName = 4,
            EquipmentName = 5,
            ShowAnchor = 6,
            CtrlLabel = 7,
            CtrlTags = 8,
            CtrlVisualName = 9,
            CtrlEquipmentName = 10,
            Count = 11
        };
        // Only the title start is on at first.
        std::array<bool, Count> on{{true, false, false, false, false, false, false, false, false, false, false}};

        bool at(int option) const { return option >= 0 && option < Count && on[size_t(option)]; }
        void set(int option, bool value)
        {
            if (option >= 0 && option < Count)
                on[size_t(option)] = value;
        }
        // One of the options of the tab "Управление" is on: other visuals are asked.
        bool anyControlOption() const;
    };

    explicit SearchVisualDialog(QWidget *parent = nullptr);

    void setPattern(const QString &pattern);
    QString pattern() const;
    void setOptions(const Options &options);
    Options options() const;

    // The parts that the extended form adds, for the operator's view of the modes.
    QTabWidget *optionTabs() const { return m_tabs; }
    QFrame *buttonBar() const { return m_buttonBar; }
    QLineEdit *patternEdit() const { return m_pattern; }
    QCheckBox *optionBox(int option) const;

signals:
    void findFirst(QString templateString, SearchVisualDialog::Options opt);
    void findNext();

public slots:
    void find();
    // Switches between the compact form (pattern and gear button) and the extended one.
    void extMode();
    void showHelp();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_pattern = nullptr;
    QTabWidget *m_tabs = nullptr;
    QFrame *m_buttonBar = nullptr;
    std::array<QCheckBox *, Options::Count> m_boxes{};
};

Q_DECLARE_METATYPE(SearchVisualDialog::Options)
