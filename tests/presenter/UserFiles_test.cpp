// A user's own files beside the program folder's: custom formulas and pipes read from both (the
// user's winning), saved where they can be kept, and options.ini taken over from where older
// versions kept it.
#include "tests/presenter/PresenterFixture.h"
#include "tests/cli_runner.h"

#include "catalogue/CustomFormulaFile.h"
#include "intensity/FormulaExpression.h"
#include "common/TextFiles.h"
#include "presenter/SettingsFile.h"

#include <QFileDevice>
#include <QTemporaryFile>

namespace {

// Both file names are the same in the program folder and in the user's data folder.
const QString kFormulaFile = QStringLiteral("自定义暴雨强度公式.txt");
const QString kPipeFile = QStringLiteral("自定义管道.ini");

// Adds config, data and legacy data folders under a temporary home, beside the fixture's program
// folder.
class UserFilesTest : public PresenterTest {
protected:
    QString program(const QString &name = {}) const { return dir.filePath(QStringLiteral("program/") + name); }
    QString userData(const QString &name = {}) const
    {
        return dir.filePath(QStringLiteral("home/data/yusuan/") + name);
    }
    QString config(const QString &name = {}) const
    {
        return dir.filePath(QStringLiteral("home/config/yusuan/") + name);
    }
    QString legacy(const QString &name = {}) const
    {
        return dir.filePath(QStringLiteral("home/data/zantero/Yusuan/") + name);
    }

    // Shuts down the previous presenter so its settings reach disk, then starts a new one with the
    // three user folders. Messages are cleared so that only this start's messages count.
    CalculatorPresenter &startWithUserFolders()
    {
        if (presenter)
            presenter->shutdown();
        view.messages.clear();
        presenter = std::make_unique<CalculatorPresenter>(&view);
        startPresenter(*presenter, dir, catalogue, UserFolders{config(), userData(), legacy()});
        return *presenter;
    }
    // The parent folder is made first, then the text is written as GBK. ASSERT_TRUE returns only
    // from this helper.
    static void write(const QString &path, const QString &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGbk(text));
    }
    // An absent file reads as empty bytes, so a comparison with expected content fails instead of
    // throwing.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The program folder as an installed copy has it. False when this process may write there
    // anyway (an administrator): the case cannot be shown then.
    bool makeProgramFolderReadOnly()
    {
        // Owner write permission is dropped, then a temporary probe file shows whether writes are
        // still allowed.
        QDir().mkpath(program());
        QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // The flag is set before the probe, so TearDown restores the permissions whatever the
        // probe finds.
        m_readOnly = true;
        QTemporaryFile probe(program(QStringLiteral("probeXXXXXX")));
        return !probe.open();
    }
    void TearDown() override
    {
        PresenterTest::TearDown();
        if (m_readOnly) // so the temporary folder can be removed
            QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Lists the city's formulas as id:a1 pairs, for example 50002:2200, so a test sees both which
    // formula it is and whose copy won.
    QStringList formulaIds(const QString &province, const QString &city)
    {
        select(province, city);
        QStringList ids;
        for (const FormulaRecord &f : presenter->cityFormulas())
            ids << f.id + QLatin1Char(':') + f.a1;
        return ids;
    }
    // Fields for a new formula in 新省/新市. The id passed is 0, and the saved formula comes back with
    // an assigned id, for example 50002.
    static CustomFormulaFields fields(const QString &a1)
    {
        return {0,  QStringLiteral("新省"), QStringLiteral("新市"), 4369, a1, QStringLiteral("0.811"),
                {}, QStringLiteral("8"),    QStringLiteral("0.711")};
    }

private:
    bool m_readOnly = false;
};

} // namespace

