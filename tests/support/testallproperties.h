#pragma once

#include "core/wemlink.h"
#include "core/wemmessagedescription.h"
#include "core/wemparameter.h"
#include "core/wempositionset.h"
#include "tests/support/testcomponents.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QStringList>

// A component with a stored property of every type the project file knows, for the XML
// readers and writers. Properties of the base class come first in the file:
// `baseNote` stands there.
class TestPropertyBase : public TestComponent
{
    Q_OBJECT
    Q_PROPERTY(QString baseNote MEMBER baseNote)
public:
    Q_INVOKABLE explicit TestPropertyBase(QObject *parent = nullptr);
    QString baseNote;
};

class TestAllProperties : public TestPropertyBase
{
    Q_OBJECT
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(uint count MEMBER count)
    Q_PROPERTY(float ratio MEMBER ratio)
    Q_PROPERTY(double measure MEMBER measure)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QChar mark MEMBER mark)
    Q_PROPERTY(QStringList lines MEMBER lines)
    Q_PROPERTY(QColor colour MEMBER colour)
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QPoint point MEMBER point)
    Q_PROPERTY(QSize size MEMBER size)
    Q_PROPERTY(Angle angle MEMBER angle)
    Q_PROPERTY(Options options READ getOptions WRITE setOptions)
    Q_PROPERTY(Qt::Alignment alignment MEMBER alignment)
    Q_PROPERTY(WemLink link READ link WRITE setLink)
    Q_PROPERTY(WemLinkList links READ getLinks WRITE setLinks)
    Q_PROPERTY(WemParameterList parameters MEMBER parameters)
    Q_PROPERTY(WemMessageDescriptionList messages MEMBER messages)
    Q_PROPERTY(WemPositionSet positions MEMBER positions)
    Q_PROPERTY(int transient MEMBER transient STORED false)
public:
    enum Angle { Angle0 = 0, Angle90 = 90, Angle180 = 180 };
    Q_ENUM(Angle)
    enum Option { NoOption = 0, Bold = 1, Framed = 2, Blinking = 4 };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    Q_INVOKABLE explicit TestAllProperties(QObject *parent = nullptr);

    WemLink link() const { return m_link; }
    void setLink(const WemLink &link) { m_link = link; }
    // Flag sets and types without comparison need accessors: moc gives MEMBER neither.
    Options getOptions() const { return options; }
    void setOptions(Options value) { options = value; }
    WemLinkList getLinks() const { return links; }
    void setLinks(const WemLinkList &value) { links = value; }

    bool flag = false;
    int number = 7;
    uint count = 0;
    float ratio = 0;
    double measure = 0;
    QString title;
    QChar mark;
    QStringList lines{QStringLiteral("default")};
    QColor colour{Qt::black};
    QFont font;
    QPoint point;
    QSize size;
    Angle angle = Angle0;
    Options options;
    Qt::Alignment alignment = Qt::AlignLeft;
    WemLinkList links;
    WemParameterList parameters;
    WemMessageDescriptionList messages;
    WemPositionSet positions;
    int transient = 0;

private:
    WemLink m_link;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TestAllProperties::Options)

// A value type that the project file has no form for.
struct TestOpaqueValue
{
    int a = 0;
};
Q_DECLARE_METATYPE(TestOpaqueValue)

// A component with a stored property of a type that has no XML form, after one that has.
class TestNoXmlForm : public TestComponent
{
    Q_OBJECT
    Q_PROPERTY(QString before MEMBER before)
    Q_PROPERTY(TestOpaqueValue opaque READ getOpaque WRITE setOpaque)
public:
    Q_INVOKABLE explicit TestNoXmlForm(QObject *parent = nullptr);
    TestOpaqueValue getOpaque() const { return opaque; }
    void setOpaque(const TestOpaqueValue &value) { opaque = value; }
    QString before;
    TestOpaqueValue opaque;
};

// Registers the test classes above and those of testcomponents.h, and the value types.
void registerTestClasses();
