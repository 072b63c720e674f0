/*
 * Drives the calculator presenter through start, restart and shutdown over a temporary program
 * folder and user folder. It checks what start-up selects and what closing writes to the GBK
 * settings file. A later start() sees what the earlier run chose, so each pair of starts tests a
 * save followed by a restore. Further tests cover formula and pipe choices that are restored by
 * identity after their lists grow, unreadable settings that fall back to defaults, staged pictures
 * moved into place at start, and catalogue files that must end the start.
 */
#include "common/CalcError.h"
#include "common/IniFile.h"
#include "tests/presenter/PresenterFixture.h"

#include <QDir>
#include <QFileInfo>

#include <cctype>

TEST_F(PresenterTest, FirstRunSelectsFirstProvinceCityAndFormulaAndWritesAllKeysAtClose)
{
    // Nothing has been saved yet. The settings folder exists, but the file appears only at
    // shutdown, so every value checked below is a default taken from the catalogue.
    CalculatorPresenter &c = start();
    EXPECT_TRUE(QFileInfo(c.paths().settingsFolder).isDir());
    EXPECT_FALSE(QFileInfo::exists(c.paths().settingsFile));
    EXPECT_EQ(c.state().province.selectedText(), "重庆");
    EXPECT_EQ(c.state().city.selectedText(), "条件市");
    EXPECT_EQ(c.state().windowCaption, "澜禾雨算Ver2.30");
    EXPECT_EQ(c.state().dataUpdateDate, "2026/01/02");
    EXPECT_EQ(c.state().formulaCount, "17"); // hidden rows are counted too
    EXPECT_EQ(c.state().mode, CalcMode::RoofSingle);
    EXPECT_TRUE(c.state().province.enabled && c.state().city.enabled);
    EXPECT_FALSE(c.state().calculationsSuspended);
    // The work file's path is kept before shutdown so that its removal can be checked afterwards.
    const QString work = c.paths().databaseWorkFile;
    EXPECT_TRUE(QFileInfo::exists(work));
    // shutdown() deletes the work copy of the catalogue and writes every LASTDATA key, including
    // those the user never changed.
    c.shutdown();
    EXPECT_FALSE(QFileInfo::exists(work));
    IniFile ini(c.paths().settingsFile);
    ini.load();
    // Each key is read with a sentinel default, so an empty stored value passes and only an absent
    // key fails.
    for (const char *key :
         {"只显示总公式", "按内径计算", "省", "市", "公式编号", "重现期", "降雨历时", "流量校正系数", "汇水面积",
          "综合径流系数", "横管坡度", "悬吊管坡度", "管道数量", "管材序号", "明沟宽", "明沟粗糙系数", "计算类型序号"})
        EXPECT_NE(ini.readString("LASTDATA", QString::fromUtf8(key), "<missing>"), "<missing>") << key;
    EXPECT_EQ(ini.readString("OPTIONS", "显示适用范围图示", ""), "1");
    EXPECT_EQ(ini.readString("OPTIONS", "计算书滚动至末尾", ""), "0");
    // RoofSingle is stored as index 1. The restore test below casts CalcMode(3) and gets
    // OutdoorEstimate back.
    EXPECT_EQ(ini.readString("LASTDATA", "计算类型序号", ""), "1");
    // GBK on disk, not UTF-8
    QFile f(c.paths().settingsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The match covers the section header, the CRLF line end and the first key with its default of
    // 0, all as GBK bytes.
    EXPECT_TRUE(f.readAll().contains(gbkBytes("[LASTDATA]\r\n只显示总公式=0")));
}

TEST_F(PresenterTest, NextStartRestoresModeInputsProvinceCityAndFormula)
{
    CalculatorPresenter &c = start();
    // The mode is set by its stored index, 3, which is OutdoorEstimate.
    c.setMode(CalcMode(3));
    c.setInput(InputBox::ReturnPeriod, "10");
    c.setInput(InputBox::Area, "1234");
    c.setByInnerDiameter(false);
    select("湖北", "黄石");
    c.selectFormula(2);
    // The second start reads what the first left: mode, inputs, the inner-diameter flag, province,
    // city and formula index.
    CalculatorPresenter &d = start();
    EXPECT_EQ(d.state().mode, CalcMode::OutdoorEstimate);
    EXPECT_EQ(d.input(InputBox::ReturnPeriod), "10");
    EXPECT_EQ(d.input(InputBox::Area), "1234");
    EXPECT_FALSE(d.state().byInnerDiameter);
    EXPECT_EQ(d.state().province.selectedText(), "湖北");
    EXPECT_EQ(d.state().city.selectedText(), "黄石");
    EXPECT_EQ(d.state().formulas.index, 2);
    // The pipe list is rebuilt for the restored mode, so both its items and its selection are
    // checked.
    EXPECT_EQ(d.state().pipes.selectedText(), "管材7");
    EXPECT_TRUE(d.state().pipes.items.contains("梯形暗沟"));
}

TEST_F(PresenterTest, ProjectHeadingIsKeptBetweenRunsAndHeadsTheReport)
{
    CalculatorPresenter &c = start();
    select("河北", "石家庄");
    // The checker is left empty. The report heading then prints name, designer and date without a
    // checker field.
    c.setProjectHeading({QStringLiteral("某办公楼"), QStringLiteral("张三"), QString(), QStringLiteral("2026-12-01")});
    EXPECT_TRUE(c.state().report.startsWith("计算类型：屋面单斗重力流\r\n工程名称：某办公楼\r\n"
                                            "设计：张三    日期：2026-12-01\r\n计算过程：\r\n"))
        << c.state().report.toStdString();
    // The heading survives the restart and heads the new report as well.
    CalculatorPresenter &d = start();
    EXPECT_EQ(d.state().project.name, "某办公楼");
    EXPECT_EQ(d.state().project.designer, "张三");
    EXPECT_TRUE(d.state().project.checker.isEmpty());
    EXPECT_EQ(d.state().project.date, "2026-12-01");
    EXPECT_TRUE(d.state().report.contains("\r\n工程名称：某办公楼\r\n"));
    d.shutdown();
    IniFile ini(d.paths().settingsFile);
    ini.load();
    EXPECT_EQ(ini.readString("PROJECT", "工程名称", ""), "某办公楼");
    // An empty checker is still written as a key with an empty value rather than dropped, which
    // the sentinel default detects.
    EXPECT_EQ(ini.readString("PROJECT", "校对", "<missing>"), "");
}

namespace {
// ASSERT_TRUE in a void helper returns only from this helper on failure, and the test carries on.
void appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes);
}

