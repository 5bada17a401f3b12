#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The bunker-state dialog: the bunker's name and its state to choose. Ok stays disabled
// while no state is chosen, so "none" can never be stored.
class BunkUpdateUI : public QDialog
{
    Q_OBJECT
public:
    explicit BunkUpdateUI(QWidget *parent = nullptr);
    ~BunkUpdateUI() override;

    QLabel *nameLabel() const { return m_nameLabel; }
    QComboBox *stateBox() const { return m_stateBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    QLabel *m_captionLabel;
    QLabel *m_nameLabel;
    QLabel *m_stateCaption;
    QComboBox *m_stateBox;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
