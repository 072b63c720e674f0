// What a user reads after a file fault or a formula that cannot be evaluated: Chinese, naming the
// file or the field, with no English sentence of the platform inside.
#include "tests/cli_runner.h"
#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/IniFile.h"
#include "common/TextFiles.h"
#include "drainage/PipeMaterialDraft.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

// One case for expectReadableChinese: the message under test, the path or field text it must
// contain, and the words that must give the reason.
struct MessageCase {
    const char *what;
    QString message;
    QString named;  // the file or field the message must name
    QString reason; // the words that say why
};

// A message passes only if it has at least one Han character, holds the named text in native
// separators, holds the reason, and has no run of three Latin words.
void expectReadableChinese(const MessageCase &c)
{
    const std::string message = c.message.toStdString();
    EXPECT_TRUE(c.message.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << c.what << ": " << message;
    EXPECT_TRUE(c.message.contains(QDir::toNativeSeparators(c.named))) << c.what << ": " << message;
    EXPECT_TRUE(c.message.contains(c.reason)) << c.what << ": " << message;
    // a run of three English words is a sentence of the platform's
    static const QRegularExpression english(QStringLiteral("[A-Za-z]+[ ,']+[A-Za-z]+[ ,']+[A-Za-z]+"));
    EXPECT_FALSE(c.message.contains(english)) << c.what << ": " << message;
}

// Empty when the file opens, so a case built on a path that unexpectedly opens fails its
// Han-character check.
QString readFailure(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString() : fileErrorReason(f);
}

// Opening, writing one byte and committing must all succeed for an empty result; if any step
// fails, the reason is taken from the QSaveFile's error state.
QString saveFailure(const QString &path)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write("x") == 1 && f.commit())
        return {};
    return fileErrorReason(f);
}

} // namespace

TEST(FileMessages, FileFaultsAreToldInChineseNamingTheFile)
{
    QTemporaryDir dir;
    // A directory with a file's name, used for read, save, settings and pipe-file faults alike.
    const QString folder = dir.filePath(QStringLiteral("options.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missingFolder = dir.filePath(QStringLiteral("没有"));
    const QString file = dir.filePath(QStringLiteral("自定义管道.ini"));

    // Loading settings from a directory is expected to record a problem, which is read back
    // through loadProblem.
    IniFile settings(folder);
    settings.load();
    QString pipeFileMessage;
    try {
        // Saving the pipe draft onto the directory is expected to throw CalcError; if nothing is
        // thrown, the message stays empty and its case fails.
        savePipeMaterialDraft(folder, PipeMaterialDraft{QStringLiteral("新管"),
                                                        QStringLiteral("De"),
                                                        QStringLiteral("0.011"),
                                                        QStringLiteral("塑料管"),
                                                        {{"63", "58"}, {"90", "83"}}});
    } catch (const CalcError &e) {
        pipeFileMessage = e.message();
    }

    QList<MessageCase> cases = {
        {"a folder opened as a file", readFailure(folder), folder, QStringLiteral("是文件夹")},
        {"a folder saved over", saveFailure(folder), folder, QStringLiteral("是文件夹")},
        {"a file in a missing folder", saveFailure(missingFolder + QStringLiteral("/a.txt")), missingFolder,
         QStringLiteral("不存在")},
        {"a missing file", readFailure(file), file, QStringLiteral("不存在")},
        {"permission denied", fileErrorReason(file, QFileDevice::OpenError, EACCES), file,
         QStringLiteral("权限被拒绝")},
        {"a read-only disk", fileErrorReason(file, QFileDevice::WriteError, EROFS), file, QStringLiteral("只读")},
        {"no reason known", fileErrorReason(file, QFileDevice::UnspecifiedError, 0), file, QStringLiteral("原因不明")},
        {"the settings file is a folder", settings.loadProblem(), folder, QStringLiteral("是文件夹")},
        {"the custom pipe file is a folder", pipeFileMessage, folder, QStringLiteral("是文件夹")},
    };
    // /dev/full accepts opening but fails writes; the case is added only where the device exists
    // and the write or flush really fails.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        QFile full(QStringLiteral("/dev/full"));
        if (full.open(QIODevice::WriteOnly) && (full.write("x") != 1 || !full.flush()))
            cases.append({"a full disk", fileErrorReason(full), full.fileName(), QStringLiteral("磁盘已满")});
    }
    // The check is skipped for the root user, who can write a file whose permissions forbid it.
    if (geteuid() != 0) { // the owner of everything may write a read-only file
        QFile readOnly(file);
        // An empty file is created and then made readable by its owner only, so the save that
        // follows is refused.
        readOnly.open(QIODevice::WriteOnly);
        readOnly.close();
        readOnly.setPermissions(QFileDevice::ReadOwner);
        cases.append({"an existing read-only file", saveFailure(file), file, QStringLiteral("只读")});
    }
    for (const MessageCase &c : cases)
        expectReadableChinese(c);
}

TEST(FileMessages, TheCommandLineToolTellsFileAndFormulaFaultsInChinese)
{
    QTemporaryDir program;
    QFile custom(program.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
    ASSERT_TRUE(custom.open(QIODevice::WriteOnly));
    // The third parameter of this custom line is negative, so computing with it is expected to
    // fail with a message naming that field and its value.
    custom.write(toGbk(QStringLiteral("50001|河北|石家庄|4369|2001|-0.5||8|0.711\r\n")));
    custom.close();
    // A directory with the PDF's file name, for the run that saves the calculation book onto it.
    const QString pdfFolder = program.filePath(QStringLiteral("计算书.pdf"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
    const QStringList calc = {QStringLiteral("--program-folder"),
                              program.path(),
                              QStringLiteral("calc"),
                              QStringLiteral("--mode"),
                              QStringLiteral("1"),
                              QStringLiteral("--P"),
                              QStringLiteral("5"),
                              QStringLiteral("--t"),
                              QStringLiteral("5"),
                              QStringLiteral("--F"),
                              QStringLiteral("500"),
                              QStringLiteral("--psi"),
                              QStringLiteral("0.65"),
                              QStringLiteral("--province")};

    const CliRun negativeC =
        cli(calc + QStringList{QStringLiteral("河北"), QStringLiteral("--city"), QStringLiteral("石家庄")});
    const CliRun pdfOnFolder = cli(calc + QStringList{QStringLiteral("北京"), QStringLiteral("--city"),
                                                      QStringLiteral("北京"), QStringLiteral("--pdf"), pdfFolder});
    // Both faults end the tool with exit code 3, and the message is read from standard error.
    EXPECT_EQ(negativeC.code, 3);
    EXPECT_EQ(pdfOnFolder.code, 3);
    const MessageCase cases[] = {
        {"a custom formula with a negative C", negativeC.err, QStringLiteral("参数C为负数-0.5"),
         QStringLiteral("P=5、t=5")},
        {"a PDF saved over a folder", pdfOnFolder.err, pdfFolder, QStringLiteral("是文件夹")},
    };
    for (const MessageCase &c : cases)
        expectReadableChinese(c);
}
