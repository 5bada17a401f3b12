#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class CompTreeModel;
class Component;
class EquipmentUnit;
class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class VisBase;
class WemUnit;

// "Копирование устройства": copies a visual unit under a visual, renames the copy and
// everything in it by one search and replacement ("." in names read as "_"), and on
// request copies the linked equipment unit too and links the copy's pictures to the
// copied devices. The search text can be pinned for the next wizards of the process.
class CopyUnitWizard : public QDialog
{
    Q_OBJECT
public:
    explicit CopyUnitWizard(QWidget *parent = nullptr);

    void setSource(WemUnit *unit, VisBase *target, CompTreeModel *model);
    // The unit made by the last accepted run; null until then.
    WemUnit *createdUnit() const;

    QPushButton *baseNameButton() const { return m_baseName; }
    QLineEdit *searchEdit() const { return m_curName; }
    QLineEdit *replaceEdit() const { return m_newName; }
    QCheckBox *createEquipmentBox() const { return m_createEquipment; }
    QCheckBox *dotsBox() const { return m_replaceUnderscores; }
    QCheckBox *pinBox() const { return m_fixTemplate; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

    // The pinned search text and whether it is pinned; they outlive every wizard.
    static QString &pinnedSearch();
    static bool &pinSearch();

public slots:
    void setBaseName();
    void on_buttonBox_accepted();

private:
    // Puts the replacement into the names and texts of the object and everything below
    // it. The object's own name is made from `name`; a null one means its present name.
    void renameTree(Component *object, const QString &name = QString());
    EquipmentUnit *copyEquipment();
    void relinkSubUnits(Component *copy, EquipmentUnit *sourceEquipment, EquipmentUnit *newEquipment);

    QPushButton *m_baseName;
    QLineEdit *m_curName;
    QLineEdit *m_newName;
    QCheckBox *m_createEquipment;
    QCheckBox *m_replaceUnderscores;
    QCheckBox *m_fixTemplate;
    QDialogButtonBox *m_buttons;

    QPointer<WemUnit> m_createdUnit;
    QPointer<WemUnit> m_sourceUnit;
    QPointer<VisBase> m_target;
    QPointer<CompTreeModel> m_model;
};
