/*
 * Builds the common pieces of device panels: a title bar, a state label, a framed grid, the title
 * text of a device and a palette change. The functions share no state. The widgets are created
 * without a parent, so the caller has to place them in a layout or give them one, which then owns
 * them.
 */
#include "equipment/devicepanelparts.h"

#include "equipment/equipmentsubunit.h"
#include "equipment/equipmentunit.h"
#include "equipment/qactivelabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace DevicePanelParts {

// Starts with the same dashes that deviceTitle returns for a null device.
QActiveLabel *titleLabel()
{
    auto *title = new QActiveLabel(QStringLiteral("-----"));
    // Unit and device titles come from the project: plain text.
    title->setTextFormat(Qt::PlainText);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setFixedHeight(25);
    title->setBackgroundColor(Qt::cyan);
    QFont font = title->font();
    font.setPixelSize(12);
    font.setWeight(75);
    title->setFont(font);
    return title;
}

QLabel *stateLabel()
{
    auto *state = new QLabel(QStringLiteral("Stoped"));
    // Keeps Qt from reading a text that looks like markup as rich text.
    state->setTextFormat(Qt::PlainText);
    state->setFrameShape(QFrame::Box);
    state->setFrameShadow(QFrame::Sunken);
    state->setAlignment(Qt::AlignCenter);
    state->setFixedHeight(25);
    QFont font = state->font();
    font.setWeight(75);
    state->setFont(font);
    return state;
}

// The layout belongs to the returned frame; grid only lends it to the caller and must not be null.
// Widths {60, 100} make two columns at least that wide, which share spare width by equal stretch.
QFrame *gridFrame(QGridLayout **grid, const QList<int> &columnWidths)
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto *layout = new QGridLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    for (int column = 0; column < columnWidths.size(); ++column) {
        layout->setColumnMinimumWidth(column, columnWidths.at(column));
        layout->setColumnStretch(column, 1);
    }
    *grid = layout;
    return frame;
}

QString deviceTitle(const EquipmentSubUnit *device)
{
    if (!device)
        return QStringLiteral("-----");
    // Only a device inside a unit has its full title used; any other shows its own after a dash,
    // as "- KL1".
    if (device->parentUnit())
        return device->fullTitle();
    return QStringLiteral("- ") + device->title();
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    // Qt paints from the group matching the widget's state, so all three are set, or the colour
    // would change when the window loses focus or the widget is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

} // namespace DevicePanelParts
