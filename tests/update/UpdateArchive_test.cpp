// Update archives and their manifest: what may be unpacked, and that a refused archive writes
// nothing. The installation moves the manifest's files into place and puts everything back when
// one cannot be moved.
#include "common/CalcError.h"
#include "common/TextFiles.h"
#include "tests/update/UpdateFixture.h"
#include "update/UpdateArchive.h"
#include "update/UpdateInstaller.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a good archive around the given manifest bytes, stored exactly as passed: the program
// with an executable mode, a res/ folder entry and a picture.
QList<ZipEntry> rawManifestEntries(const QByteArray &manifest)
{
    return {{"version.txt", "2.31\r\n"},
            {"update.ini", manifest},
            {"yusuan", "#!/bin/sh\n", 0100755},
            {"res/", {}, 040755},
            {"res/广东-广州.jpg", "JPEG"}};
}

// A well-formed archive of version 2.31 with a program file, a picture and the manifest (in
// the system code page, as a publisher's editor writes it).
QList<ZipEntry> goodEntries(const QString &manifest = "yusuan\r\nres\\广东-广州.jpg\r\n")
{
    return rawManifestEntries(toGbk(manifest));
}

// Returns the refusal message of inspectUpdateArchive, or "accepted" when it throws no CalcError.
std::string messageOf(const QByteArray &archive, const ArchiveLimits &limits = {})
{
    try {
        inspectUpdateArchive(archive, limits);
    } catch (const CalcError &e) {
        return e.message().toStdString();
    }
    return "accepted";
}

} // namespace