// Builds a GBK section for the custom pipe file: one material with the given name, two outer and
// two inner diameters, a prefix, a roughness and a pipe type.
QByteArray customPipe(const char *name)
{
    return gbkBytes(QStringLiteral("[%1]\r\nDiamter=50|100\r\nInnerDiamter=46|96\r\nPrefix=De\r\nCrudeRadio=0.009\r\n"
                                   "PipeType=塑料管\r\n")
                        .arg(QString::fromUtf8(name)));
}
} // namespace

// A formula and a material added since the last run move the chosen ones down their lists; the
// next start still chooses them. A file an older version rewrote is restored by its indexes.
TEST_F(PresenterTest, FormulaAndMaterialAreRestoredByIdentityWhenTheListsGrow)
{
    // appendBytes adds to the file rather than replacing it, so materials already in it keep their
    // places ahead of the new one.
    const QString pipeFile = dir.filePath("program/自定义管道.ini");
    writeCustomFormulas(gbkBytes("50001|湖北|黄石|4369|3000|0.811||8|0.711\r\n"));
    appendBytes(pipeFile, customPipe("我的管"));
    CalculatorPresenter &c = start();
    c.setMode(CalcMode::OutdoorEstimate);
    select("湖北", "黄石");
    // The custom formula comes last in the city's list, after the catalogue formulas.
    const int custom = int(c.state().formulas.items.size()) - 1;
    ASSERT_EQ(c.listFormula(custom)->id, "50001");
    c.selectFormula(custom);
    const int mine = int(c.state().pipes.items.indexOf("我的管"));
    ASSERT_GE(mine, 0);
    c.selectPipe(mine);
    c.shutdown();
    IniFile saved(c.paths().settingsFile);
    saved.load();
    // Version 2 marks a file whose choices are restored by identity. The index keys are still
    // written for older readers, as the next two checks show.
    EXPECT_EQ(saved.readString("OPTIONS", "版本", ""), "2");
    EXPECT_EQ(saved.readInteger("LASTDATA", "公式编号", -9), custom); // still read by older versions
    EXPECT_EQ(saved.readInteger("LASTDATA", "管材序号", -9), mine);

    // an update adds a catalogue formula ahead of it; the user adds a formula and a pipe
    catalogue = makeTestCatalogue(dir, fixtureCatalogueSql() +
                                           "INSERT INTO storm VALUES(8,'湖北','黄石',NULL,0,4369,'2001','0.811','','8',"
                                           "'0.711','','','新',''),(9,'湖北','黄石',NULL,0,4369,'2001','0.811','','8',"
                                           "'0.711','','','又新','');");
    // Catalogue rows 8 and 9 and the new custom 50002 all come before 50001 for 黄石, so 50001's
    // position in the list changes.
    writeCustomFormulas(
        gbkBytes("50002|湖北|黄石|4369|2000|0.811||8|0.711\r\n50001|湖北|黄石|4369|3000|0.811||8|0.711\r\n"));
    appendBytes(pipeFile, customPipe("新管"));
    CalculatorPresenter &d = start();
    EXPECT_EQ(d.state().city.selectedText(), "黄石");
    // The ASSERT stops the test before the next line can dereference a null record.
    ASSERT_NE(d.listFormula(d.state().formulas.index), nullptr);
    EXPECT_EQ(d.listFormula(d.state().formulas.index)->id, "50001");
    // The same formula now sits at a different index, which shows that the choice was restored by
    // id and not by position.
    EXPECT_NE(d.state().formulas.index, custom);
    EXPECT_EQ(d.state().pipes.selectedText(), "我的管");
    EXPECT_NE(d.state().pipes.index, mine);
    // Start-up computes intensity with the restored formula.
    EXPECT_TRUE(d.state().intensityComputed);

    // an older version chose by index since: its choice stands
    const QString settingsFile = d.paths().settingsFile;
    d.shutdown();
    // Resetting after shutdown means nothing can write the file again between the edit below and
    // the next start.
    presenter.reset();
    IniFile older(settingsFile);
    older.load();
    // Writing only the index keys leaves them disagreeing with the stored identities, as a file
    // rewritten by an older version would. The indexes then decide.
    older.writeInteger("LASTDATA", "公式编号", 1);
    older.writeInteger("LASTDATA", "管材序号", 2);
    older.save();
    CalculatorPresenter &e = start();
    EXPECT_EQ(e.state().formulas.index, 1);
    EXPECT_EQ(e.state().pipes.index, 2);
}

