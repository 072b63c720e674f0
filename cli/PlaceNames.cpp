/*
 * Resolves a typed province or city name against the presenter's current list. An exact match
 * after trimming wins; otherwise text made only of ASCII letters and digits is matched against the
 * names' initials by a NameIndex. One fit selects that name and records a note, several fits
 * return a message listing them, and none returns a not-found message. Only a successful choice
 * changes the presenter's selection.
 */
#include "cli/PlaceNames.h"

#include "presenter/CalculatorPresenter.h"
#include "catalogue/NameIndex.h"

namespace {

// Empty text is refused. Letters must be ASCII, while digits are whatever QChar::isDigit accepts.
bool looksLikeInitials(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

void noteInitials(const NameChoice &choice, const QString &given, const QStringList &names, QStringList &notes)
{
    // "bj" for both province and city chooses 北京 twice: one note says it
    const QString note = QStringLiteral("“%1”按拼音首字母选用：%2").arg(given, names[choice.index]);
    if (choice.byInitials && !notes.contains(note))
        notes << note;
}

QString listed(const QStringList &names) { return names.join(QStringLiteral("、")); }

} // namespace

NameChoice chooseName(const QStringList &names, const QString &given)
{
    NameChoice choice;
    const QString name = given.trimmed();
    choice.index = int(names.indexOf(name));
    // A non-empty index here is an exact match. Text that is not initials returns -1 with no
    // candidates, so it is reported as unknown.
    if (choice.index >= 0 || !looksLikeInitials(name))
        return choice;
    const QStringList fitting = NameIndex(names).namesMatching(name);
    // Exactly one fit is chosen, and its index is looked up again in the full list.
    if (fitting.size() == 1) {
        choice.index = int(names.indexOf(fitting.first()));
        choice.byInitials = true;
    } else if (fitting.size() > 1) {
        choice.candidates = fitting;
    }
    return choice;
}

QString selectProvince(CalculatorPresenter &presenter, const QString &given, QStringList &notes)
{
    const QStringList &names = presenter.state().province.items;
    const NameChoice choice = chooseName(names, given);
    if (!choice.candidates.isEmpty())
        return QStringLiteral("拼音首字母“%1”对应多个省/直辖市：%2，请写全名").arg(given, listed(choice.candidates));
    if (choice.index < 0)
        return QStringLiteral("没有省/直辖市“%1”（yusuan-cli provinces 列出全部）").arg(given);
    noteInitials(choice, given, names, notes);
    presenter.selectProvince(choice.index);
    return {};
}

QString selectCity(CalculatorPresenter &presenter, const QString &given, QStringList &notes)
{
    const QStringList &names = presenter.state().city.items;
    // The city list belongs to the currently selected province, so selectProvince must run first
    // when both are given.
    const QString province = presenter.state().province.selectedText();
    const NameChoice choice = chooseName(names, given);
    if (!choice.candidates.isEmpty())
        return QStringLiteral("拼音首字母“%1”对应%2的多个市/地：%3，请写全名")
            .arg(given, province, listed(choice.candidates));
    if (choice.index < 0)
        return QStringLiteral("%1没有市/地“%2”（yusuan-cli cities %1 列出全部）").arg(province, given);
    noteInitials(choice, given, names, notes);
    presenter.selectCity(choice.index);
    return {};
}
