// The files yusuan-cli writes are the ones named: options read per command, a suffix added only
// to a name without one, every output written through a symbolic link into the file it leads to,
// and the reason told when a file cannot be written.
#include "tests/cli_runner.h"

#include "common/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString goldenFile(const char *name)
{
    return QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/") + QLatin1String(name);
}

class OutputFiles : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("[missing]");
    }
    // The tool run in the test's folder, so that a file written by mistake under a relative name
    // (".txt") would be found there.
    CliRun run(const QStringList &args) const
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(YUSUAN_CLI), args);
        CliRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

struct Output {
    const char *label;
    QStringList args; // {out} stands for the file written
    int code;         // the exit code of a run that writes it
};

// Every output of the tool; the tree's cover check fails (exit 4), its model is written all the same.
QList<Output> everyOutput()
{
    const QString line = goldenFile("detail/line.txt"), tree = goldenFile("detail/tree-named.txt");
    const QStringList place{"--province", "北京", "--city", "北京"};
    return {
        {"detail --save", {"detail", line, "--initial", "--save", "{out}"}, 0},
        {"detail --xlsx", {"detail", line, "--initial", "--xlsx", "{out}"}, 0},
        {"detail --pdf", {"detail", line, "--initial", "--pdf", "{out}"}, 0},
        {"detail --swmm", {"detail", tree, "--swmm", "{out}", "--storm-duration", "60", "--storm-step", "5"}, 4},
        {"storm --csv", QStringList{"storm"} + place + QStringList{"--csv", "{out}"}, 0},
        {"storm --swmm", QStringList{"storm"} + place + QStringList{"--swmm", "{out}"}, 0},
        {"calc --pdf", QStringList{"calc"} + place + QStringList{"--pdf", "{out}"}, 0},
    };
}

QStringList withOutput(QStringList args, const QString &out)
{
    args.replaceInStrings(QStringLiteral("{out}"), out);
    return args;
}

} // namespace

// An option is read as its command takes it: --save names a file in detail, while in fit it is a
// flag; before or after the data file.
TEST_F(OutputFiles, DetailSaveTakesItsFileWhereverItIsWritten)
{
    const QString line = goldenFile("detail/line.txt");
    const CliRun after = run({"detail", line, "--initial", "--save", path("after.dat")});
    EXPECT_EQ(after.code, 0) << after.err.toStdString();
    const CliRun before = run({"detail", "--save", path("before.dat"), line, "--initial"});
    EXPECT_EQ(before.code, 0) << before.err.toStdString();
    const CliRun first = run({"--save", path("first.dat"), "detail", line, "--initial"});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    for (const char *name : {"after.dat", "before.dat", "first.dat"}) {
        EXPECT_EQ(read(name), read("after.dat")) << name;
        const CliRun again = run({"detail", path(name)});
        EXPECT_EQ(again.code, 0) << name << again.err.toStdString();
    }
    EXPECT_EQ(entries().size(), 3) << entries().join(' ').toStdString();
}

// The name given is the file written; a suffix is added only to a name without one, and the file so
// named, which the user never named, is not replaced; an empty name is refused and writes nothing.
TEST_F(OutputFiles, TheFileWrittenIsTheOneNamed)
{
    const QString line = goldenFile("detail/line.txt");
    write("notes.txt", "mine");
    const CliRun dat = run({"detail", line, "--initial", "--save", path("notes.dat")});
    EXPECT_EQ(dat.code, 0) << dat.err.toStdString();
    EXPECT_EQ(read("notes.txt"), "mine");
    EXPECT_GT(read("notes.dat").size(), 100);

    const CliRun bare = run({"detail", line, "--initial", "--save", path("notes")});
    EXPECT_EQ(bare.code, 3);
    EXPECT_TRUE(bare.err.contains("文件“" + path("notes.txt") + "”已存在，没有替换它")) << bare.err.toStdString();
    EXPECT_EQ(read("notes.txt"), "mine");

    const CliRun book = run({"detail", line, "--initial", "--xlsx", path("book")});
    EXPECT_EQ(book.code, 0) << book.err.toStdString();
    EXPECT_TRUE(read("book.xlsx").startsWith("PK"));
    write("kept.xlsx", "mine");
    const CliRun kept = run({"detail", line, "--initial", "--xlsx", path("kept")});
    EXPECT_EQ(kept.code, 3);
    EXPECT_EQ(read("kept.xlsx"), "mine");

    const QStringList before = entries();
    for (const Output &o : everyOutput()) {
        SCOPED_TRACE(o.label);
        for (const QString &empty : {QString(), QStringLiteral("  ")}) {
            const CliRun r = run(withOutput(o.args, empty));
            EXPECT_EQ(r.code, 3);
            EXPECT_TRUE(r.err.contains("没有给出文件名")) << r.err.toStdString();
        }
        const CliRun folder = run(withOutput(o.args, dir.path() + "/"));
        EXPECT_EQ(folder.code, 3);
        EXPECT_TRUE(folder.err.contains("是文件夹")) << folder.err.toStdString();
    }
    EXPECT_EQ(entries(), before) << "no hidden \".txt\" or \".xlsx\"";
}

