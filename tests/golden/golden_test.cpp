// Golden files: each *.golden holds command lines of yusuan-cli, each followed by what the command
// printed and its exit code. The test runs every command again and compares the whole file byte for
// byte. With YUSUAN_GOLDEN_RECORD=1 it rewrites the files instead (then review the diff).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QByteArray kCommandMark = "$ yusuan-cli";

QString goldenFolder() { return QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden"); }

std::vector<std::string> goldenFiles()
{
    std::vector<std::string> files;
    QDirIterator it(goldenFolder(), {QStringLiteral("*.golden")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(QDir(goldenFolder()).relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

// One output stream as it goes into the file: a missing last line end is marked, so that it counts.
QByteArray stream(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.endsWith('\n'))
        return bytes;
    return bytes + "\n[no line end]\n";
}

QByteArray runCase(const QByteArray &commandLine)
{
    const QString program = goldenFolder() + QStringLiteral("/program");
    QStringList args = QString::fromUtf8(commandLine.mid(kCommandMark.size())).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &a : args)
        a.replace(QStringLiteral("{program}"), program);
    QProcess p;
    p.start(QStringLiteral(YUSUAN_CLI), args);
    if (!p.waitForFinished(120000))
        return commandLine + "\n[did not finish]\n";
    QByteArray out = commandLine + '\n' + stream(p.readAllStandardOutput());
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        out += "[stderr]\n" + stream(err);
    out += QByteArray("[exit ") + QByteArray::number(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1) + "]\n\n";
    return out;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputUnchanged)
{
    SCOPED_TRACE(GetParam());
    QFile file(goldenFolder() + QLatin1Char('/') + QString::fromStdString(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    file.close();
    QByteArray actual;
    int cases = 0;
    for (const QByteArray &line : expected.split('\n'))
        if (line.startsWith(kCommandMark)) {
            actual += runCase(line);
            ++cases;
        }
    ASSERT_GT(cases, 0);
    if (qEnvironmentVariableIntValue("YUSUAN_GOLDEN_RECORD") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual);
        return;
    }
    if (actual == expected)
        return;
    // name the first case that differs, with both texts
    const QList<QByteArray> want = expected.split('\n'), got = actual.split('\n');
    QByteArray command;
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray w = want.value(i), g = got.value(i);
        if (w.startsWith(kCommandMark))
            command = w;
        if (w != g) {
            FAIL() << "first difference in the case\n  " << command.toStdString() << "\nat line " << i + 1
                   << "\n  expected: " << w.toStdString() << "\n  actual:   " << g.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(goldenFiles()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // test names must be ASCII identifiers
                             return "file" + std::to_string(info.index);
                         });

} // namespace
