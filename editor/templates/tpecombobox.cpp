#include "editor/templates/tpecombobox.h"

#include "core/filetext.h"
#include "editor/templates/templateparametr.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TPEComboBox::TPEComboBox(QWidget *parent)
    : TemplateParameterEditor(parent)
    , m_combo(new QComboBox(this))
{
    m_combo->setEditable(false);
    rowLayout()->addWidget(m_combo);
}

void TPEComboBox::open()
{
    if (!m_parameter)
        return;
    titleLabel()->setText(m_parameter->displayTitle());
    // A parameter read without options has none; an empty text is one empty option.
    const QStringList options = m_parameter->options().isNull() ? QStringList()
                                                                 : m_parameter->options().split(QLatin1Char(';'));
    // The options come from the template's file: each shows within the display bound and
    // holds its whole text, which the choice sets.
    for (const QString &option : options)
        m_combo->addItem(filetext::caption(option), option);
    // Not findText: it would take the first item for an empty value only by accident of
    // its flags; the value must match an option exactly or nothing is current.
    m_combo->setCurrentIndex(options.indexOf(m_parameter->value()));
    // Connected only now, so that showing the stored choice is no change.
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TPEComboBox::changeValue,
            Qt::UniqueConnection);
}

void TPEComboBox::changeValue()
{
    if (!m_parameter)
        return;
    m_parameter->setValue(m_combo->currentData().toString());
    emit dataChange(this);
}
