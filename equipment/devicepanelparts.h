#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

class EquipmentSubUnit;
class QActiveLabel;
class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

// The pieces the valve and drive sub-panels of the unit panel are built from, so that
// they look alike: the cyan title bar, the state line and the sunken frames with their
// button grids.
namespace DevicePanelParts {

// Button columns are 50 pixels at least: the unit panel stands 280 pixels wide beside
// the scheme.
constexpr int ButtonColumnWidth = 50;
// The narrow column between two button pairs.
constexpr int GapColumnWidth = 10;

// "-----", bold 12 pixels on cyan, 25 pixels high, as wide as the panel.
QActiveLabel *titleLabel();
// "Stoped", bold, centred in a sunken box 25 pixels high.
QLabel *stateLabel();
// A sunken box with a grid (margin 5, spacing 3) of five equally stretched columns whose
// minimum widths are given, the middle one the gap.
QFrame *gridFrame(QGridLayout **grid, const QList<int> &columnWidths = {ButtonColumnWidth, ButtonColumnWidth,
                                                                       GapColumnWidth, ButtonColumnWidth,
                                                                       ButtonColumnWidth});
// The title of a device in its sub-panel: the unit's title and the device's own; "- "
// and the own title for a device outside a unit; "-----" without a device.
QString deviceTitle(const EquipmentSubUnit *device);
// One colour role of the widget in every colour group.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

} // namespace DevicePanelParts
