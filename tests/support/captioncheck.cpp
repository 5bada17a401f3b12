#include "tests/support/captioncheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <climits>

namespace {

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The room a label gives its text, and what the text needs there.
QString labelFault(const QLabel *label)
{
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const QFontMetrics metrics(label->font());
    QSize needed;
    if (label->wordWrap()) {
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, room.width(), INT_MAX / 2),
                                                   Qt::TextWordWrap | int(label->alignment()), label->text());
        needed = wrapped.size();
    } else {
        needed = metrics.size(label->textFormat() == Qt::PlainText ? 0 : Qt::TextShowMnemonic, label->text());
    }
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return QStringLiteral("label \"%1\" needs %2, has %3").arg(label->text(), sizeText(needed), sizeText(room.size()));
}

QString buttonFault(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton *>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (!qobject_cast<const QPushButton *>(button)) {
        return QString();
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics metrics(button->font());
    QSize needed = metrics.size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return QStringLiteral("button \"%1\" needs %2, has %3")
        .arg(button->text(), sizeText(needed), sizeText(room.size()));
}

} // namespace

namespace wemtest {

void settleLayout(QWidget *root)
{
    // A layout that is set up posts its work; a nested one is set up by its parent's. A few
    // rounds reach the deepest level of any panel.
    for (int round = 0; round < 8; ++round) {
        if (QLayout *layout = root->layout())
            layout->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QStringList clippedCaptions(QWidget *root)
{
    QStringList faults;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(root))
            continue;
        QString fault;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            if (!text.isEmpty())
                fault = labelFault(label);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
            if (!text.isEmpty())
                fault = buttonFault(button);
        }
        if (text.isEmpty())
            continue;
        const QRect place(widget->mapTo(root, QPoint(0, 0)), widget->size());
        if (!root->rect().contains(place))
            faults << QStringLiteral("\"%1\" at %2,%3 %4 reaches outside %5")
                          .arg(text)
                          .arg(place.x())
                          .arg(place.y())
                          .arg(sizeText(place.size()), sizeText(root->size()));
        if (!fault.isEmpty())
            faults << fault;
    }
    return faults;
}

QStringList clippedHeadings(const QHeaderView *header)
{
    QStringList faults;
    const QFontMetrics metrics(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QAbstractItemModel *model = header->model();
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString heading = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        const int needed = metrics.horizontalAdvance(heading) + margins;
        if (header->sectionSize(section) < needed)
            faults << QStringLiteral("heading \"%1\" needs %2, has %3").arg(heading).arg(needed).arg(header->sectionSize(section));
    }
    return faults;
}

QStringList blankButtons(QWidget *root)
{
    QStringList faults;
    const QList<QPushButton *> buttons = root->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons) {
        if (!button->text().isEmpty())
            continue;
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 0;
        }
        if (picture.isNull() || drawn <= picture.width() * picture.height() / 10)
            faults << QStringLiteral("a blank button, tooltip \"%1\"").arg(button->toolTip());
    }
    return faults;
}

} // namespace wemtest
