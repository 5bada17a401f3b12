/*
 * Measures the widgets of a Qt tree at their present size and reports, as lines of text, what does
 * not fit or shows nothing; two further checks put a number on the text a widget paints or holds.
 * The fit checks compare font metrics with the room the widget or its style leaves, so
 * settleLayout belongs before them while layout work is pending. Paint counting renders into a
 * device whose engine adds up text items and drops all other drawing. The search for held text
 * reads properties and item models without painting, under a limit on cells.
 */
#include "tests/support/captioncheck.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextItem>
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
    // The contents rectangle already leaves out the frame; the label's own margin is separate and
    // comes off all four sides.
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const QFontMetrics metrics(label->font());
    QSize needed;
    if (label->wordWrap()) {
        // The height is practically unbounded, so the text wraps at the label's width and the
        // result tells how tall it becomes. A single word wider than the room still shows up as
        // excess width.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, room.width(), INT_MAX / 2),
                                                   Qt::TextWordWrap | int(label->alignment()), label->text());
        needed = wrapped.size();
    } else {
        // With the mnemonic flag the ampersand of "&Open" takes no width; a plain text label is
        // measured with its ampersands as ordinary characters.
        needed = metrics.size(label->textFormat() == Qt::PlainText ? 0 : Qt::TextShowMnemonic, label->text());
    }
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return QStringLiteral("label \"%1\" needs %2, has %3").arg(label->text(), sizeText(needed), sizeText(room.size()));
}

// An empty result means either that the caption fits or that the button is of a kind not measured
// here, such as a tool button.
QString buttonFault(const QAbstractButton *button)
{
    // The option is filled by hand because the button's own initStyleOption is protected.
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
    // An icon adds its width and a gap of 4 to the text: a text 60 wide with an icon 16 wide needs
    // 80. The icon's height is not considered.
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return QStringLiteral("button \"%1\" needs %2, has %3")
        .arg(button->text(), sizeText(needed), sizeText(room.size()));
}

// A paint engine that draws nothing and counts the characters of the text items it is
// given.
class TextCountingEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating missing ones, which could turn text into
    // other drawing before it is counted.
    TextCountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    qint64 characters = 0;

    // QPainter does not start on an engine whose begin returns false.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // The size is in UTF-16 units, so a character outside the basic plane counts as two.
    void drawTextItem(const QPointF &, const QTextItem &item) override { characters += item.text().size(); }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    Type type() const override { return User; }
};

// Presents a surface of a given size at 96 dpi that stores no pixels. The count adds up over every
// paint on the same device, so each measurement takes a new one.
class TextCountingDevice : public QPaintDevice
{
public:
    explicit TextCountingDevice(const QSize &size) : m_size(size) {}

