#pragma once

#include "core/wemlink.h"
#include "visual/visindicatorbase.h"
#include "visual/visscript.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DpBaseDB;
class VisLabelWdg;

// A scheme label showing one value of the production database: the first column of the
// first row of its select, re-read at every refresh off the GUI thread and shown when it
// comes, "?" once four refreshes in a row have failed (a read not answered by the next
// refresh counts as failed); its script ("lbl" the widget, "obj" the label) runs after
// the value is shown. While a user is logged in a click changes the value: an integer bound into the
// update statement in place of "%1", or the product or batch of the production module
// named first in editorOptions. The next refresh shows what the database then holds.
class VisDbLabel : public VisIndicatorBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
    Q_PROPERTY(WemLink db READ db WRITE setDb)
    Q_PROPERTY(QStringList query READ query WRITE setQuery)
    Q_PROPERTY(QStringList queryUpdate READ queryUpdate WRITE setQueryUpdate)
    Q_PROPERTY(QStringList queryOptions READ queryOptions WRITE setQueryOptions)
    Q_PROPERTY(WemLink valueEditor READ valueEditor WRITE setValueEditor)
    Q_PROPERTY(EditorType editorType READ editorType WRITE setEditorType)
    Q_PROPERTY(QStringList editorOptions READ editorOptions WRITE setEditorOptions)
public:
    enum EditorType {
        etInt = 0,
        etString = 1, // no editor
        etSelectionList = 2,
        etBatches = 3,
    };
    Q_ENUM(EditorType)

    Q_INVOKABLE explicit VisDbLabel(QObject *parent = nullptr);

    VisLabelWdg *labelWdg() const;
    QStringList script() const { return m_script.lines(); }
    WemLink db() const { return m_dbLink; }
    void setDb(const WemLink &link) { m_dbLink = link; }
    QStringList query() const { return m_query; }
    void setQuery(const QStringList &lines) { m_query = lines; }
    QStringList queryUpdate() const { return m_queryUpdate; }
    void setQueryUpdate(const QStringList &lines) { m_queryUpdate = lines; }
    QStringList queryOptions() const { return m_queryOptions; }
    void setQueryOptions(const QStringList &lines) { m_queryOptions = lines; }
    WemLink valueEditor() const { return m_valueEditorLink; }
    void setValueEditor(const WemLink &link) { m_valueEditorLink = link; }
    EditorType editorType() const { return m_editorType; }
    void setEditorType(EditorType type) { m_editorType = type; }
    QStringList editorOptions() const { return m_editorOptions; }
    void setEditorOptions(const QStringList &options) { m_editorOptions = options; }

    // The value last read; invalid until a query delivered one and after four failed
    // refreshes in a row. A NULL read is an empty text.
    QVariant value() const { return m_value; }
    int failureCount() const { return m_failures; }
    // A read asked for has not answered yet.
    bool isReading() const { return m_reading; }

    // Registers for the refresh, the base start, the provider, then the script.
    void start(ProcessController *controller) override;
    void workStop() override;
    // The shown text (flag 2), then the object name (flag 6).
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // The frame, the text, the script, the controller link and ctrlInfo; not the
    // database link, the statements or the editor.
    void copyContentTo(Component *target) override;

    // The update statement of the integer editor as it runs: "%1" replaced by the
    // parameter marker, and the value bound once per marker.
    static QString boundUpdateText(const QStringList &lines, int *markers);

public:
    using VisIndicatorBase::setBackgroundColor;
    using VisIndicatorBase::setTextColor;

public slots:
    void refreshState() override;
    void setTextColor(uint rgb) { setTextRgb(rgb); }
    void setBackgroundColor(uint rgb) { setBackgroundRgb(rgb); }
    void setText(QString text) { setWidgetText(text); }
    void setWordWrap(bool on) { setWidgetWordWrap(on); }
    void move(int x, int y) { moveWidget(x, y); }
    void resize(int w, int h) { resizeWidget(w, h); }
    void setScript(QStringList lines) { m_script.setLines(lines); }
    QString FloatToStr(double v, int prec) { return QString::number(v, 'f', prec); }

private slots:
    void requestActivation();

private:
    void readAnswered(bool read, const QVariant &value);
    void countFailure();
    // The value, or "?", then the script.
    void showValue();
    bool userLoggedIn();
    void editInt();
    void editProduct(const QString &module);
    void editBatch(const QString &module);

    QVariant m_value;
    int m_failures = 0;
    bool m_reading = false;
    VisScript m_script;
    WemLink m_dbLink;
    QPointer<DpBaseDB> m_db;
    QStringList m_query;
    QStringList m_queryUpdate;
    QStringList m_queryOptions;
    WemLink m_valueEditorLink;
    EditorType m_editorType = etInt;
    QStringList m_editorOptions;
};
