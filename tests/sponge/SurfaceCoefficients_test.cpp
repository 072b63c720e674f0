// The coefficient table file in the encodings a user's editor leaves it in, a site's weighted
// coefficients against hand weighting, and the rows refused.
#include "sponge/SiteSurfaceFile.h"
#include "sponge/SurfaceCoefficients.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives empty bytes when the file cannot be opened, which makes a later encoding comparison
// differ.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fatal ASSERT here only leaves this helper, not the calling test, so a failed open shows up as
// a failure but the test carries on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SurfaceCoefficients, MixedSiteEqualsHandWeighting)
{
    // roof 1000 m² (0.9 / 1.0), road 600 m² (0.9 / 0.9), green 400 m² (0.15 / 0.25), water 0 m²:
    // ψc = (900 + 540 + 60) / 2000 = 0.75, ψm = (1000 + 540 + 100) / 2000 = 0.82
    const WeightedCoefficients w = weightCoefficients(
        {{"屋面", 0.9, 1.0, 1000}, {"路面", 0.9, 0.9, 600}, {"绿地", 0.15, 0.25, 400}, {"水面", 1.0, 1.0, 0}});
    // Each coefficient is weighted by area. The 0 m² water row is accepted and adds nothing to the
    // 2000 m² total.
    ASSERT_TRUE(w.problem.isEmpty()) << qPrintable(w.problem);
    EXPECT_DOUBLE_EQ(w.area, 2000);
    EXPECT_NEAR(w.volumeCoefficient, 0.75, 1e-12);
    EXPECT_NEAR(w.flowCoefficient, 0.82, 1e-12);
    // coefficientText keeps three decimals, so 0.82 is shown as "0.820".
    EXPECT_EQ(coefficientText(w.flowCoefficient), QStringLiteral("0.820"));

    // uneven: 123 m² of 0.9 and 877 m² of 0.15: (110.7 + 131.55) / 1000 = 0.24225
    EXPECT_NEAR(weightCoefficients({{"a", 0.9, 0.9, 123}, {"b", 0.15, 0.15, 877}}).volumeCoefficient, 0.24225, 1e-12);
}

TEST(SurfaceCoefficients, RefusedRowsAreNamed)
{
    // A row is numbered by its place in the list unless it carries its own number, as the water
    // row's 7 does. A zero total is refused, and so is an empty list.
    const std::pair<QList<SiteSurface>, const char *> cases[] = {
        {{{"屋面", 0.9, 1.0, 100}, {"绿地", 1.2, 0.25, 100}}, "第 2 行（绿地）：雨量径流系数 1.2 不在 0～1 之间"},
        {{{"屋面", 0.9, -0.1, 100}}, "第 1 行（屋面）：流量径流系数 -0.1 不在 0～1 之间"},
        {{{"屋面", 0.9, 1.0, 100}, {"水面", 1, 1, -20, 7}}, "第 7 行（水面）：面积 -20 不能为负"},
        {{{"屋面", 0.9, 1.0, 0}}, "各下垫面的面积合计为 0，请填写面积"},
        {{}, "各下垫面的面积合计为 0，请填写面积"},
    };
    for (const auto &[site, message] : cases) {
        const WeightedCoefficients w = weightCoefficients(site);
        EXPECT_EQ(w.problem, QString::fromUtf8(message));
        // A refused site reports an area of 0.
        EXPECT_EQ(w.area, 0);
    }
}

TEST(SurfaceCoefficients, DefaultsAreInRangeAndUnconfirmedOnesCarryNoSource)
{
    // surfaceProblem takes 1-based row numbers, so every default row passes with its list
    // position.
    const QList<SurfaceType> table = defaultSurfaceTypes();
    for (int i = 0; i < table.size(); ++i)
        EXPECT_TRUE(surfaceProblem(table[i], i + 1).isEmpty()) << qPrintable(table[i].name);
    const auto permeable = std::find_if(table.begin(), table.end(),
                                        [](const SurfaceType &s) { return s.name == QStringLiteral("透水铺装"); });
    ASSERT_NE(permeable, table.end());
    EXPECT_TRUE(permeable->source.isEmpty());
    const auto green =
        std::find_if(table.begin(), table.end(), [](const SurfaceType &s) { return s.name == QStringLiteral("绿地"); });
    ASSERT_NE(green, table.end());
    EXPECT_EQ(green->volumeCoefficient, 0.15);
    EXPECT_EQ(green->flowCoefficient, 0.25);
    EXPECT_FALSE(green->source.isEmpty());
}

