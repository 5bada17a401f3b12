#pragma once

#include "core/numbertext.h"
#include "core/wemlink.h"
#include "providers/db/dpbasedb.h"
#include "visual/visindicatorbase.h"
#include "visual/visscript.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class VisLabelWdg;

// A scheme label showing one value of the production database: the first column of the
// first row of its select, re-read at every refresh off the GUI thread and shown when it
// comes, "?" once four refreshes in a row have failed (a read not answered by the next
// refresh counts as failed); its script ("lbl" the widget, "obj" the label) runs after
// the value is shown. While a user is logged in a click changes the value: an integer bound into the
// update statement in place of "%1", or the product or batch of the production module
// named first in editorOptions. The next refresh shows what the database then holds.
//
// The change is stored off the GUI thread, step by step (DpBaseDB's operations). A step
// the database refuses ends it, and the operator reads which. One the database leaves
// unanswered keeps it: the operator reads which database does not answer, and from the
// next refresh on the change is stored anew, from its first step, until the database
// answers (each step finds what an earlier unanswered one may have done, so nothing is
// made twice). A later change of the label replaces one kept; one still kept at the end
// of work is logged as not stored.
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
    ~VisDbLabel() override;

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
    // A click's edit has not ended: the product names are being read, or a change is not
    // stored yet (a step is with the database, or it is kept while the database does not
    // answer).
    bool isEditing() const { return m_askingNames || m_edit.has_value(); }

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
    QString FloatToStr(double v, int prec) { return numbertext::fixed(v, prec); }

private slots:
    void requestActivation();

private:
    // A change the operator asked for and the database has not stored yet.
    struct Edit
    {
        EditorType kind = etInt;
        // Tells a later change from this one.
        quint64 serial = 0;
        // The integer editor's statement and values.
        QString sql;
        QVariantList values;
        // The product's name or the batch's description, and the module.
        QString text;
        QString module;
        // A product typed in that the list did not hold: added when still missing.
        bool addProduct = false;
        // When the batch was entered: the batch carries it, however late it is stored.
        QDateTime time;
        // The operator has read that the database does not answer.
        bool kept = false;
    };

    void readAnswered(bool read, const QVariant &value);
    void countFailure();
    // The value, or "?", then the script.
    void showValue();
    bool userLoggedIn();
    void editInt();
    void editProduct(const QString &module);
    void productNamesAnswered(const QString &module, DpBaseDB::Outcome outcome, const QVariant &names);
    void editBatch(const QString &module);
    // Takes a new change (replacing one kept) and stores it.
    void beginEdit(Edit edit);
    // Stores the change from its first step, unless a step is with the database (it comes
    // back here once answered). Tells the operator nothing: a change stored anew at a
    // refresh was told already, and nothing is shown from inside the refresh.
    // False when its first step could not be asked (the database is not attached).
    bool storeEdit();
    bool storeProduct(const QString &product, const QString &module, bool add);
    bool storeBatch(const QString &description, const QString &module, const QDateTime &time);
    // Asks one step of the change; `done` takes its value. `refusal` names the step for
    // the operator. False when it could not be asked.
    using StepCall = std::function<bool(DpBaseDB::Answer answer)>;
    bool askStep(const StepCall &call, const QString &refusal, std::function<void(const QVariant &value)> done);
    void stepAnswered(quint64 serial, DpBaseDB::Outcome outcome, const QVariant &value, const QString &refusal,
                      const std::function<void(const QVariant &value)> &done);
    void editStored();
    void editRefused(const QString &refusal);
    void editNotAnswered();
    // Which database does not answer, and what that means for the operator.
    QString notAnsweredText(const QString &what) const;
    // "Партия "..." модуля "..."" and the ending of its verb ("а"), for the texts of a
    // change kept, stored late or lost.
    static QString editSubject(const Edit &edit);
    static QString editEnding(const Edit &edit);
    // A change still kept when the label stops: logged, it cannot be stored any more.
    void dropKeptEdit();

    QVariant m_value;
    int m_failures = 0;
    bool m_reading = false;
    bool m_askingNames = false;
    std::optional<Edit> m_edit;
    bool m_storing = false;
    quint64 m_editSerial = 0;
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