TEST_F(UserFilesTest, TheUsersFormulasAndPipesJoinTheProgramFoldersAndWinOnTheSameIdOrName)
{
    write(program(kFormulaFile), QStringLiteral("50001|湖北|黄石|4369|1000|0.811||8|0.711\r\n"
                                                "50002|湖北|黄石|4369|1100|0.811||8|0.711\r\n0|3\r\n"));
    write(userData(kFormulaFile), QStringLiteral("50002|湖北|黄石|4369|2200|0.811||8|0.711\r\n"
                                                 "50003|新省|新市|4369|3000|0.811||8|0.711\r\n0|5\r\n"));
    write(program(kPipeFile),
          QStringLiteral("[程序管]\r\nDiamter=100|200\r\nInnerDiamter=100|200\r\nCrudeRadio=0.01\r\n"
                         "[共有管]\r\nDiamter=100\r\nInnerDiamter=100\r\nCrudeRadio=0.01\r\n"));
    write(userData(kPipeFile), QStringLiteral("[共有管]\r\nDiamter=300\r\nInnerDiamter=290\r\nCrudeRadio=0.012\r\n"
                                              "[用户管]\r\nDiamter=400\r\nInnerDiamter=400\r\nCrudeRadio=0.013\r\n"));
    startWithUserFolders();
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    // the hidden ids of both files count: 3 from the program folder's, 5 from the user's
    EXPECT_EQ(formulaIds(QStringLiteral("湖北"), QStringLiteral("黄石")),
              QStringList({"4:2001", "50001:1000", "50002:2200"}));
    // For 湖北/黄石 the user's 50002 replaced the program's, with a1 2200 instead of 1100. 50003
    // exists only in the user's file.
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList{"50003:3000"});
    // each custom formula names its own file and line, as the report prints them
    select(QStringLiteral("湖北"), QStringLiteral("黄石"));
    const std::vector<FormulaRecord> &formulas = presenter->cityFormulas();
    ASSERT_EQ(formulas.size(), 3u);
    // Lines are counted from 1 within each file, and the user's file is named as lying in the user
    // data folder.
    EXPECT_EQ(formulaSourceText(formulas[1]), "自定义公式（自定义暴雨强度公式.txt 第1行）");
    EXPECT_EQ(formulaSourceText(formulas[2]), "自定义公式（用户数据目录中的 自定义暴雨强度公式.txt 第1行）");
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList{"50003:3000"});
    // 50003 is on the second line of the user's file.
    EXPECT_EQ(formulaSourceText(presenter->cityFormulas()[0]),
              "自定义公式（用户数据目录中的 自定义暴雨强度公式.txt 第2行）");

    const PipeCatalogue &pipes = presenter->pipeCatalogue();
    // The custom materials follow the first eight names. 共有管 appears only once.
    EXPECT_EQ(pipes.materialNames().mid(8), QStringList({"共有管", "程序管", "用户管"}));
    // The user's copy of 共有管 wins: its inner diameter is 290, not the program file's 100.
    EXPECT_EQ(pipes.readMaterial(QStringLiteral("共有管")).innerDiameters, QStringList{"290"});
    EXPECT_EQ(pipes.readMaterial(QStringLiteral("程序管")).diameters, QStringList({"100", "200"}));
    // a writable program folder (a portable copy) keeps new things as before; a material the
    // user's file holds is saved there, where it wins
    EXPECT_EQ(presenter->paths().customFormulaFile, program(kFormulaFile));
    EXPECT_EQ(pipes.customPipeFileFor(QStringLiteral("程序管")), program(kPipeFile));
    EXPECT_EQ(pipes.customPipeFileFor(QStringLiteral("共有管")), userData(kPipeFile));
    // A material that neither file holds also goes to the program folder's file.
    EXPECT_EQ(pipes.customPipeFileFor(QStringLiteral("新管")), program(kPipeFile));
}

TEST_F(UserFilesTest, AWritableProgramFolderKeepsNewFormulasAndTheUsersFileKeepsItsOwn)
{
    write(userData(kFormulaFile), QStringLiteral("50001|新省|新市|4369|3000|0.811||8|0.711\r\n"));
    startWithUserFolders();
    const QByteArray userBefore = bytes(userData(kFormulaFile));
    // a new id is free in both files
    const CustomFormulaFields added = presenter->saveCustomFormula(fields(QStringLiteral("3100")), false);
    // 50001 is taken in the user's file, so the new formula gets 50002 and is written to the
    // program folder's file.
    EXPECT_EQ(added.id, 50002);
    EXPECT_EQ(presenter->formulaFileWritten(), program(kFormulaFile));
    EXPECT_EQ(bytes(program(kFormulaFile)), toGbk(QStringLiteral("50002|新省|新市|4369|3100|0.811||8|0.711\r\n")));
    // Adding a formula leaves the user's file byte for byte unchanged.
    EXPECT_EQ(bytes(userData(kFormulaFile)), userBefore);

    // modifying the user's formula changes the user's file
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("50001"));
    // reloadCatalogue with an id makes that formula the editable one. Saving with true then
    // rewrites it in the file it came from.
    ASSERT_EQ(presenter->editableFormula()->id, QStringLiteral("50001"));
    presenter->saveCustomFormula(fields(QStringLiteral("3200")), true);
    EXPECT_EQ(presenter->formulaFileWritten(), userData(kFormulaFile));
    EXPECT_EQ(bytes(userData(kFormulaFile)), toGbk(QStringLiteral("50001|新省|新市|4369|3200|0.811||8|0.711\r\n")));
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"));
    // After the reload, the program folder's 50002 is listed ahead of the user's 50001.
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList({"50002:3100", "50001:3200"}));
}