TEST(SurfaceTableFile, ReadsEachEncodingSkipsBadLinesAndWritesBackTheSame)
{
    const QString text =
        QStringLiteral("// 本地表\r\n屋面|0.85|0.95|某市导则\r\n坏行|x|0.3|\r\n水面|1.5|1|\r\n绿地|0.1|0.2|\r\n");
    const std::pair<const char *, QByteArray> encodings[] = {
        {"GBK", QStringEncoder("GBK").encode(text)},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16 LE with a mark", "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text))},
    };
    // After one edit the table is written back. The detected encoding must match the original
    // bytes, and a reread has no problems because the skipped lines are not written back.
    for (const auto &[name, bytes] : encodings) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("下垫面径流系数.txt"));
        writeAll(path, bytes);
        SurfaceTableFile file = SurfaceTableFile::read(path);
        ASSERT_EQ(file.surfaces.size(), 2) << name;
        EXPECT_EQ(file.surfaces[0].name, QStringLiteral("屋面"));
        EXPECT_EQ(file.surfaces[0].source, QStringLiteral("某市导则"));
        EXPECT_EQ(file.surfaces[1].flowCoefficient, 0.2);
        EXPECT_EQ(file.problems,
                  (QStringList{QStringLiteral("第 3 行：应为“名称|雨量径流系数|流量径流系数|出处”，已略过"),
                               QStringLiteral("第 4 行（水面）：雨量径流系数 1.5 不在 0～1 之间，已略过")}))
            << name;
        file.surfaces[1].volumeCoefficient = 0.12;
        file.write(path);
        EXPECT_EQ(encodingOfTextFile(readAll(path)), encodingOfTextFile(bytes)) << name;
        const SurfaceTableFile again = SurfaceTableFile::read(path);
        ASSERT_EQ(again.surfaces.size(), 2);
        EXPECT_EQ(again.surfaces[1].volumeCoefficient, 0.12);
        EXPECT_TRUE(again.problems.isEmpty());
    }
}

TEST(SurfaceTableFile, MissingFileIsTheDefaultsAndUnreadableOneIsAnError)
{
    QTemporaryDir dir;
    // A missing file gives the default table and GBK as the encoding to write with.
    const SurfaceTableFile missing = SurfaceTableFile::read(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(missing.surfaces.size(), defaultSurfaceTypes().size());
    EXPECT_EQ(missing.encoding, TextEncoding::Gbk);
    const QString binary = dir.filePath(QStringLiteral("bin.txt"));
    // Bytes with a NUL cannot be read as text, so read throws rather than returning defaults.
    writeAll(binary, QByteArray("a\0b|0.1|0.2", 11));
    EXPECT_THROW(SurfaceTableFile::read(binary), CalcError);
}

TEST(SurfaceTableFile, UserTableWinsOverTheProgramFolders)
{
    // With neither file present the user folder is chosen when given. Once only the program folder
    // holds the file it is chosen, and a file in the user folder then wins again.
    QTemporaryDir program, user;
    const QString name = surfaceTableFileName();
    EXPECT_EQ(surfaceTablePath(program.path(), user.path()), QDir(user.path()).filePath(name));
    EXPECT_EQ(surfaceTablePath(program.path(), QString()), QDir(program.path()).filePath(name));
    writeAll(QDir(program.path()).filePath(name), "a|0.1|0.2|\r\n");
    EXPECT_EQ(surfaceTablePath(program.path(), user.path()), QDir(program.path()).filePath(name));
    writeAll(QDir(user.path()).filePath(name), "a|0.1|0.2|\r\n");
    EXPECT_EQ(surfaceTablePath(program.path(), user.path()), QDir(user.path()).filePath(name));
}

TEST(SiteSurfaceFile, LinesTakeTheTablesCoefficientsOrTheirOwn)
{
    const QList<SurfaceType> table{{"屋面", 0.9, 1.0, {}}, {"绿地", 0.15, 0.25, {}}};
    const SiteSurfaces site = readSiteSurfaces({"下垫面,面积m²", "屋面,1000", "", "绿地\t400", "水池;50;1;1"}, table);
    ASSERT_TRUE(site.problem.isEmpty()) << qPrintable(site.problem);
    ASSERT_EQ(site.surfaces.size(), 3);
    EXPECT_EQ(site.surfaces[1].flowCoefficient, 0.25);
    EXPECT_EQ(site.surfaces[1].row, 4);
    EXPECT_EQ(site.surfaces[2].volumeCoefficient, 1.0);

    // A name missing from the table needs its own ψc and ψm. A non-number area is refused, and so
    // is a line of three fields.
    const std::pair<QStringList, const char *> bad[] = {
        {{"屋面,1000", "停车场,300"}, "第 2 行：径流系数表中没有“停车场”，请在行中写出 ψc 与 ψm"},
        {{"屋面,1000", "绿地,abc"}, "第 2 行无法读取（应为“下垫面,面积m²”或“下垫面,面积m²,ψc,ψm”）"},
        {{"屋面,1000,0.9"}, "第 1 行无法读取（应为“下垫面,面积m²”或“下垫面,面积m²,ψc,ψm”）"},
    };
    for (const auto &[lines, message] : bad)
        EXPECT_EQ(readSiteSurfaces(lines, table).problem, QString::fromUtf8(message));
    // a negative area reads, and the weighing names its file line
    const SiteSurfaces negative = readSiteSurfaces({"下垫面,面积", "绿地,400", "屋面,-20"}, table);
    EXPECT_EQ(weightCoefficients(negative.surfaces).problem, QStringLiteral("第 3 行（屋面）：面积 -20 不能为负"));
}

} // namespace
