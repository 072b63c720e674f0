// Golden files: each *.golden holds command lines of yusuan-cli, each followed by what the command
// printed and its exit code. The test runs every command of a file again, all in one
// `yusuan-cli --script` process (each command as if run alone), and compares the whole file byte for
// byte. With YUSUAN_GOLDEN_RECORD=1 it rewrites the files instead (then review the diff).
// Reports pad their columns by text widths in the window font, so the files hold the outputs of
// one font: report-font.txt names it, and another font fails once with that reason.
#include "font/ReportFont.h"
#include "tests/isolated_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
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

// The part of a golden command line that a script line holds. {tmp} is a folder for the files
// the commands write, new for each golden file; outputs name it {tmp} again.
QByteArray scriptLine(const QByteArray &commandLine, const QByteArray &tmp = {})
{
    QByteArray line = commandLine.mid(kCommandMark.size()).trimmed();
    line.replace("{tmp}", tmp);
    return line.replace("{program}", (goldenFolder() + QStringLiteral("/program")).toUtf8());
}

// Each stream of a script run cut at its markers: per command, the bytes after "\x1e$ …\n".
// A stream's stray bytes before the first marker come back under the index -1.
QMap<int, QByteArray> outputsByCommand(const QByteArray &stream, QMap<int, int> *exits)
{
    QMap<int, QByteArray> outputs;
    int index = -1;
    const QList<QByteArray> parts = stream.split('\x1e');
    if (!parts.first().isEmpty())
        outputs[-1] = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray &part = parts[i];
        if (part.startsWith("$ ")) {
            outputs[++index] = part.mid(part.indexOf('\n') + 1);
        } else if (exits && part.startsWith("[exit ") && part.endsWith("]\n")) {
            (*exits)[index] = part.mid(6, part.size() - 8).toInt();
        } else {
            outputs[-1] += part;
        }
    }
    return outputs;
}

struct CaseOutput {
    QByteArray out, err;
    int code = -1; // -1: it crashed or did not end
};

// The tool run without arguments: a script has no line for that, so it runs alone.
CaseOutput runAlone()
{
    QProcess p;
    p.start(QStringLiteral(YUSUAN_CLI), QStringList());
    CaseOutput r;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The commands through one yusuan-cli --script process, each rebuilt as the text a separate run gave.
QByteArray runCases(const QList<QByteArray> &commandLines)
{
    QTemporaryDir written;
    const QByteArray tmp = QFile::encodeName(written.path());
    QByteArray script;
    for (const QByteArray &line : commandLines)
        if (!scriptLine(line).isEmpty())
            script += scriptLine(line, tmp) + '\n';
    QProcess p;
    p.start(QStringLiteral(YUSUAN_CLI), {QStringLiteral("--script"), QStringLiteral("-")});
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(900000))
        return "[did not finish]\n";
    QMap<int, int> exits;
    const QMap<int, QByteArray> outs = outputsByCommand(p.readAllStandardOutput().replace(tmp, "{tmp}"), &exits);
    const QMap<int, QByteArray> errs = outputsByCommand(p.readAllStandardError().replace(tmp, "{tmp}"), nullptr);
    QByteArray all;
    if (outs.contains(-1))
        all += "[outside any command]\n" + stream(outs[-1]);
    if (errs.contains(-1))
        all += "[stderr outside any command]\n" + stream(errs[-1]);
    int scripted = 0;
    for (const QByteArray &line : commandLines) {
        CaseOutput c;
        if (scriptLine(line).isEmpty()) {
            c = runAlone();
        } else {
            // a command the script never finished (a crash) has no exit marker
            c = {outs.value(scripted), errs.value(scripted), exits.value(scripted, -1)};
            ++scripted;
        }
        all += line + '\n' + stream(c.out);
        if (!c.err.isEmpty())
            all += "[stderr]\n" + stream(c.err);
        all += QByteArray("[exit ") + QByteArray::number(c.code) + "]\n\n";
    }
    return all;
}

// The font the tool measures report texts in, as fontconfig resolves the report font here.
QByteArray reportFontRecord()
{
    const QFontInfo info(reportFont());
    return info.family().toUtf8() + ' ' + QByteArray::number(info.pixelSize()) + "px\n";
}

QString reportFontFile() { return goldenFolder() + QStringLiteral("/report-font.txt"); }

bool recording() { return qEnvironmentVariableIntValue("YUSUAN_GOLDEN_RECORD") == 1; }

// Empty when the files were recorded in the font the tool measures with now.
std::string fontMismatch()
{
    QFile file(reportFontFile());
    if (!file.open(QIODevice::ReadOnly))
        return "report-font.txt is missing";
    const QByteArray recorded = file.readAll();
    if (recorded == reportFontRecord())
        return {};
    return "the golden files were recorded with the report font " + recorded.trimmed().toStdString() +
           " but texts are measured in " + reportFontRecord().trimmed().toStdString() +
           " here: report columns pad differently (install the recorded font, or re-record on purpose)";
}

