#pragma once

#include <QList>
#include <QString>

class QActiveLabel;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// The one layout of the device sub-panels that a unit panel stacks in its column
// (VisUnitEditor::PanelWidth wide): a title bar over boxes, each box a grid under the
// same column rules, so that every kind of sub-panel fits the column with its captions
// whole.
//
// Pairs: five columns, two pairs (0-1 and 3-4) on either side of a gap column (2) of 10
// pixels. The pair columns share what is left beyond their widgets' needs; the gap never
// grows.
// Captions: two columns, captions (stretch 2) beside values (at least 60 pixels, stretch 1).
//
// What a widget needs: a caption label (addCaption) wraps at its words, so it needs the
// width of its longest word and the height of its lines; a button made by button() needs
// its caption in bold (sub-panels show a set mode in bold) and the style's margins, not
// the style's wider default width.
//
//   SubPanelGrid mode(SubPanelGrid::Pairs);
//   mode.addCaption(QStringLiteral("Режим работы"), 0, 0, 2);
//   mode.addWidget(SubPanelGrid::button(QStringLiteral("АВТ")), 1, 0, 2);
//   QFrame *panel = SubPanelGrid::panel(title, {stateLabel, mode.box()}, 5);
//
// Every widget added goes into the box; the box goes into the panel, which owns it.
class SubPanelGrid
{
public:
    enum Kind { Pairs, Captions };

    explicit SubPanelGrid(Kind kind);

    // The box (a sunken frame) holding the grid (margin 5, spacing 3).
    QFrame *box() const { return m_box; }
    QGridLayout *grid() const { return m_grid; }

    // A plain-text caption of the panel's own that wraps at its words when the columns
    // are narrower than it.
    QLabel *addCaption(const QString &text, int row, int column, int columnSpan = 1);
    void addWidget(QWidget *widget, int row, int column, int columnSpan = 1, int alignment = 0);

    // A push button that needs only the width of its caption.
    static QPushButton *button(const QString &text);
    // A sunken box, for a row of buttons that needs no grid.
    static QFrame *sunkenBox();
    // The title bar: centred bold 12-pixel text on cyan, raised, at least 25 pixels high;
    // a title longer than the column goes on to a second line instead of being cut.
    static QActiveLabel *titleLabel(const QString &text);
    // The sub-panel's widget (no frame): the title, then the widgets top to bottom in a
    // column with the given margin.
    static QFrame *panel(QWidget *title, const QList<QWidget *> &widgets, int margin);

private:
    QFrame *m_box;
    QGridLayout *m_grid;
};