    qint64 characters() const { return m_engine.characters; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // At 96 dpi an inch of 25.4 mm is 96 pixels, and both are scaled by ten to stay in
            // integers: 960 pixels give 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // This metric is a fixed-point number, so returning the scale itself means a ratio of 1.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but must hand out a pointer through which the painter
    // changes the engine.
    mutable TextCountingEngine m_engine;
};

// How many cells of an item view's model are read: every cell of the views the tests
// and a station's pages fill, without walking a table of a plant's every tag.
constexpr int maxReadCells = 20000;

// A text an item view lays out for a cell or a heading: a string, or a list as the
// delegate joins it.
void addShownText(const QVariant &value, QStringList &texts)
{
    // Values of other types, such as numbers, add nothing. A list of A and B is added as the
    // single text "A, B".
    if (value.userType() == QMetaType::QString)
        texts << value.toString();
    else if (value.userType() == QMetaType::QStringList)
        texts << value.toStringList().join(QStringLiteral(", "));
}

// The texts the cells under `parent` and their children show, depth first.
void addCellTexts(const QAbstractItemModel *model, const QModelIndex &parent, QStringList &texts, int &cells)
{
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    for (int row = 0; row < rows && cells < maxReadCells; ++row) {
        // The count is shared by all levels through the reference, and a cell is counted after its
        // children. At 19999 a parent cell is read, its first child brings the count to 20000 and
        // the parent then to 20001, so the limit can be passed by about one cell per level.
        for (int column = 0; column < columns && cells < maxReadCells; ++column, ++cells) {
            const QModelIndex index = model->index(row, column, parent);
            addShownText(index.data(Qt::DisplayRole), texts);
            // By Qt's convention children hang from the first column; descending from the others
            // could read the same rows again.
            if (column == 0 && model->hasChildren(index))
                addCellTexts(model, index, texts, cells);
        }
    }
}

// The texts an item view lays out: its cells' and its headings'. A header view is a view
// of its table's model and is read with the table.
QStringList viewTexts(const QAbstractItemView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    if (!model || qobject_cast<const QHeaderView *>(view))
        return texts;
    int cells = 0;
    addCellTexts(model, view->rootIndex(), texts, cells);
    const int columns = model->columnCount(view->rootIndex());
    for (int column = 0; column < columns; ++column)
        addShownText(model->headerData(column, Qt::Horizontal, Qt::DisplayRole), texts);
    // Row headings have their own cap, separate from the cell count, and cover the top level under
    // the view's root index.
    const int rows = qMin(model->rowCount(view->rootIndex()), maxReadCells);
    for (int row = 0; row < rows; ++row)
        addShownText(model->headerData(row, Qt::Vertical, Qt::DisplayRole), texts);
    return texts;
}

// The texts a widget of the kinds that lay out a caption holds.
QStringList heldTexts(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return {label->text()};
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return {button->text()};
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return {group->title()};
    QStringList texts;
    if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        texts = viewTexts(view);
    }
    return texts;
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
        // A null receiver delivers the layout requests of the whole application, not just those
        // under root. Each round may post new requests, which the next one picks up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QStringList clippedCaptions(QWidget *root)
{
    QStringList faults;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Visibility is judged relative to root, so the check also works while root itself has not
        // been shown.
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
        // Widgets that are neither labels nor buttons leave the text empty and drop out here,
        // before the position check.
        if (text.isEmpty())
            continue;
        // The position is compared in root's coordinates. With root 200x100, a widget of 60x20 at
        // 150,10 ends at 210 and is reported. One widget can yield two lines, one for its place
        // and one for its room.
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
        // With a text 50 wide and a header margin of 4 on each side, 58 is needed; a section of 57
        // is reported, one of 58 is not.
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
        // The division is in integers: a 16x16 picture has 256 pixels, so 25 that are not fully
        // transparent still count as blank and 26 do not. A missing icon gives a null picture.
        if (picture.isNull() || drawn <= picture.width() * picture.height() / 10)
            faults << QStringLiteral("a blank button, tooltip \"%1\"").arg(button->toolTip());
    }
    return faults;
}

qint64 paintedTextLength(QWidget *widget)
{
    const QSize painted = widget->size().boundedTo(QSize(4096, 4096));
    if (painted.isEmpty())
        return 0;
    TextCountingDevice device(painted);
    // The region confines rendering to the part that the device's size covers; render's default
    // flags include the children.
    widget->render(&device, QPoint(), QRegion(QRect(QPoint(), painted)));
    return device.characters();
}

HeldText longestHeldText(QWidget *root)
{
    HeldText longest;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren does not return root itself, so it is put in front.
    widgets.prepend(root);
    for (const QWidget *widget : qAsConst(widgets)) {
        for (const QString &text : heldTexts(widget)) {
            // The strict comparison keeps the first of equally long texts, and leaves the holder
            // empty when no widget holds any text.
            if (text.size() > longest.length) {
                longest.length = text.size();
                longest.holder = QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()),
                                                                  widget->objectName());
            }
        }
    }
    return longest;
}

} // namespace wemtest