// Start-up lists the stored city once: one picture, one calculation's report, no picture of
// the first city that settings replace.
TEST_F(PresenterTest, StartUpShowsOneCityChange)
{
    // The first start shows the default city's picture exactly once.
    start();
    EXPECT_EQ(view.areaPictures, QStringList{"重庆-条件市"});
    select("湖北", "黄石");
    view.areaPictures.clear();
    // A restart with a stored city shows only that city, without first showing the default one.
    CalculatorPresenter &c = start();
    EXPECT_EQ(view.areaPictures, QStringList{"湖北-黄石"});
    EXPECT_TRUE(c.state().intensityComputed);

    // Turning pictures off is stored as well, so the next start shows no picture and raises no
    // message.
    c.setShowAreaPicture(false);
    view.areaPictures.clear();
    start();
    EXPECT_TRUE(view.areaPictures.isEmpty());
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
}

// The detailed mode calculates with what an earlier calculation left in the record; a start in
// it has such a calculation too.
TEST_F(PresenterTest, AStartInTheDetailedModeCalculatesWithoutComplaint)
{
    CalculatorPresenter &c = start();
    c.setMode(CalcMode::OutdoorDetailed);
    // Choosing 武汉 in the detailed mode makes the restart calculate in that mode from the stored
    // data.
    select("湖北", "武汉");
    // Messages from the first run are cleared, so only those from the restart count.
    view.messages.clear();
    CalculatorPresenter &d = start();
    EXPECT_EQ(d.state().mode, CalcMode::OutdoorDetailed);
    EXPECT_EQ(d.state().city.selectedText(), "武汉");
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
}

