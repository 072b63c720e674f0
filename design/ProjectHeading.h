#pragma once
#include <QString>

// The optional heading of a report: who calculated what, for whom.
struct ProjectHeading {
    QString name;     // 工程名称
    QString designer; // 设计
    QString checker;  // 校对
    QString date;     // 日期, as the user wrote it
    bool isEmpty() const;
    // "工程名称：…" and "设计：…  校对：…  日期：…", each line only when it has a value.
    QString reportLines() const;
};
