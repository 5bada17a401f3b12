#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QtTest>

// The keys with which Qt's closed combo box chooses another item, for the tests of the
// lists whose choice commands the plant. Every key goes with a text that the list
// would search for: the first item of every such test list starts with "А" (Cyrillic),
// and the list shows another item.
namespace listkeys {

struct Key
{
    const char *name;
    int key;
    const char *text;
    bool inputMethod; // a text an input method composed, not a key
    int scroll;       // what the key does to a scroll area around the list: 1 down, -1 up
};

inline const QList<Key> &browsingKeys()
{
    static const QList<Key> keys{
        {"Up", Qt::Key_Up, "", false, -1},
        {"Down", Qt::Key_Down, "", false, 1},
        {"PageUp", Qt::Key_PageUp, "", false, -1},
        {"PageDown", Qt::Key_PageDown, "", false, 1},
        {"Home", Qt::Key_Home, "", false, 0},
        {"End", Qt::Key_End, "", false, 0},
        {"a typed letter", 0x0410, "А", false, 0},
        {"a letter from an input method", 0, "А", true, 0},
    };
    return keys;
}

// The columns "key", "text", "inputMethod" and "scroll" with a row per key.
inline void addBrowsingKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inputMethod");
    QTest::addColumn<int>("scroll");
    for (const Key &k : browsingKeys())
        QTest::newRow(k.name) << k.key << QString::fromUtf8(k.text) << k.inputMethod << k.scroll;
}

// The key pressed and released on the list, delivered as the keyboard's are: a key the
// list leaves goes on to its parents.
inline void press(QWidget *list, int key, const QString &text, bool inputMethod)
{
    if (inputMethod) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(list, &event);
        return;
    }
    QTest::sendKeyEvent(QTest::Click, list, Qt::Key(key), text, Qt::NoModifier);
}

// The keys pressed on a widget, seen as they arrive there (installed on a parent of the
// list: the keys the list leaves).
class KeysArriving : public QObject
{
public:
    explicit KeysArriving(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    QList<int> keys;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
};

// As the operator gives the list the keyboard: a click opens it, Escape closes it, and
// the closed list keeps the focus. False when the list did not open or close.
inline bool focusClosed(QComboBox *list)
{
    QTest::mouseClick(list, Qt::LeftButton);
    if (!list->view()->isVisible())
        return false;
    QTest::keyClick(list->view(), Qt::Key_Escape);
    return !list->view()->isVisible();
}

// Opens the list and chooses the item by a click on it in the open list. False when the
// list did not open. (Opened by a click, the list ignores a click on an item for the
// double-click time, which runs in real time: it opens as a key opens it.)
inline bool clickItem(QComboBox *list, int index)
{
    list->showPopup();
    QAbstractItemView *view = list->view();
    if (!view->isVisible())
        return false;
    const QRect item = view->visualRect(view->model()->index(index, list->modelColumn(), view->rootIndex()));
    // The item's row may reach beyond a narrow list; the click lands on what shows of it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      item.intersected(view->viewport()->rect()).center());
    return true;
}

// Opens the list with a click, walks the highlight to the item with the arrows and
// chooses it with Enter. False when the list did not open.
inline bool enterItem(QComboBox *list, int index)
{
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView *view = list->view();
    if (!view->isVisible())
        return false;
    const int from = view->currentIndex().row();
    for (int row = from; row < index; ++row)
        QTest::keyClick(view, Qt::Key_Down);
    for (int row = from; row > index; --row)
        QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    return true;
}

} // namespace listkeys