// Through a symbolic link every output is written as an editor saves: the file the link leads to
// is replaced, the link stays, and stderr names the file written. A link into a folder that is
// not there says so.
TEST_F(OutputFiles, EveryOutputWritesThroughALinkIntoItsTarget)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    for (const Output &o : everyOutput()) {
        SCOPED_TRACE(o.label);
        write("real/target", "old");
        QFile::remove(path("link.out"));
        ASSERT_TRUE(QFile::link(path("real/target"), path("link.out")));
        const CliRun r = run(withOutput(o.args, path("link.out")));
        EXPECT_EQ(r.code, o.code) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(path("link.out")).isSymLink());
        EXPECT_EQ(QFileInfo(path("link.out")).symLinkTarget(), path("real/target"));
        EXPECT_GT(read("real/target").size(), 3) << "the target holds the output";
        EXPECT_TRUE(r.err.contains("“" + path("link.out") + "”是符号链接，已写入它指向的“" + path("real/target") + "”"))
            << r.err.toStdString();

        // a link to a file not yet there makes it, as an editor does
        QFile::remove(path("real/target"));
        const CliRun dangling = run(withOutput(o.args, path("link.out")));
        EXPECT_EQ(dangling.code, o.code) << dangling.err.toStdString();
        EXPECT_GT(read("real/target").size(), 3);

        QFile::remove(path("link.out"));
        ASSERT_TRUE(QFile::link(path("gone/target"), path("link.out")));
        const CliRun nowhere = run(withOutput(o.args, path("link.out")));
        EXPECT_EQ(nowhere.code, 3);
        EXPECT_TRUE(nowhere.err.contains("“" + path("link.out") + "”是指向“" + path("gone/target") +
                                         "”的符号链接，而它所在的文件夹“" + path("gone") + "”不存在"))
            << nowhere.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("gone")));
    }
}

// A file that exists in a folder taking no new file is not "missing".
TEST_F(OutputFiles, AFolderThatTakesNoNewFileIsNamedAsTheReason)
{
    if (!QFileInfo(QStringLiteral("/proc/version")).isFile())
        GTEST_SKIP() << "no /proc here";
    for (const Output &o : everyOutput()) {
        SCOPED_TRACE(o.label);
        const CliRun r = run(withOutput(o.args, QStringLiteral("/proc/version")));
        EXPECT_EQ(r.code, 3);
        EXPECT_FALSE(r.err.contains("不存在")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("/proc")) << r.err.toStdString();
    }
}

// The script's record separator never comes out of a command: a node name carrying one cannot
// forge the end of a command for the reader of the streams.
TEST_F(OutputFiles, NoOutputCarriesTheScriptsRecordSeparator)
{
    QStringList lines;
    ASSERT_TRUE(readTextLines(goldenFile("detail/tree-named.txt"), lines));
    for (QString &l : lines)
        l.replace(QStringLiteral("|雨1|"), QStringLiteral("|A\x1e[exit 0]|"));
    write("forged.txt", joinGbkLines(lines));
    const QByteArray script = "detail '" + path("forged.txt").toUtf8() + "'\ninitials '\x1e[exit 0]'\n";
    const CliRun r = cliScript(script);
    EXPECT_EQ(r.out.count(QChar(0x1e)), 4) << "two commands, each marked twice: " << r.out.toStdString();
    EXPECT_EQ(r.err.count(QChar(0x1e)), 2) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("A\u241e[exit 0]"))) << r.out.toStdString();
    const CliRun alone = run({"detail", path("forged.txt")});
    EXPECT_FALSE(alone.out.contains(QChar(0x1e)));
    EXPECT_FALSE(alone.err.contains(QChar(0x1e)));
}

// A script is a file of the user's: read as GBK or UTF-8 by its content, UTF-16 by its mark.
TEST_F(OutputFiles, AScriptIsReadInTheEncodingsOfEveryUserFile)
{
    const QString text = QStringLiteral("initials 北京\r\n");
    QByteArray utf16 = "\xFF\xFE";
    for (const QChar c : text)
        utf16 += QByteArray(1, char(c.unicode() & 0xff)) + QByteArray(1, char(c.unicode() >> 8));
    const struct {
        const char *encoding;
        QByteArray bytes;
    } scripts[] = {{"GBK", toGbk(text)}, {"UTF-8", text.toUtf8()}, {"UTF-16", utf16}};
    for (const auto &s : scripts) {
        write("script.txt", s.bytes);
        const CliRun r = run({"--script", path("script.txt")});
        EXPECT_EQ(r.code, 0) << s.encoding;
        EXPECT_TRUE(r.out.contains("\nBJ\n")) << s.encoding << ": " << r.out.toStdString();
    }
}

// A spreadsheet's cell with a line break comes in quotes over two lines: the row is told as such,
// not as a row whose unit was left empty.
TEST_F(OutputFiles, AQuotedLineBreakInAFormulaTableIsTheReasonGiven)
{
    write("table.csv", QStringLiteral("省,市,标题,单位,A1,C,b,n\n"
                                      "某省,某市,\"第一行\n第二行\",L/(s·hm²),2001,0.811,8,0.711\n"
                                      "某省,某市,乙,L/(s·hm²),2001,0.811,8,0.711\n")
                           .toUtf8());
    ASSERT_TRUE(QDir(dir.path()).mkpath("program"));
    const CliRun r = run({"--program-folder", path("program"), "formulas-import", path("table.csv"), "--dry-run"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("单元格中有换行（第 2 至 3 行）")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("标题")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("没有填写")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("第 4 行 可保存")) << "the next row is read as it is: " << r.out.toStdString();
}