TEST(GoldenFont, AsRecorded)
{
    if (recording()) {
        QFile file(reportFontFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reportFontRecord());
        return;
    }
    EXPECT_EQ(fontMismatch(), "");
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputUnchanged)
{
    SCOPED_TRACE(GetParam());
    if (!recording() && !fontMismatch().empty())
        GTEST_SKIP() << fontMismatch(); // GoldenFont.AsRecorded fails with the reason
    QFile file(goldenFolder() + QLatin1Char('/') + QString::fromStdString(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    file.close();
    QList<QByteArray> commandLines;
    for (const QByteArray &line : expected.split('\n'))
        if (line.startsWith(kCommandMark))
            commandLines << line;
    ASSERT_FALSE(commandLines.isEmpty());
    const QByteArray actual = runCases(commandLines);
    if (recording()) {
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

// A message written in English by a library (a file error, a number parser) reads like
// "No such file or directory": three or more English words in a row. Command names, option
// names and coefficients ("yusuan-cli --version", "A1=2001 C=0.811") never do.
bool holdsEnglishSentence(const QString &line)
{
    static const QRegularExpression words(QStringLiteral("(?<![-\\w])[A-Za-z]+(?: [A-Za-z]+){2,}"));
    return words.match(line).hasMatch();
}

TEST(GoldenMessages, NoOutputOrMessageIsInEnglish)
{
    const struct {
        const char *line;
        bool english;
    } probes[] = {
        {"出错：Invalid floating point operation", true},
        {"No such file or directory", true},
        {"'x' is not a valid floating point value", true},
        {"用法：yusuan-cli [--program-folder 目录] 命令 [名称] [选项]", false},
        {"A1=2001 C=0.811 b=8 n=0.711", false},
    };
    for (const auto &p : probes)
        ASSERT_EQ(holdsEnglishSentence(QString::fromUtf8(p.line)), p.english) << p.line;
    int lines = 0;
    for (const std::string &name : goldenFiles()) {
        QFile file(goldenFolder() + QLatin1Char('/') + QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString command;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QString::fromLatin1(kCommandMark))) {
                command = line;
                continue;
            }
            ++lines;
            EXPECT_FALSE(holdsEnglishSentence(line))
                << name << ": " << command.toStdString() << "\n  " << line.toStdString();
        }
    }
    EXPECT_GT(lines, 1000);
}

// Files the tool writes, pinned as whole files beside the data they come from: the command's
// arguments, with {out} for the file it writes, and the expected file.
TEST(GoldenFiles, WrittenAsRecorded)
{
    const struct {
        QStringList arguments;
        const char *expected;
        int exit; // the tree's cover check fails: the model and the drawings are written all the same
    } cases[] = {
        {{QStringLiteral("detail"), goldenFolder() + QStringLiteral("/detail/tree-named.txt"), QStringLiteral("--swmm"),
          QStringLiteral("{out}"), QStringLiteral("--storm-duration"), QStringLiteral("60"),
          QStringLiteral("--storm-step"), QStringLiteral("5")},
         "detail/tree-named.inp",
         4},
        // the drawings: the main line, one branch at other scales, and every branch; names with a
        // backslash and a letter GBK lacks
        {{QStringLiteral("detail"), goldenFolder() + QStringLiteral("/detail/tree-drawing.txt"),
          QStringLiteral("--dxf"), QStringLiteral("{out}")},
         "detail/tree-drawing.dxf",
         4},
        {{QStringLiteral("detail"), goldenFolder() + QStringLiteral("/detail/tree-drawing.txt"),
          QStringLiteral("--dxf"), QStringLiteral("{out}"), QStringLiteral("--branch"), QStringLiteral("雨1-雨2"),
          QStringLiteral("--horizontal-scale"), QStringLiteral("500"), QStringLiteral("--vertical-scale"),
          QStringLiteral("50")},
         "detail/tree-drawing-branch.dxf",
         4},
        {{QStringLiteral("detail"), goldenFolder() + QStringLiteral("/detail/tree-drawing.txt"),
          QStringLiteral("--dxf"), QStringLiteral("{out}"), QStringLiteral("--all-branches")},
         "detail/tree-drawing-all.dxf",
         4},
        // the plan at the designer's coordinates
        {{QStringLiteral("detail"), goldenFolder() + QStringLiteral("/detail/tree-drawing.txt"),
          QStringLiteral("--dxf"), QStringLiteral("{out}"), QStringLiteral("--coordinates"),
          goldenFolder() + QStringLiteral("/detail/tree-drawing-coordinates.csv")},
         "detail/tree-drawing-plan.dxf",
         4},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const QString out = folder.filePath(QStringLiteral("written"));
        QStringList arguments{QStringLiteral("--program-folder"), goldenFolder() + QStringLiteral("/program")};
        for (const QString &a : c.arguments)
            arguments << (a == QLatin1String("{out}") ? out : a);
        QProcess p;
        p.start(QStringLiteral(YUSUAN_CLI), arguments);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), c.exit) << p.readAllStandardError().toStdString();
        QFile written(out), expected(goldenFolder() + QLatin1Char('/') + QString::fromLatin1(c.expected));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        if (recording()) {
            ASSERT_TRUE(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
            expected.write(written.readAll());
            continue;
        }
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().toStdString(), expected.readAll().toStdString());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the tool's own setting: fonts without a display
    isolateUserFolders();
    // --swmm-check is pinned where no engine is named: what it tells then
    qunsetenv("YUSUAN_SWMM_ENGINE");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
