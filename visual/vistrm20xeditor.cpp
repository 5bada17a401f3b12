/*
 * Shows a regulator's title and opens its trend on a click. VisUnitEditor keeps these objects in a
 * pool and binds the tag history and regulator again at each opening, so one object may serve
 * different regulators in turn. Its timer then calls refreshState().
 */
#include "visual/vistrm20xeditor.h"

#include "equipment/eqtrm20x.h"
#include "equipment/qactivelabel.h"
#include "messages/trendsviewer.h"
#include "visual/subpanelgrid.h"

#include <QFrame>
#include <QVBoxLayout>

VisTRM20xEditor::VisTRM20xEditor(QObject *parent)
    : VisSubUnitEditor(parent)
    , m_panel(new QFrame)
    , m_titleLabel(SubPanelGrid::titleLabel(QStringLiteral("-----")))
{
    m_panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel);

    // Matched by name at run time: renaming the signal or the slot still compiles, but the click
    // stops working.
    connect(m_titleLabel, SIGNAL(MouseReleaseEvent()), this, SLOT(callGraph()));
}

VisTRM20xEditor::~VisTRM20xEditor()
{
    // The pointers turn null if a parent widget has already deleted these two. The label is a
    // child of the frame, and its pending deletion is dropped if the frame goes first.
    if (m_panel)
        m_panel->deleteLater();
    if (m_titleLabel)
        m_titleLabel->deleteLater();
}

QWidget *VisTRM20xEditor::panelWidget() const
{
    return m_panel;
}

void VisTRM20xEditor::setEquipment(EqTRM20x *regulator)
{
    m_equipment = regulator;
}

void VisTRM20xEditor::refreshState()
{
    // Read anew at each refresh, so a regulator destroyed meanwhile gives the fallback text.
    m_titleLabel->setText(m_equipment ? m_equipment->title() : QStringLiteral("no equ!"));
}

void VisTRM20xEditor::callGraph()
{
    if (!m_equipment)
        return;
    // The archive keeps the regulator's tags under the names it reads them by live.
    const QString base = m_equipment->tagBase();
    TrendsViewer::showDeviceTrend(
        m_tagHistory.get(), m_equipment->fullTitle(),
        {{base + QStringLiteral("LvoP.PV1"), QStringLiteral("Канал 1"), Qt::blue},
         {base + QStringLiteral("LvoP.PV2"), QStringLiteral("Канал 2"), Qt::green},
         {base + QStringLiteral("LvoP.STAT"), QStringLiteral("Состояние"), Qt::yellow}},
        QStringLiteral("<table><tr><td colspan=2>Состояние:</td></tr><tr><td width=100>0-без ошибок<br>1-превышение I"
                       "<br>2-превышение U</td><td width=120>3-перегрев<br>....</td></tr></table>"));
}

void VisTRM20xEditor::btnClicked()
{
    if (sender() == m_titleLabel)
        callGraph();
}
