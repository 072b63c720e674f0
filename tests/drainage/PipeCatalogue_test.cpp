#include "tests/drainage/DrainageFixture.h"

#include "app/CalcError.h"
#include "drainage/PipeCatalogue.h"

#include <gtest/gtest.h>

TEST(DitchNames, ClassifyByKindSubstrings)
{
    const struct {
        const char *name;
        bool ditch, trapezoid, rectangular, open;
    } cases[] = {
        {"矩形明沟", true, false, true, true},
        {"梯形明沟", true, true, false, true},
        {"矩形暗沟", true, false, true, false},
        {"梯形暗沟", true, true, false, false},
        {"自定义梯形暗沟2", true, true, false, false},
        {"梯形混凝土管", false, false, false, false},
        {"明沟", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const auto &c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(IsDitch(n), c.ditch) << c.name;
        EXPECT_EQ(IsTrapezoidDitch(n), c.trapezoid) << c.name;
        EXPECT_EQ(IsRectangularDitch(n), c.rectangular) << c.name;
        EXPECT_EQ(IsOpenDitch(n), c.open) << c.name;
    }
}

TEST(DitchNames, ToggleKeepsExactlyOneCopyAtTheEnd)
{
    const QStringList materials = {QStringLiteral("PVC管"), QStringLiteral("铸铁管A")};
    QStringList items = materials;
    ToggleDitchKinds(items, false);
    ToggleDitchKinds(items, false);
    EXPECT_EQ(items, materials + DitchKinds());
    ToggleDitchKinds(items, true);
    ToggleDitchKinds(items, true);
    EXPECT_EQ(items, materials);

    // Only a list ending in the marker loses items.
    QStringList noMarker = {QStringLiteral("a"), QStringLiteral("矩形明沟"), QStringLiteral("b"),
                            QStringLiteral("c"), QStringLiteral("d")};
    const QStringList before = noMarker;
    ToggleDitchKinds(noMarker, true);
    EXPECT_EQ(noMarker, before);
    QStringList empty;
    ToggleDitchKinds(empty, true);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(NumberDigits, RoundHalfAwayFromZeroAsTheNumberReads)
{
    const struct { int digits; double x, rounded; const char *text; } cases[] = {
        {2, 2.346, 2.35, "2.35"},
        {2, -2.346, -2.35, "-2.35"},
        {2, 2.345, 2.35, "2.35"}, // stored just below 2.345
        {2, -2.345, -2.35, "-2.35"},
        {2, 3, 3, "3.00"},
        {2, 12.5, 12.5, "12.50"},
        {0, 2.5, 3, "3"},
        {0, -2.5, -3, "-3"},
        {3, 0.0675, 0.068, "0.068"},
        {2, 1.005, 1.01, "1.01"}, // a tie that binary division would put below the half
        {2, 2.675, 2.68, "2.68"},
        {1, -0.04, -0.0, "0.0"},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(RoundDigits(c.digits, c.x), c.rounded) << c.x << " @" << c.digits;
        EXPECT_EQ(FormatDigits(c.digits, c.x).toStdString(), c.text) << c.x << " @" << c.digits;
    }
}

using PipeCatalogueTest = DrainageFixture;

TEST_F(PipeCatalogueTest, MaterialListAddsCustomOnlyNamesOnceInReverseFileOrder)
{
    EXPECT_EQ(pipes->LoadPipeMaterials(),
              QStringList({"PVC管", "铸铁管A", "钢管\"甲\"", "梯形混凝土管"}));

    WriteCustom({{"自定义一", {{"Diamter", "100"}}},
                 {"pvc管", {{"Diamter", "100"}}}, // same material, other letter case
                 {"自定义二", {{"Diamter", "200"}}}});
    QStringList items = pipes->LoadPipeMaterials();
    EXPECT_EQ(items, QStringList({"PVC管", "铸铁管A", "钢管\"甲\"", "梯形混凝土管", "自定义二", "自定义一"}));
    const QStringList once = items;
    pipes->AddCustomPipeNames(items);
    EXPECT_EQ(items, once);
}

TEST_F(PipeCatalogueTest, CustomSectionReplacesCatalogueRowForSizingOnly)
{
    WriteCustom({{"PVC管", {{"Diamter", "63|90"}, {"InnerDiamter", "58|83"}, {"Prefix", "De"},
                            {"CrudeRadio", "0.011"}, {"PipeType", "塑料管"}}}});
    const PipeMaterial custom = pipes->ReadPipeMaterial(QStringLiteral("PVC管"));
    EXPECT_EQ(custom.Diameters, QStringList({"63", "90"}));
    EXPECT_EQ(custom.InnerDiameters, QStringList({"58", "83"}));
    EXPECT_EQ(custom.Prefix, "De");
    EXPECT_DOUBLE_EQ(custom.Roughness, 0.011);
    EXPECT_EQ(custom.PipeType, "塑料管");

    const PipeMaterial row = pipes->ReadDatabaseMaterial(QStringLiteral("PVC管"));
    EXPECT_EQ(row.Diameters, QStringList({"50", "75", "110", "160"}));
    EXPECT_EQ(row.InnerDiameters, QStringList({"46", "70.4", "103.6", "152"}));
    EXPECT_EQ(row.Prefix, "dn");
    EXPECT_DOUBLE_EQ(row.Roughness, 0.009);
    EXPECT_EQ(row.PipeType, "塑料管");

    // The section name must match exactly; a case variant does not replace the row.
    EXPECT_EQ(pipes->ReadPipeMaterial(QStringLiteral("pvc管")).Diameters, QStringList());
}

TEST_F(PipeCatalogueTest, IncompleteOrUnknownMaterialsReadAsEmpty)
{
    WriteCustom({{"无糙率", {{"Diamter", "100|150"}, {"InnerDiamter", "100|150"}}},
                 {"坏糙率", {{"Diamter", "100"}, {"CrudeRadio", "0,013"}}}});
    const PipeMaterial noN = pipes->ReadPipeMaterial(QStringLiteral("无糙率"));
    EXPECT_EQ(noN.Diameters.size(), 2);
    EXPECT_EQ(noN.Roughness, 0);
    EXPECT_EQ(pipes->ReadPipeMaterial(QStringLiteral("坏糙率")).Roughness, 0);

    const PipeMaterial unknown = pipes->ReadPipeMaterial(QStringLiteral("不存在"));
    EXPECT_TRUE(unknown.Diameters.isEmpty());
    EXPECT_TRUE(unknown.InnerDiameters.isEmpty());
    EXPECT_TRUE(unknown.Prefix.isEmpty());
    EXPECT_EQ(unknown.Roughness, 0);
}

TEST_F(PipeCatalogueTest, NamesWithQuotesAreBoundNotPasted)
{
    const QString quoted = QStringLiteral("钢管\"甲\"");
    EXPECT_EQ(pipes->ReadDatabaseMaterial(quoted).Diameters, QStringList({"100", "150"}));
    // A name that would change the statement if pasted finds nothing.
    EXPECT_TRUE(pipes->ReadDatabaseMaterial(QStringLiteral("x\" OR \"1\"=\"1")).Diameters.isEmpty());
    EXPECT_TRUE(pipes->ReadDatabaseMaterial(QStringLiteral("x' OR '1'='1")).Diameters.isEmpty());

    QString size;
    double capacity = -1;
    pipes->FindRiser(quoted, 5, size, capacity);
    EXPECT_EQ(size, "D108×4");
    EXPECT_DOUBLE_EQ(capacity, 9.4);
}

TEST_F(PipeCatalogueTest, RiserIsTheSmallestOfThePipeClassAtTwoDecimals)
{
    WriteCustom({{"只在文件里", {{"Diamter", "110"}, {"InnerDiamter", "103.6"}, {"CrudeRadio", "0.009"},
                               {"PipeType", "塑料管"}}}});
    const struct { const char *material; double flow; const char *size; double capacity; } cases[] = {
        {"PVC管", 0.1, "dn75", 4.5},
        {"PVC管", 10.004, "dn90", 10.0}, // compared as 10.00
        {"PVC管", 10.005, "dn110", 12.8}, // compared as 10.01
        {"PVC管", 35.5, "dn160", 35.5},
        {"PVC管", 35.51, "", 0},
        {"梯形混凝土管", 4.6, "dn90", 10.0}, // pipe class, not material name, keys the table
        {"铸铁管A", 9.5, "DN100", 9.5},
        {"只在文件里", 1, "", 0}, // no catalogue row, no pipe class
        {"不存在", 1, "", 0},
    };
    for (const auto &c : cases) {
        QString size = QStringLiteral("old");
        double capacity = -1;
        pipes->FindRiser(QString::fromUtf8(c.material), c.flow, size, capacity);
        EXPECT_EQ(size.toStdString(), c.size) << c.material << " " << c.flow;
        EXPECT_DOUBLE_EQ(capacity, c.capacity) << c.material << " " << c.flow;
    }
}

TEST_F(PipeCatalogueTest, DatabaseFaultsReachTheCaller)
{
    db.close();
    QString size;
    double capacity = 0;
    EXPECT_THROW(pipes->FindRiser(QStringLiteral("PVC管"), 1, size, capacity), TCalcError);
    EXPECT_THROW(pipes->ReadPipeMaterial(QStringLiteral("PVC管")), TCalcError);
    EXPECT_THROW(pipes->LoadPipeMaterials(), TCalcError);
}

TEST(CustomPipeFile, ListsSplitOnBarWithoutQuoteHandling)
{
    EXPECT_TRUE(SplitPipeList(QString()).isEmpty());
    EXPECT_EQ(SplitPipeList(QStringLiteral("75|100")), QStringList({"75", "100"}));
    EXPECT_EQ(SplitPipeList(QStringLiteral("75||\"1 0\"")), QStringList({"75", "", "\"1 0\""}));
    EXPECT_DOUBLE_EQ(PipeSizeNumber(QStringLiteral(" 70.4 ")), 70.4);
    EXPECT_THROW(PipeSizeNumber(QString()), TCalcError);
    EXPECT_THROW(PipeSizeNumber(QStringLiteral("DN100")), TCalcError);
}

TEST(ShippedPipeCatalogue, ServesTheDefaultsAndTheSizeSearch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormulaDatabase db;
    db.open(ExtractEmbeddedCatalogue(dir), CataloguePassword());
    const TPipeCatalogue pipes(db, dir.filePath(QStringLiteral("自定义管道.ini")));

    // The mode switch preselects index 3 for roofs and 7 outdoors.
    const QStringList names = pipes.LoadPipeMaterials();
    ASSERT_GE(names.size(), 8);
    EXPECT_EQ(names[3], "PVC-U排水管");
    EXPECT_EQ(names[7], "钢筋混凝土管");

    // The search takes the first size that suffices: lists must rise and pair up.
    for (const QString &name : names) {
        const PipeMaterial m = pipes.ReadPipeMaterial(name);
        ASSERT_FALSE(m.Diameters.isEmpty()) << name.toStdString();
        ASSERT_EQ(m.Diameters.size(), m.InnerDiameters.size()) << name.toStdString();
        EXPECT_GT(m.Roughness, 0) << name.toStdString();
        for (qsizetype k = 1; k < m.Diameters.size(); ++k) {
            EXPECT_GT(PipeSizeNumber(m.Diameters[k]), PipeSizeNumber(m.Diameters[k - 1])) << name.toStdString();
            EXPECT_GT(PipeSizeNumber(m.InnerDiameters[k]), PipeSizeNumber(m.InnerDiameters[k - 1]))
                << name.toStdString();
        }
        QString size;
        double capacity = 0;
        pipes.FindRiser(name, 1, size, capacity);
        EXPECT_FALSE(size.isEmpty()) << name.toStdString();
    }

    QString size;
    double capacity = 0;
    pipes.FindRiser(QStringLiteral("PVC-U排水管"), 12.8, size, capacity);
    EXPECT_EQ(size, "dn110");
    EXPECT_DOUBLE_EQ(capacity, 12.8);
}
