#pragma once

#include <QPointer>
#include <QWidget>

class ProjectEditor;
class QHBoxLayout;
class QLabel;
class TemplateParametr;
class TemplatePart;

// The editor of one template parameter on a part's page: writes the value straight into
// the parameter and announces each change, so that the dialog refreshes the components.
// It owns nothing it points to; the parameter and the part may go while the page stays
// (a template reloaded), and then its slots do nothing.
class TemplateParameterEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateParameterEditor(QWidget *parent = nullptr);

    // The editor for the parameter's type (parent, choice, flag; free text for any other),
    // without a parent widget, already showing the parameter.
    static TemplateParameterEditor *create(ProjectEditor *projectEditor, TemplatePart *part,
                                           TemplateParametr *parameter);

    ProjectEditor *projectEditor() const;
    TemplatePart *part() const;
    TemplateParametr *parameter() const;

    // Shows the parameter in the editor's widgets.
    virtual void open() = 0;

signals:
    void dataChange(TemplateParameterEditor *tpeditor);

protected:
    // The title label of fixed width that starts every editor's row.
    QLabel *titleLabel() const { return m_title; }
    QHBoxLayout *rowLayout() const { return m_row; }

    QPointer<ProjectEditor> m_projectEditor;
    QPointer<TemplatePart> m_part;
    QPointer<TemplateParametr> m_parameter;

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
};