TEST_F(UserFilesTest, AReadOnlyProgramFolderSendsSavesToTheUsersFolderMadeOnTheFirstSave)
{
    write(program(kFormulaFile), QStringLiteral("50001|新省|新市|4369|1000|0.811||8|0.711\r\n"));
    write(program(kPipeFile), QStringLiteral("[程序管]\r\nDiamter=100\r\nInnerDiamter=100\r\nCrudeRadio=0.01\r\n"));
    // GTEST_SKIP ends the test here when the probe could still write into the folder.
    if (!makeProgramFolderReadOnly())
        GTEST_SKIP() << "this user writes into read-only folders";
    const QByteArray programFormulas = bytes(program(kFormulaFile));
    startWithUserFolders();
    EXPECT_FALSE(QFileInfo::exists(userData())) << "made on the first save, not before";
    // With the program folder read-only, both custom files point into the user data folder, even
    // for a material that only the program file holds.
    EXPECT_EQ(presenter->paths().customFormulaFile, userData(kFormulaFile));
    EXPECT_EQ(presenter->pipeCatalogue().customPipeFile(), userData(kPipeFile));
    EXPECT_EQ(presenter->pipeCatalogue().customPipeFileFor(QStringLiteral("程序管")), userData(kPipeFile));

    const CustomFormulaFields added = presenter->saveCustomFormula(fields(QStringLiteral("3000")), false);
    // 50001 is in the program file, so the first save into the user folder gets 50002 and creates
    // that folder.
    EXPECT_EQ(added.id, 50002);
    EXPECT_EQ(presenter->formulaFileWritten(), userData(kFormulaFile));
    // the program folder's formula is changed by the user's copy of its line, and deleted by hiding it
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("50001"));
    // Modifying the program's 50001 writes a copy of its line into the user's file, and that copy
    // wins.
    presenter->saveCustomFormula(fields(QStringLiteral("1500")), true);
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"));
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList({"50002:3000", "50001:1500"}));
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("50001"));
    presenter->deleteFormula();
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"));
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList{"50002:3000"});
    EXPECT_EQ(bytes(program(kFormulaFile)), programFormulas);
    EXPECT_EQ(bytes(userData(kFormulaFile)),
              toGbk(QStringLiteral("50002|新省|新市|4369|3000|0.811||8|0.711\r\n0|50001\r\n")));

    // the next run reads what was saved
    startWithUserFolders();
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList{"50002:3000"});
}

// Modifying a program-folder formula that has a title, condition and source writes its first
// copy into the user's file with them.
TEST_F(UserFilesTest, AProgramFormulaModifiedIntoTheUsersFileKeepsItsTitleConditionAndSource)
{
    // Three fields follow the usual nine. The quoted condition holds a | that must not split it.
    write(program(kFormulaFile),
          QStringLiteral("50001|新省|新市|4369|1000|0.811||8|0.711|拟合公式|\"P≥2|P≤10\"|拟合（表）\r\n"));
    if (!makeProgramFolderReadOnly())
        GTEST_SKIP() << "this user writes into read-only folders";
    startWithUserFolders();
    presenter->reloadCatalogue(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("50001"));
    presenter->saveCustomFormula(fields(QStringLiteral("1500")), true);
    // Only a1 changes, to 1500; the title, the quoted condition and the source are copied
    // unchanged.
    EXPECT_EQ(bytes(userData(kFormulaFile)),
              toGbk(QStringLiteral("50001|新省|新市|4369|1500|0.811||8|0.711|拟合公式|\"P≥2|P≤10\"|拟合（表）\r\n")));
}