TEST_F(PresenterTest, NonsenseSettingsFallBackToDefaults)
{
    // A first run writes a complete settings file, which the lines below then spoil.
    start().shutdown();
    presenter.reset();
    IniFile ini(dir.filePath("user/options.ini"));
    ini.load();
    // Each value is unusable: mode index 7, a province missing from the catalogue, a city of
    // another province, a blank return period, pipe index 99, and a non-numeric scroll flag.
    ini.writeString("LASTDATA", "计算类型序号", "7");
    ini.writeString("LASTDATA", "省", "火星");
    ini.writeString("LASTDATA", "市", "黄石");
    ini.writeString("LASTDATA", "公式编号", "2");
    ini.writeString("LASTDATA", "重现期", "  ");
    ini.writeString("LASTDATA", "管材序号", "99");
    // After the erase, the OPTIONS section holds only the bad scroll value.
    ini.eraseSection("OPTIONS");
    ini.writeString("OPTIONS", "计算书滚动至末尾", "abc");
    ini.save();
    // drop 明沟宽 from the file
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The key is removed by bytes, which needs the GBK form of the exact line the first shutdown
    // wrote.
    bytes.replace(gbkBytes("明沟宽=0.40\r\n"), "");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    CalculatorPresenter &c = start();
    EXPECT_EQ(c.state().mode, CalcMode::RoofSingle);
    EXPECT_EQ(c.state().province.selectedText(), "重庆");
    EXPECT_EQ(c.state().city.selectedText(), "条件市");
    EXPECT_EQ(c.input(InputBox::ReturnPeriod), "5"); // the mode's value stays
    // A missing key also takes the mode's default, which is the value the removed line held.
    EXPECT_EQ(c.input(InputBox::DitchWidth), "0.40");
    // An index past the end of the list selects nothing rather than being clamped.
    EXPECT_EQ(c.state().pipes.index, -1);
    EXPECT_FALSE(c.state().scrollReportToEnd);
    c.shutdown();
    IniFile again(c.paths().settingsFile);
    again.load();
    // Shutdown writes the mode that was fallen back to, not the nonsense that was read.
    EXPECT_EQ(again.readString("LASTDATA", "计算类型序号", ""), "1");
}

TEST_F(PresenterTest, TwoInstancesUseTheirOwnWorkFiles)
{
    CalculatorPresenter &c = start();
    RecordingView otherView;
    CalculatorPresenter other(&otherView);
    QTemporaryDir otherDir;
    // The second presenter uses its own temporary folders but the same catalogue.
    startPresenter(other, otherDir, catalogue);
    EXPECT_NE(other.paths().databaseWorkFile, c.paths().databaseWorkFile);
    EXPECT_TRUE(QFileInfo::exists(other.paths().databaseWorkFile));
    EXPECT_TRUE(QFileInfo::exists(c.paths().databaseWorkFile));
    other.shutdown();
    // Shutting down the second presenter removes only its own work file.
    EXPECT_TRUE(QFileInfo::exists(c.paths().databaseWorkFile));
}

TEST_F(PresenterTest, PendingUpdateReplacesPicturesAndRemovesStaging)
{
    // Files staged under update/res are moved over res at start, subfolders included. Nothing else
    // is staged here, so the whole update folder goes.
    const QString program = dir.filePath("program");
    QDir().mkpath(program + "/update/res/sub");
    QDir().mkpath(program + "/res");
    // ASSERT_TRUE inside the lambda returns only from the lambda on failure.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(program + "/res/a.png", "old");
    write(program + "/update/res/a.png", "new");
    write(program + "/update/res/sub/b.png", "b");
    start();
    QFile a(program + "/res/a.png");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "new");
    EXPECT_TRUE(QFileInfo::exists(program + "/res/sub/b.png"));
    EXPECT_FALSE(QFileInfo::exists(program + "/update"));
}

