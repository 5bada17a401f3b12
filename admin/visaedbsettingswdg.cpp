/*
 * Builds a form of text fields and moves values between it and a provider that subclasses reach
 * through four virtual methods. A subclass hands its labels to the constructor and calls
 * fillFields once it knows its provider; the save button runs saveDBSettings, which reads the
 * fields back. Labels, fields and value lists share one order, so an index means the same value in
 * all three.
 */
#include "admin/visaedbsettingswdg.h"

#include "admin/providerlinklabel.h"
#include "core/vismessagedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

VisAEDBSettingsWdg::VisAEDBSettingsWdg(const QStringList &labels, QWidget *parent)
    : QFrame(parent)
    , m_save(new QPushButton(QStringLiteral("Сохранить настройки"), this))
    , m_linkState(new ProviderLinkLabel(this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    for (int row = 0; row < labels.size(); ++row) {
        auto *field = new QLineEdit(this);
        m_fields.append(field);
        grid->addWidget(new QLabel(labels.at(row), this), row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
    }
    // Rows 3 and 4 are fixed, so the grid has room for three labels; a fourth would share row 3
    // with the link state.
    grid->addWidget(m_linkState, 3, 0, 1, 2, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    grid->addWidget(m_save, 4, 0, 1, 2, Qt::AlignRight);
    connect(m_save, &QPushButton::clicked, this, &VisAEDBSettingsWdg::saveDBSettings);
}

void VisAEDBSettingsWdg::fillFields(QObject *provider)
{
    m_linkState->setProvider(provider);
    // providerValues may dereference the provider, so it is asked only behind hasProvider.
    // value(i) turns the empty list into empty texts, which clears the fields.
    const QStringList values = hasProvider() ? providerValues() : QStringList();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(values.value(i));
}

void VisAEDBSettingsWdg::saveDBSettings()
{
    if (!hasProvider())
        return;
    // Taken before the fields overwrite them, since the failure path puts them back.
    const QStringList former = providerValues();
    QStringList typed;
    for (QLineEdit *field : qAsConst(m_fields))
        typed.append(field->text());
    setProviderValues(typed);
    if (saveProvider())
        return;
    setProviderValues(former);
    VisMessageDialog::warning(QStringLiteral("Не удалось записать настройки базы данных в файл настроек проекта "
                                             "(проект не запущен или файл недоступен)."),
                              QStringLiteral("WEM - Настройки базы данных"), this);
}
