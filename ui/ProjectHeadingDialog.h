#pragma once
// 文件 > 计算书抬头…: the project name, designer, checker and date printed at the head of the
// report and its PDF.
#include "design/ProjectHeading.h"

#include <QDialog>

class QLineEdit;

class ProjectHeadingDialog : public QDialog {
    Q_OBJECT
public:
    ProjectHeadingDialog(const ProjectHeading &heading, QWidget *parent = nullptr);
    ProjectHeading heading() const;

private:
    QLineEdit *m_name, *m_designer, *m_checker, *m_date;
};
