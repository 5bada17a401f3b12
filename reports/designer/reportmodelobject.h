#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A node of the report designer's tree: it stands for one object of the report template
// being edited (the report, a group of its parameters, databases or data sets, the page,
// a band, a memo or shape), knows which classes may be added under it, and makes,
// inserts, moves and deletes report objects together with their nodes. Child nodes are
// Qt children of their node. A node is bound while its report object is known; the
// tree model compares the nodes with the report after every edit (isConsistent) and
// rebuilds them when they no longer match.
class ReportModelObject : public QObject
{
    Q_OBJECT
public:
    explicit ReportModelObject(QObject *parent = nullptr);

    virtual QObject *reportObject() const;
    // Binds the node (an object of another class unbinds it); nodes with children build
    // them anew from the object.
    virtual void setReportObject(QObject *object);
    // The classes that may be added under the node, in the order the user is offered them.
    virtual QStringList childClassNames() const;
    virtual ReportModelObject *parentModelObject() const;
    virtual bool detachFromParent();
    virtual bool canAcceptChild(ReportModelObject *child) const;
    // A new report object of the class, taken by this node's object, and its node (Qt
    // child of this node, not yet in the child list); null when either refuses.
    virtual ReportModelObject *createChild(const QString &className);
    virtual ReportModelObject *insertChild(int row, ReportModelObject *node);
    virtual ReportModelObject *moveChild(int row, ReportModelObject *node);
    // Takes the node out of the child list without deleting it.
    virtual bool removeChild(ReportModelObject *node);
    virtual bool isConsistent() const = 0;
    virtual QString displayText() const;
    // Has the parent node delete this node's report object; the node is left unbound.
    virtual bool removeReportObject();
    // Band nodes only: appends a memo or shape to the band; the row it has among the
    // node's rows, or -1.
    virtual int addReportChild(int row, QObject *object);
    // Band nodes only: takes the object out of the band without deleting it.
    virtual QObject *takeReportChild(QObject *object);
    // Moves the report object by delta places among the objects the node lists; the
    // places it moved (negative upwards). The nodes are not touched.
    virtual int moveReportChild(QObject *object, int delta);
    // Where the node's report object stands among its parent object's children: the row
    // the node should have under its parent node; -1 when unknown.
    virtual int reportRow() const;
    virtual bool canAddClass(const QString &className) const;
    virtual bool canAddObject(QObject *object) const;
    virtual ReportModelObject *createChildNode(QObject *object);
    virtual bool deleteReportChild(QObject *object);

    int childCount() const { return m_children.size(); }
    ReportModelObject *child(int row) const;
    // The node's row under its parent node; -1 when it has none or is not listed there.
    int row() const;
    void debugDump() const;

signals:
    void childListChanged();

protected:
    // Deletes the child nodes and empties the list.
    void clearChildren();
    // A child node per object, appended in order; objects that get no node are skipped.
    void appendChildNodes(const QList<QObject *> &objects);
    // Takes the node's first occurrence out of the list and clears its Qt parent.
    bool takeChild(ReportModelObject *node);
    // Inserts the node at the row (appended past the end) as a Qt child; null for a
    // negative row or no node.
    ReportModelObject *placeChild(int row, ReportModelObject *node);
    // Moves a node from whatever parent node holds it to the row of this one.
    ReportModelObject *adoptChild(int row, ReportModelObject *node);
    // placeChild and adoptChild that announce the change of the rows when they made one.
    ReportModelObject *placeAnnounced(int row, ReportModelObject *node);
    ReportModelObject *adoptAnnounced(int row, ReportModelObject *node);
    // Emits the signal that followers of the node's rows connect to: childListChanged
    // here; the page node has a signal of its own.
    virtual void announceChildList();
    // Whether the child nodes show these objects one for one, each consistent.
    bool childrenShow(const QList<QObject *> &objects, int firstRow = 0) const;
    // A new object of the class offered to owner (an ILSFilterClass); its node, or null
    // when the factory or the owner refused it (a refused object is deleted).
    ReportModelObject *createOwnedChild(QObject *owner, const QString &className);
    // Moves object within list by delta places (clamped to the list); the places it
    // moved, 0 when absent. firstChanged: the first position whose object changed.
    static int shiftInList(QList<QObject *> &list, QObject *object, int delta, int *firstChanged);
    // Position of object among the ILSFilterClass children of owner; -1 when absent.
    static int childPosition(QObject *owner, QObject *object);

    QList<ReportModelObject *> m_children;
};
