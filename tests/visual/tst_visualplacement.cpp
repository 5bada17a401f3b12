#include "core/classregistry.h"
#include "tests/support/wemtest.h"
#include "visual/visbase.h"

#include <QMap>
#include <QSet>
#include <memory>

namespace {

// Where each visual class may go: the parents, among the registered visuals, that take
// it and that it takes. Everything else refuses.
const QMap<QString, QStringList> &acceptedParents()
{
    static const QStringList structural{"VisualProject", "VisTabs", "VisLayoutPage", "VisPageBox"};
    static const QStringList anyContainer = structural + QStringList{"VisTabPage"};
    static const QStringList unit{"WemUnit"};
    static const QMap<QString, QStringList> table{
        {"VisualProject", {}},
        {"VisTabs", structural},
        {"VisPageBox", structural},
        {"VisLayoutPage", anyContainer},
        {"VisTabPage", {"VisTabs"}},
        {"WemUnit", {"VisTabPage"}},
        {"VisMCHA", unit},
        {"VisMdta", unit},
        {"VisMchLabel", unit},
        {"VisMchImage", unit},
        {"VisSvgSU", unit},
        {"VisZDVTLabel", unit},
        {"VisWorkPlaceGroup", {"VisualProject"}},
        {"VisWorkPlace", {"VisWorkPlaceGroup"}},
    };
    return table;
}

QStringList registeredVisuals()
{
    registerComponentClasses();
    QStringList names;
    for (const QMetaObject *meta : componentClasses()) {
        if (meta->inherits(&VisBase::staticMetaObject))
            names << QString::fromLatin1(meta->className());
    }
    return names;
}

} // namespace

class TestVisualPlacement : public QObject
{
    Q_OBJECT
private slots:
    // A visual class registered without its line in the table would go untested.
    void everyRegisteredVisualHasItsRule()
    {
        const QStringList registered = registeredVisuals();
        for (const QString &name : registered)
            QVERIFY2(acceptedParents().contains(name), qPrintable(name + " is not in the placement table"));
        for (const QString &name : acceptedParents().keys())
            QVERIFY2(registered.contains(name), qPrintable(name + " is not registered"));
    }

    void placement_data()
    {
        QTest::addColumn<QString>("parentClass");
        QTest::addColumn<QString>("childClass");
        QTest::addColumn<bool>("accepted");
        const QStringList names = acceptedParents().keys();
        for (const QString &parent : names) {
            for (const QString &child : names) {
                QTest::addRow("%s in %s", qPrintable(child), qPrintable(parent))
                    << parent << child << acceptedParents().value(child).contains(parent);
            }
        }
    }

    void placement()
    {
        QFETCH(QString, parentClass);
        QFETCH(QString, childClass);
        QFETCH(bool, accepted);
        registerComponentClasses();
        std::unique_ptr<Component> parent(createComponent(parentClass.toLatin1().constData()));
        Component *child = createComponent(childClass.toLatin1().constData());
        QVERIFY(parent);
        QVERIFY(child);

        // The editor asks first (mode 1), the add asks again for real.
        QCOMPARE(parent->canAddChild(child) && child->canBeChildOf(parent.get(), 1), accepted);
        QCOMPARE(parent->addChild(child) == child, accepted);
        QCOMPARE(child->parent() == parent.get(), accepted);
        QCOMPARE(parent->childCount(), accepted ? 1 : 0);
        if (!accepted)
            delete child;
    }
};

WEM_TEST_MAIN(TestVisualPlacement)
#include "tst_visualplacement.moc"