// Each case replaces the work copy that initialise() made, then checks that start() terminates
// with no provinces loaded and with exactly one message or none.
TEST(CatalogueOpening, EndingConditions)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString path;
        bool expectMessage;
        const char *message;
    };
    // A version of 2.3, or 2.30 with a trailing blank, ends the start without any message.
    const QString oldVersion = makeTestCatalogue(dir, fixtureCatalogueSql("2.3"), "old.db");
    const QString blankVersion = makeTestCatalogue(dir, fixtureCatalogueSql("2.30 "), "blank.db");
    QFile plain(dir.filePath("plain.db"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database. Only the prefix of the resulting message is matched.
    plain.write(QByteArray(4096, 'x'));
    plain.close();
    QByteArray otherKey = catalogueKey();
    // Index 2 is the first hex digit after the x' prefix, so flipping it gives a different key of
    // the same form.
    otherKey[2] = otherKey[2] == 'a' ? 'b' : 'a';
    const QString otherKeyed = makeTestCatalogue(dir, fixtureCatalogueSql(), "other-key.db", otherKey);
    const Case cases[] = {
        {"old version", oldVersion, false, ""},
        {"version with a blank", blankVersion, false, ""},
        {"not a catalogue", dir.filePath("plain.db"), true, "错误: 出错："},
        {"enciphered with another key", otherKeyed, true, "错误: 出错：file is encrypted or is not a database"},
        {"missing work file", QString(), true, "信息: 程序文件损坏，请重新下载新程序文件！"},
    };
    for (const Case &c : cases) {
        RecordingView view;
        CalculatorPresenter presenter(&view);
        presenter.initialise(dir.filePath("program"), dir.filePath("user"));
        // The work file that initialise() placed is removed, then either replaced by the case's
        // file or left missing.
        QFile::remove(presenter.paths().databaseWorkFile);
        if (!c.path.isEmpty())
            QFile::copy(c.path, presenter.paths().databaseWorkFile);
        presenter.start();
        EXPECT_TRUE(presenter.state().terminated) << c.name;
        EXPECT_TRUE(presenter.state().province.items.isEmpty()) << c.name;
        if (c.expectMessage) {
            ASSERT_EQ(view.messages.size(), 1) << c.name;
            EXPECT_TRUE(view.messages[0].startsWith(QString::fromUtf8(c.message))) << c.name;
        } else {
            EXPECT_TRUE(view.messages.isEmpty()) << c.name;
        }
        // Shutdown is called even after a terminated start.
        presenter.shutdown();
    }
}

TEST(EmbeddedCatalogue, IsEncipheredAndOpensOnlyWithTheKey)
{
    QTemporaryDir dir;
    const QString path = extractEmbeddedCatalogue(dir);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The extracted file does not start with the plain SQLite header.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));

    // The program holds a raw 256-bit key, so opening stretches no passphrase.
    const QByteArray key = catalogueKey();
    // The 67 bytes are x', 64 hex digits and the closing quote.
    ASSERT_EQ(key.size(), 67);
    ASSERT_TRUE(key.startsWith("x'") && key.endsWith("'"));
    for (char ch : key.mid(2, 64))
        ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(ch)));

    QByteArray oneDigitOff = key;
    // Index 40 lies within the hex digits, so the change keeps the key's form but alters its
    // value.
    oneDigitOff[40] = oneDigitOff[40] == '0' ? '1' : '0';
    const struct {
        const char *name;
        QByteArray key;
        const char *message;
    } refused[] = {
        {"no key", QByteArray(), nullptr},
        {"a passphrase", "not the key", "file is encrypted or is not a database"},
        {"one digit off", oneDigitOff, "file is encrypted or is not a database"},
        {"the digits without the raw-key quoting", key.mid(2, 64), "file is encrypted or is not a database"},
    };
    // Each key must make open() throw; if open() returns, the test fails. Either way the database
    // must stay closed. The no-key case checks no message text.
    for (const auto &c : refused) {
        FormulaDatabase wrong;
        try {
            wrong.open(path, c.key);
            ADD_FAILURE() << c.name << " opened the catalogue";
        } catch (const CalcError &e) {
            if (c.message) {
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
        }
        EXPECT_FALSE(wrong.isOpen()) << c.name;
    }

    FormulaDatabase db;
    db.open(path, catalogueKey());
    const QueryResult options = db.query("SELECT * FROM options");
    // The options table holds at least two rows, and row 0's value is the catalogue version.
    ASSERT_GE(options.rowCount(), 2);
    EXPECT_EQ(options.text(0, "value"), "2.30");
    for (const char *table : {"storm", "autocity", "substorm", "pipe", "Table_G"})
        EXPECT_NO_THROW(db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table))) << table;
}

TEST_F(PresenterTest, PendingPicturesMoveByAnAbsoluteFolderAndNothingElseIsDeleted)
{
    const QString program = dir.filePath("program");
    QDir().mkpath(program + "/update/res/sub");
    auto write = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write(program + "/update/res/sub/a.txt");
    write(program + "/update/setup.txt"); // staged for another step
    const QString before = QDir::currentPath();
    // initialise() receives a relative program folder while the current directory is the temporary
    // one.
    QDir::setCurrent(dir.path());
    RecordingView quiet;
    CalculatorPresenter c(&quiet);
    c.initialise(QStringLiteral("program"), dir.filePath("user"));
    // The current directory is restored straight after initialise(), so the move must already have
    // used the absolute folder shown on the next line.
    QDir::setCurrent(before);
    EXPECT_EQ(c.paths().programFolder, QDir(program).absolutePath() + "/");
    EXPECT_TRUE(QFileInfo::exists(program + "/res/sub/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(program + "/update/res"));
    // Only update/res is moved and removed; any other staged file stays where it is.
    EXPECT_TRUE(QFileInfo::exists(program + "/update/setup.txt"));
    c.shutdown();
}
