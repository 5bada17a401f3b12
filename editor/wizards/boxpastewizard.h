#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class CompTreeModel;
class CompTreeSelectionModel;
class Component;
class PasteLinkTable;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Places the components read from the system clipboard one top component at a time:
// each is renamed by a search and replacement, given a parent, shifted on the screen (a
// visual) and inserted ("Применить") or left out ("Пропустить"). When it closes, however
// it closes, the links of what it inserted are re-pointed: to the pasted copy of a
// component copied together with them, else to the project's component at the recorded
// path. Then it tells what the paste lost: passwords left off the clipboard, children
// the reader left out, names that the paste had to replace, links without target.
// Skipped components are deleted; the caller deletes those never reached.
class BoxPasteWizard : public QDialog
{
    Q_OBJECT
public:
    // What one paste leaves to the next in this run of the program.
    struct Settings
    {
        bool dotsToUnderscores = false;
        bool underscoresToDots = false;
        bool searchDotsAsUnderscores = true;
        bool pinSearch = false;
        QString search;
        int shift = 12;
        QString lastVisualParent;
        QString lastEquipmentParent;
        QString lastProviderParent;
    };
    static Settings &settings();

    // What a paste tells of a component that could not keep the name it was pasted with:
    // its log line, its line in the report, and the report's part of all such lines.
    static void logRenamed(const Component *object, const QString &name);
    static QString renamedLine(const Component *object, const QString &name);
    static QString renamedSection(const QStringList &lines);

    explicit BoxPasteWizard(QWidget *parent = nullptr);
    ~BoxPasteWizard() override;

    void setup(CompTreeModel *model, CompTreeSelectionModel *selection, QList<Component *> *pasted,
               PasteLinkTable *table);
    // Stores the settings, resolves the links of what was inserted and shows what the
    // paste lost; once. Every close runs it; the caller runs it too after the dialog
    // returns.
    void finish();

    int currentIndex() const { return m_index; }
    // The pasted component shown; null when none is left.
    Component *current() const;
    QPushButton *nameButton() const { return m_name; }
    QLineEdit *searchEdit() const { return m_search; }
    QLineEdit *replaceEdit() const { return m_replace; }
    QLineEdit *parentEdit() const { return m_parent; }
    QPushButton *parentButton() const { return m_chooseParent; }
    QCheckBox *dotsBox() const { return m_dots; }
    QCheckBox *underscoresBox() const { return m_underscores; }
    QCheckBox *searchDotsBox() const { return m_searchDots; }
    QCheckBox *pinBox() const { return m_pin; }
    QLineEdit *shiftEdit() const { return m_shift; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *closeButton() const { return m_close; }

private slots:
    void baseNameToFindStr();
    void selectParent();
    void applay();
    void skip();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    Component *root() const;
    void showItem(int index);
    Component *defaultParent(Component *object);
    void storeSettings();
    void forgetRecordedNames(Component *object);
    void renameTree(Component *object, int flags);
    // Tells, at the end, that the object could not keep the name it was pasted with.
    void renamed(Component *object, const QString &name);
    void shiftVisual(Component *object);
    void resolveLinks();
    void unresolved(const QString &text);
    // Empty when nothing of what was inserted lost anything.
    QString lossReport() const;
    bool inserted(const Component *component) const;
    // The parent field's component; null when it names none.
    Component *chosenParent() const;
    void failed(const QString &text);

    QPointer<CompTreeModel> m_model;
    QPointer<CompTreeSelectionModel> m_selection;
    QList<Component *> *m_pasted = nullptr;
    PasteLinkTable *m_table = nullptr;
    int m_index = -1;
    bool m_finished = false;
    QStringList m_unresolved;

    QPushButton *m_name;
    QLineEdit *m_search;
    QLineEdit *m_replace;
    QLineEdit *m_parent;
    QPushButton *m_chooseParent;
    QCheckBox *m_dots;
    QCheckBox *m_underscores;
    QCheckBox *m_searchDots;
    QCheckBox *m_pin;
    QLineEdit *m_shift;
    QPushButton *m_apply;
    QPushButton *m_skip;
    QPushButton *m_close;
};