// Each path maps to its forward-slash form, or to an empty string when refused. a..b stays, since
// only a whole .. component climbs. Components made of dots, empty components, tabs, drive letters
// (the drive-relative c:x too), UNC paths and absolute paths are refused, not tidied.
TEST(UpdateArchive, PathsMustStayInsideTheProgramFolder)
{
    const struct {
        const char *path, *normalised;
    } cases[] = {
        {"yusuan", "yusuan"},
        {"res\\广东-广州.jpg", "res/广东-广州.jpg"},
        {"res/sub/a.jpg", "res/sub/a.jpg"},
        {"a..b/c", "a..b/c"},
        {"..", ""},
        {"../yusuan", ""},
        {"res/../../yusuan", ""},
        {"..\\..\\yusuan", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\x", ""},
        {"C:\\Windows\\x.exe", ""},
        {"c:x", ""},
        {"res/./a.jpg", ""},
        {"res//a.jpg", ""},
        {"res/. . /a.jpg", ""},
        {"a\tb", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalisedRelativePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.normalised)) << c.path;
}

TEST(UpdateArchive, WellFormedArchiveIsReadAndUnpacked)
{
    const QByteArray archive = makeZip(goodEntries());
    const UpdateArchive contents = inspectUpdateArchive(archive);
    EXPECT_EQ(contents.version, "2.31");
    // The manifest's backslash comes back as a forward slash.
    EXPECT_EQ(contents.manifest, QStringList({"yusuan", "res/广东-广州.jpg"}));
    // Five entries give four files, so the res/ folder entry is not counted among them.
    EXPECT_EQ(contents.files.size(), 4);

    QTemporaryDir dir;
    extractUpdateArchive(archive, dir.path());
    EXPECT_EQ(folderSnapshot(dir.path()).value("res/广东-广州.jpg"), "JPEG");
    // Mode 0100755 from the archive makes the program executable; update.ini had the default
    // 0100644 and is not.
    EXPECT_TRUE(QFileInfo(dir.filePath("yusuan")).permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo(dir.filePath("update.ini")).permissions() & QFileDevice::ExeOwner);
}

TEST(UpdateArchive, ManifestInSystemCodePageOrWithByteOrderMark)
{
    const QByteArray lines = QStringLiteral("yusuan\r\nres\\广东-广州.jpg\r\n").toUtf8();
    // The same lines in the toGbk encoding and in UTF-8 behind a byte order mark decode to the
    // same manifest.
    for (const QByteArray &manifest : {toGbk(QString::fromUtf8(lines)), QByteArray("\xEF\xBB\xBF") + lines})
        EXPECT_EQ(inspectUpdateArchive(makeZip(rawManifestEntries(manifest))).manifest,
                  QStringList({"yusuan", "res/广东-广州.jpg"}));
}

TEST(UpdateArchive, UnsafeOrIncompleteArchivesAreRefusedBeforeAnythingIsWritten)
{
    // with() appends extra entries to a good archive with the given manifest, so each case differs
    // from an accepted archive in one way.
    const auto with = [](QList<ZipEntry> extra, const QString &manifest = "yusuan\r\n") {
        QList<ZipEntry> entries = goodEntries(manifest);
        entries += extra;
        return makeZip(entries);
    };
    const QList<ZipEntry> noVersion = {{"update.ini", "yusuan\r\n"}, {"yusuan", "x"}};
    const QList<ZipEntry> noManifest = {{"version.txt", "2.31"}, {"yusuan", "x"}};
    // YUSUAN repeats yusuan apart from case, yusuan/inner needs a folder where the file yusuan is,
    // and update/x names the staging folder. All of them are refused.
    const struct {
        const char *what;
        QByteArray archive;
        const char *message;
        bool entryFault; // the entries themselves are refused, so unpacking refuses too
    } cases[] = {
        {"climbing entry", with({{"../escaped.txt", "x"}}), "不是程序目录内的相对路径", true},
        {"climbing inside", with({{"res/../../escaped.txt", "x"}}), "不是程序目录内的相对路径", true},
        {"backslash climbing", with({{"..\\escaped.txt", "x"}}), "不是程序目录内的相对路径", true},
        {"absolute entry", with({{"/tmp/escaped.txt", "x"}}), "不是程序目录内的相对路径", true},
        {"drive letter", with({{"C:/escaped.txt", "x"}}), "不是程序目录内的相对路径", true},
        {"symbolic link", with({{"res/link", "/etc/passwd", 0120777}}), "是链接或特殊文件", true},
        {"same name twice by case", with({{"YUSUAN", "x"}}), "出现了两次", true},
        {"file as a folder", with({{"yusuan/inner", "x"}}), "与同名文件冲突", true},
        {"no version file", makeZip(noVersion), "缺少版本文件version.txt", false},
        {"no manifest", makeZip(noManifest), "缺少升级清单update.ini", false},
        {"manifest climbing", with({}, "yusuan\r\n..\\..\\escaped.txt\r\n"),
         "第2行“..\\..\\escaped.txt”不是程序目录内的相对路径", false},
        {"manifest absolute", with({}, "/usr/bin/yusuan\r\n"), "第1行“/usr/bin/yusuan”不是程序目录内的相对路径", false},
        {"manifest into staging", with({{"update/x", "x"}}, "update/x\r\n"), "不是程序目录内的相对路径", false},
        {"manifest names a missing file", with({}, "yusuan\r\n软件说明书.html\r\n"),
         "第2行的软件说明书.html不在升级包中", false},
        {"empty manifest", with({}, "\r\n"), "是空的", false},
        {"no zip at all", QByteArray("PK\x03\x04 not really"), "升级包已损坏", true},
    };
    // Every case is refused on inspection with the message shown. Entry faults must also make
    // extraction throw and leave the target folder without a single file.
    for (const auto &c : cases) {
        EXPECT_NE(messageOf(c.archive).find(c.message), std::string::npos) << c.what << ": " << messageOf(c.archive);
        if (!c.entryFault)
            continue;
        QTemporaryDir dir;
        EXPECT_THROW(extractUpdateArchive(c.archive, dir.path()), CalcError) << c.what;
        EXPECT_TRUE(folderSnapshot(dir.path()).isEmpty()) << c.what;
    }
    // The target is a temporary folder inside the system temp folder, so ../escaped.txt would have
    // landed right here.
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath("escaped.txt")));
}

TEST(UpdateArchive, SizeAndCountLimitsStopAnArchiveThatUnpacksToTooMuch)
{
    QList<ZipEntry> entries = goodEntries();
    entries += {"big.bin", QByteArray(200000, '\0')}; // deflates to a few hundred bytes
    const QByteArray archive = makeZip(entries);
    // The archive is small, so only the unpacked size can trip the first limit: 200000 bytes
    // against a limit of 100000.
    ASSERT_LT(archive.size(), 10000);
    ArchiveLimits small;
    small.maxUnpackedBytes = 100000;
    EXPECT_NE(messageOf(archive, small).find("解压后过大"), std::string::npos);
    // Resetting to defaults before each change makes every check trip one limit only. Six entries
    // exceed three, and an archive one byte over its limit is refused.
    small = {};
    small.maxEntries = 3;
    EXPECT_NE(messageOf(archive, small).find("文件数过多"), std::string::npos);
    small = {};
    small.maxArchiveBytes = archive.size() - 1;
    EXPECT_NE(messageOf(archive, small).find("过大"), std::string::npos);
    EXPECT_EQ(messageOf(archive), "accepted");
}

// ---------------------------------------------------------------- installation of staged files

