#pragma once
// The commands of yusuan-cli as a table: what each takes and what it means. The help texts are
// printed from it and the argument rules read the options from it, so what the help offers is
// exactly what a command accepts.
#include <QList>
#include <QString>
#include <QStringList>

enum class OptionKind {
    Text,   // a name, a file, a list: the command reads it
    Number, // an input box's value: digits and one decimal point
    Switch, // 0 or 1
    Flag,   // no value
};

struct OptionHelp {
    QString name;  // without "--"
    QString value; // what the value is, as the help shows it ("省", "0|1"); empty for a flag
    OptionKind kind = OptionKind::Text;
    QString text; // meaning, unit and default
};

struct CommandHelp {
    QString name;
    QString names; // what follows the command before its options ("省 市"), as the help shows it
    int nameCount = 0;
    QString usage;   // the whole line after "yusuan-cli"
    QString summary; // one line for the command list
    QString description;
    QList<OptionHelp> options;
    QStringList notes;
    QStringList examples;
};

// Every command, in the order the usage lists them.
const QList<CommandHelp> &commandHelps();
// The command of that name, or null.
const CommandHelp *findCommand(const QString &name);

// The usage: every command in one line each, the common options and the exit codes.
QString usageText();
// One command's help: usage, description, options with units and defaults, examples.
QString commandHelpText(const CommandHelp &command);
// "用法：yusuan-cli cities 省", for a message about a wrong command line.
QString usageLine(const CommandHelp &command);