TEST_F(UserFilesTest, DamagedFilesInBothPlacesAreEachNamedAndTheirGoodLinesStillCount)
{
    // Each file mixes a good line with a damaged one: a formula line cut short, a non-numeric
    // field, a negative diameter, and one diameter against two inner diameters.
    write(program(kFormulaFile), QStringLiteral("50001|新省|新市|4369|1000|0.811||8|0.711\r\n50002|坏\r\n"));
    write(userData(kFormulaFile),
          QStringLiteral("50003|新省|新市|4369|3000|0.811||8|0.711\r\n50004|新省|新市|abc\r\n"));
    write(program(kPipeFile), QStringLiteral("[程序坏管]\r\nDiamter=-1\r\n"));
    write(userData(kPipeFile),
          QStringLiteral("[用户坏管]\r\nDiamter=100\r\nInnerDiamter=100|200\r\nCrudeRadio=0.01\r\n"));
    startWithUserFolders();
    const QString told = view.messages.join('\n');
    // Messages use native separators, so each path is converted before it is looked for.
    for (const QString &named : {program(kFormulaFile), userData(kFormulaFile), program(kPipeFile), userData(kPipeFile),
                                 QStringLiteral("[程序坏管]"), QStringLiteral("[用户坏管]")})
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(named))) << named.toStdString() << "\n"
                                                                    << told.toStdString();
    // The good lines of both formula files still load.
    EXPECT_EQ(formulaIds(QStringLiteral("新省"), QStringLiteral("新市")), QStringList({"50001:1000", "50003:3000"}));
    // Both damaged materials are dropped, so only the eight names that come before custom
    // materials remain.
    EXPECT_EQ(presenter->pipeCatalogue().materialNames().size(), 8);
}

TEST_F(UserFilesTest, OptionsAreTakenOverOnceFromWhereOlderVersionsKeptThem)
{
    LastSettings old;
    old.province = QStringLiteral("湖北");
    old.city = QStringLiteral("黄石");
    LastSettings current = old;
    current.province = QStringLiteral("河北");
    current.city = QStringLiteral("石家庄");
    const struct {
        const char *what;
        bool legacyFile, configFile;
        QString expectedCity;
    } cases[] = {
        {"only the old place", true, false, QStringLiteral("黄石")},
        {"both places: the new one", true, true, QStringLiteral("石家庄")},
        {"neither: the defaults, in the new place", false, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty home, so no file from an earlier case remains.
        QDir(dir.filePath(QStringLiteral("home"))).removeRecursively();
        if (c.legacyFile) {
            QDir().mkpath(legacy());
            SettingsFile(legacy(QStringLiteral("options.ini"))).write(old);
        }
        if (c.configFile) {
            QDir().mkpath(config());
            SettingsFile(config(QStringLiteral("options.ini"))).write(current);
        }
        // The bytes are read before the start so that both the copy and the original can be
        // compared with them. An absent file gives empty bytes.
        const QByteArray legacyBefore = bytes(legacy(QStringLiteral("options.ini")));
        startWithUserFolders();
        EXPECT_EQ(presenter->paths().settingsFile, config(QStringLiteral("options.ini")));
        // The defaults case has no city to check.
        if (!c.expectedCity.isEmpty()) {
            EXPECT_EQ(presenter->state().city.selectedText(), c.expectedCity);
        }
        if (c.legacyFile && !c.configFile) { // taken over byte for byte
            EXPECT_EQ(bytes(config(QStringLiteral("options.ini"))), legacyBefore);
        }
        // Choosing another city and shutting down shows which file receives the new settings.
        select(QStringLiteral("湖北"), QStringLiteral("武汉"));
        presenter->shutdown();
        presenter.reset();
        // the old file stays as older versions left it; the new one keeps the choice
        EXPECT_EQ(bytes(legacy(QStringLiteral("options.ini"))), legacyBefore);
        EXPECT_EQ(SettingsFile(config(QStringLiteral("options.ini"))).read().city, QStringLiteral("武汉"));
    }
}

// The command-line tool finds the user's formulas where the window keeps them, without being told.
TEST(UserFilesCli, TheToolReadsTheUsersFormulasWithoutAProgramFolder)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("yusuan"));
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(kFormulaFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toGbk(QStringLiteral("50001|新省|新市|4369|3000|0.811||8|0.711\r\n")));
    f.close();
    // XDG_DATA_HOME points to the temporary home during the run and is then put back, so the tool
    // looks for its user data folder under that home.
    const QByteArray isolated = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const CliRun run = cli({"formulas", "新省", "新市"});
    qputenv("XDG_DATA_HOME", isolated);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // A count of one formula shows that the tool read the user's file without being given a
    // program folder.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("[新省-新市] 共包括1个公式\n"))) << run.out.toStdString();
}