class StagedInstallTest : public ::testing::Test {
protected:
    // The installed folder before an update holds three files of this build, plus a formula file
    // and a picture of the user that neither list names.
    void SetUp() override
    {
        writeFile(program("yusuan"), "old program");
        writeFile(program("yusuan-cli"), "old cli");
        writeFile(program("软件说明书.html"), "old manual");
        writeFile(program("自定义暴雨强度公式.txt"), "the user's formulas");
        writeFile(program("res/北京-北京.jpg"), "the user's own picture");
    }
    QString program(const QString &rel) const { return QDir(m_program.path()).filePath(rel); }
    QString staged(const QString &rel) const { return program("update/" + rel); }
    StagedUpdate update(const QStringList &manifest) const
    {
        // Passes the program folder, its update/ staging folder, the manifest and the built-in
        // removal list.
        return {m_program.path(), program("update"), manifest, builtInRemovalList(), "yusuan"};
    }
    QTemporaryDir m_program;
};

TEST_F(StagedInstallTest, ManifestReplacesRemovalListRemovesAndUnlistedPicturesWait)
{
    writeFile(staged("yusuan"), "new program");
    writeFile(staged("软件说明书.html"), "new manual");
    writeFile(staged("res/广东-广州.jpg"), "listed picture");
    writeFile(staged("res/广东-深圳.jpg"), "pending picture");
    writeFile(staged("help/图示/a.png"), "in a new folder");
    writeFile(staged("update.ini"), "yusuan\r\n软件说明书.html\r\nres\\广东-广州.jpg\r\nhelp\\图示\\a.png\r\n");
    writeFile(staged("version.txt"), "2.31");
    installStagedUpdate(update({"yusuan", "软件说明书.html", "res/广东-广州.jpg", "help/图示/a.png"}));

    // Manifest files leave staging for their places, new folders included, and yusuan-cli is
    // removed while the user's files stay. The unlisted staged picture stays in update/, but the
    // staged update.ini and version.txt do not remain.
    const QMap<QString, QByteArray> after = folderSnapshot(m_program.path());
    const QMap<QString, QByteArray> expected = {
        {"yusuan", "new program"},
        {"软件说明书.html", "new manual"},
        {"res/广东-广州.jpg", "listed picture"},
        {"res/北京-北京.jpg", "the user's own picture"},
        {"help/图示/a.png", "in a new folder"},
        {"自定义暴雨强度公式.txt", "the user's formulas"},
        {"update/res/广东-深圳.jpg", "pending picture"}, // installed at the next start
    };
    EXPECT_EQ(after, expected); // yusuan-cli is on the removal list and not renewed
    // The program is executable after the move, though it was written with default permissions.
    EXPECT_TRUE(QFileInfo(program("yusuan")).permissions() & QFileDevice::ExeOwner);
}

TEST_F(StagedInstallTest, FileThatCannotBePutInPlaceRestoresEverything)
{
    writeFile(staged("yusuan"), "new program");
    writeFile(staged("docs/a.txt"), "new doc");
    writeFile(staged("更新日志.txt"), "new log");
    QDir().mkpath(program("更新日志.txt")); // a folder where a file should go
    const QMap<QString, QByteArray> before = folderSnapshot(m_program.path());
    try {
        // Whatever was moved before the blocked file must be put back when 更新日志.txt cannot be
        // placed.
        installStagedUpdate(update({"yusuan", "docs/a.txt", "更新日志.txt"}));
        FAIL() << "installed over a folder";
    } catch (const CalcError &e) {
        EXPECT_TRUE(e.message().contains("更新日志.txt")) << e.message().toStdString();
    }
    // outside the staging folder, which the caller removes, everything is as it was
    const auto outsideStaging = [](QMap<QString, QByteArray> files) {
        files.removeIf([](const auto &file) { return file.key().startsWith("update/"); });
        return files;
    };
    // Outside update/ the folder matches the snapshot: the old program is back, the new docs
    // folder is gone and no .update-previous-* backup remains.
    EXPECT_EQ(outsideStaging(folderSnapshot(m_program.path())), outsideStaging(before));
    EXPECT_FALSE(QFileInfo::exists(program("docs")));
    EXPECT_TRUE(QDir(m_program.path()).entryList({".update-previous-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// The list is exactly these five names, in this order.
TEST(UpdateInstaller, RemovalListNamesThisBuildsOwnFiles)
{
    EXPECT_EQ(builtInRemovalList(),
              QStringList({"yusuan", "yusuan-cli", "软件说明书.html", "更新日志.txt", "update.ini"}));
}
