/*
 * A dialog for the calculation sheet's heading: project name, designer, checker and date, each a
 * line edit filled from the heading passed in. The 今天 button writes today's date into the date
 * box. heading() returns the four boxes trimmed. The dialog stores nothing itself, so the caller
 * reads heading() once exec has accepted.
 */
#include "ui/ProjectHeadingDialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ProjectHeadingDialog::ProjectHeadingDialog(const ProjectHeading &heading, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProjectHeadingDialog"));
    setWindowTitle(QStringLiteral("计算书抬头"));
    // Each box gets its object name and a minimum width of 260 px, so the form keeps a usable
    // width.
    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(260);
        return e;
    };
    m_name = edit("editProjectName", heading.name);
    m_designer = edit("editDesigner", heading.designer);
    m_checker = edit("editChecker", heading.checker);
    m_date = edit("editDate", heading.date);
    // The date box may stay empty, and the placeholder explains that the current day is then
    // printed.
    m_date->setPlaceholderText(QStringLiteral("空白时打印当天日期"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("工程名称："), m_name);
    form->addRow(QStringLiteral("设计："), m_designer);
    form->addRow(QStringLiteral("校对："), m_checker);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date, 1);
    auto *today = new QPushButton(QStringLiteral("今天"), this);
    today->setObjectName(QStringLiteral("btnToday"));
    connect(today, &QPushButton::clicked, this,
            [this] { m_date->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))); });
    dateRow->addWidget(today);
    form->addRow(QStringLiteral("日期："), dateRow);

    auto *note = new QLabel(QStringLiteral("填写的项目印在计算书开头与打印、PDF 页眉；全部留空则不印抬头。"), this);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

ProjectHeading ProjectHeadingDialog::heading() const
{
    // The values are given in ProjectHeading's member order: name, designer, checker, date.
    // Trimming makes a box holding only spaces count as empty.
    return {m_name->text().trimmed(), m_designer->text().trimmed(), m_checker->text().trimmed(),
            m_date->text().trimmed()};
}
