/*
 * Tests the catalogue side of drainage sizing: classifying ditch names, adding and removing the
 * ditch kinds in a material list, and rounding numbers half away from zero. It also covers reading
 * materials from the enciphered catalogue and the custom pipe file, finding risers by pipe class,
 * batching lookups, the bar-separated list format, and the shipped catalogue. Fixture tests start
 * with no custom file and write one through WriteCustom before the lookups they check. A custom
 * section of exactly the same name replaces a catalogue row for sizing, while readDatabaseMaterial
 * still returns the row. With the database closed, these lookups throw CalcError.
 */
#include "tests/drainage/DrainageFixture.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "drainage/DitchKinds.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/PipeMaterialDraft.h"

#include <gtest/gtest.h>
#include <optional>

// The table shows that a shape word alone, or an open-or-closed word alone, is not a ditch. Extra
// text around both, as in 自定义梯形暗沟2, still is.
TEST(DitchNames, ClassifyByKindSubstrings)
{
    const struct {
        const char *name;
        bool ditch, trapezoid, rectangular, open;
    } cases[] = {
        {"矩形明沟", true, false, true, true},         {"梯形明沟", true, true, false, true},
        {"矩形暗沟", true, false, true, false},        {"梯形暗沟", true, true, false, false},
        {"自定义梯形暗沟2", true, true, false, false}, {"梯形混凝土管", false, false, false, false},
        {"明沟", false, false, false, false},          {"", false, false, false, false},
    };
    for (const auto &c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(isDitch(n), c.ditch) << c.name;
        EXPECT_EQ(isTrapezoidDitch(n), c.trapezoid) << c.name;
        EXPECT_EQ(isRectangularDitch(n), c.rectangular) << c.name;
        EXPECT_EQ(isOpenDitch(n), c.open) << c.name;
    }
}

TEST(DitchNames, ToggleKeepsExactlyOneCopyAtTheEnd)
{
    const QStringList materials = {QStringLiteral("PVC管"), QStringLiteral("铸铁管A")};
    QStringList items = materials;
    // Adding the ditch kinds twice must append them only once, so the toggle has to notice the
    // kinds already at the end.
    toggleDitchKinds(items, false);
    toggleDitchKinds(items, false);
    EXPECT_EQ(items, materials + ditchKinds());
    // Removing them twice takes off the appended kinds and nothing else.
    toggleDitchKinds(items, true);
    toggleDitchKinds(items, true);
    EXPECT_EQ(items, materials);

    // Only a list ending in the marker loses items.
    QStringList noMarker = {QStringLiteral("a"), QStringLiteral("矩形明沟"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("d")};
    const QStringList before = noMarker;
    // A ditch kind in the middle of a list that does not end in the marker is kept. An empty list
    // is left as it is.
    toggleDitchKinds(noMarker, true);
    EXPECT_EQ(noMarker, before);
    QStringList empty;
    toggleDitchKinds(empty, true);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(NumberDigits, RoundHalfAwayFromZeroAsTheNumberReads)
{
    const struct {
        int digits;
        double x, rounded;
        const char *text;
    } cases[] = {
        {2, 2.346, 2.35, "2.35"},
        {2, -2.346, -2.35, "-2.35"},
        {2, 2.345, 2.35, "2.35"}, // stored just below 2.345
        {2, -2.345, -2.35, "-2.35"},
        {2, 3, 3, "3.00"},
        {2, 12.5, 12.5, "12.50"},
        {0, 2.5, 3, "3"},
        {0, -2.5, -3, "-3"},
        {3, 0.0675, 0.068, "0.068"},
        {2, 1.005, 1.01, "1.01"}, // a tie that binary
                                  // division would put below
                                  // the half
        {2, 2.675, 2.68, "2.68"},
        {1, -0.04, -0.0, "0.0"},
    };
    for (const auto &c : cases) {
        // roundDigits and formatDigits must agree, and the text pads to the digit count, so 3
        // becomes 3.00. −0.04 at one digit prints 0.0 with no minus sign.
        EXPECT_DOUBLE_EQ(roundDigits(c.digits, c.x), c.rounded) << c.x << " @" << c.digits;
        EXPECT_EQ(formatDigits(c.digits, c.x).toStdString(), c.text) << c.x << " @" << c.digits;
    }
}

using PipeCatalogueTest = DrainageFixture;

TEST_F(PipeCatalogueTest, MaterialListAddsCustomOnlyNamesOnceInReverseFileOrder)
{
    // Without a custom file, the names are the catalogue rows in the order they were inserted.
    EXPECT_EQ(pipes->materialNames(), QStringList({"PVC管", "铸铁管A", "钢管\"甲\"", "梯形混凝土管"}));

    const QList<QPair<QString, QString>> data = {{"Diamter", "100"}, {"InnerDiamter", "100"}, {"CrudeRadio", "0.013"}};
    // Custom-only names follow the catalogue in reverse file order, 自定义二 before 自定义一. pvc管 is not
    // added, since it matches PVC管 ignoring case. 坏管材 is dropped for missing data.
    WriteCustom({{"自定义一", data},
                 {"pvc管", data},                  // same material, other letter case
                 {"坏管材", {{"Diamter", "100"}}}, // no inner sizes, no roughness: left out
                 {"自定义二", data}});
    QStringList items = pipes->materialNames();
    EXPECT_EQ(items, QStringList({"PVC管", "铸铁管A", "钢管\"甲\"", "梯形混凝土管", "自定义二", "自定义一"}));
    const QStringList once = items;
    // Adding the custom names again to a list that already holds them changes nothing.
    pipes->addCustomNames(items);
    EXPECT_EQ(items, once);
}

TEST_F(PipeCatalogueTest, CustomSectionReplacesCatalogueRowForSizingOnly)
{
    WriteCustom({{"PVC管",
                  {{"Diamter", "63|90"},
                   {"InnerDiamter", "58|83"},
                   {"Prefix", "De"},
                   {"CrudeRadio", "0.011"},
                   {"PipeType", "塑料管"}}}});
    // readMaterial takes the exactly named custom section over the catalogue row, field for field.
    const PipeMaterial custom = pipes->readMaterial(QStringLiteral("PVC管"));
    EXPECT_EQ(custom.diameters, QStringList({"63", "90"}));
    EXPECT_EQ(custom.innerDiameters, QStringList({"58", "83"}));
    EXPECT_EQ(custom.prefix, "De");
    EXPECT_DOUBLE_EQ(custom.roughness, 0.011);
    EXPECT_EQ(custom.pipeClass, "塑料管");

    // The catalogue row is still readable unchanged through readDatabaseMaterial.
    const PipeMaterial row = pipes->readDatabaseMaterial(QStringLiteral("PVC管"));
    EXPECT_EQ(row.diameters, QStringList({"50", "75", "110", "160"}));
    EXPECT_EQ(row.innerDiameters, QStringList({"46", "70.4", "103.6", "152"}));
    EXPECT_EQ(row.prefix, "dn");
    EXPECT_DOUBLE_EQ(row.roughness, 0.009);
    EXPECT_EQ(row.pipeClass, "塑料管");

    // The section name must match exactly; a case variant does not replace the row.
    EXPECT_EQ(pipes->readMaterial(QStringLiteral("pvc管")).diameters, QStringList());
}

TEST_F(PipeCatalogueTest, IncompleteOrUnknownMaterials)
{
    WriteCustom({{"无糙率", {{"Diamter", "100|150"}, {"InnerDiamter", "100|150"}}},
                 {"坏糙率", {{"Diamter", "100"}, {"CrudeRadio", "0,013"}}}});
    // as written, for a tool that names what is wrong
    const PipeMaterial noN = pipes->readMaterialAsWritten(QStringLiteral("无糙率"));
    EXPECT_EQ(noN.diameters.size(), 2);
    EXPECT_EQ(noN.roughness, 0);
    EXPECT_EQ(pipes->readMaterialAsWritten(QStringLiteral("坏糙率")).roughness, 0);
    // for sizing such a section is no material at all
    EXPECT_TRUE(pipes->readMaterial(QStringLiteral("无糙率")).diameters.isEmpty());

    // An unknown name gives an empty material rather than an exception.
    const PipeMaterial unknown = pipes->readMaterial(QStringLiteral("不存在"));
    EXPECT_TRUE(unknown.diameters.isEmpty());
    EXPECT_TRUE(unknown.innerDiameters.isEmpty());
    EXPECT_TRUE(unknown.prefix.isEmpty());
    EXPECT_EQ(unknown.roughness, 0);
}

TEST_F(PipeCatalogueTest, NamesWithQuotesAreBoundNotPasted)
{
    const QString quoted = QStringLiteral("钢管\"甲\"");
    // The quoted steel name finds its row, so the double quotes reach the query intact.
    EXPECT_EQ(pipes->readDatabaseMaterial(quoted).diameters, QStringList({"100", "150"}));
    // A name that would change the statement if pasted finds nothing.
    EXPECT_TRUE(pipes->readDatabaseMaterial(QStringLiteral("x\" OR \"1\"=\"1")).diameters.isEmpty());
    EXPECT_TRUE(pipes->readDatabaseMaterial(QStringLiteral("x' OR '1'='1")).diameters.isEmpty());

    const RiserRun riser = pipes->findRiser(quoted, 5);
    // The size joins the material's prefix D with the table's size text 108×4. A flow of 5 L/s is
    // within the only steel capacity, 9.4.
    EXPECT_EQ(riser.size, "D108×4");
    EXPECT_DOUBLE_EQ(riser.capacityLs, 9.4);
}

TEST_F(PipeCatalogueTest, RiserIsTheSmallestOfThePipeClassAtTwoDecimals)
{
    // The pipe class written in this section does not give the material a riser: its case below
    // expects an empty size.
    WriteCustom({{"只在文件里",
                  {{"Diamter", "110"}, {"InnerDiamter", "103.6"}, {"CrudeRadio", "0.009"}, {"PipeType", "塑料管"}}}});
    const struct {
        const char *material;
        double flow;
        const char *size;
        double capacity;
    } cases[] = {
        {"PVC管", 0.1, "dn75", 4.5},
        {"PVC管", 10.004, "dn90", 10.0},  // compared as 10.00
        {"PVC管", 10.005, "dn110", 12.8}, // compared as 10.01
        {"PVC管", 35.5, "dn160", 35.5},
        {"PVC管", 35.51, "", 0},
        {"梯形混凝土管", 4.6, "dn90", 10.0}, // pipe class, not material name, keys the table
        {"铸铁管A", 9.5, "DN100", 9.5},
        {"只在文件里", 1, "", 0}, // no catalogue row, no pipe class
        {"不存在", 1, "", 0},
    };
    // a batch keeps the riser tables it read: the same answers as a query per lookup
    for (const bool inBatch : {false, true}) {
        std::optional<PipeCatalogue::LookupBatch> batch;
        if (inBatch)
            batch.emplace(*pipes);
        for (const auto &c : cases) {
            // Plastic rows are inserted as 75, 110, 90, 160, yet 4.6 L/s gets dn90 with 10.0. The
            // riser is the smallest capacity that reaches the flow, not the first row in table
            // order, and 35.51 exceeds them all.
            const RiserRun riser = pipes->findRiser(QString::fromUtf8(c.material), c.flow);
            EXPECT_EQ(riser.size.toStdString(), c.size) << c.material << " " << c.flow << " batch " << inBatch;
            EXPECT_DOUBLE_EQ(riser.capacityLs, c.capacity) << c.material << " " << c.flow << " batch " << inBatch;
        }
    }
}

TEST_F(PipeCatalogueTest, ABatchComputesWithOneStateOfTheCustomFileAndLaterLookupsSeeEdits)
{
    WriteCustom({{"PVC管", {{"Diamter", "63|90"}, {"InnerDiamter", "58|83"}, {"CrudeRadio", "0.011"}}}});
    {
        // While the outer batch lives, readMaterial keeps the custom file as it was first read,
        // even after the file is rewritten.
        const PipeCatalogue::LookupBatch outer(*pipes);
        EXPECT_EQ(pipes->readMaterial(QStringLiteral("PVC管")).diameters, QStringList({"63", "90"}));
        WriteCustom({{"PVC管", {{"Diamter", "75"}, {"InnerDiamter", "70"}, {"CrudeRadio", "0.011"}}}});
        {
            // An inner batch ending must not end the outer batch's hold on that first state.
            const PipeCatalogue::LookupBatch inner(*pipes);
        }
        EXPECT_EQ(pipes->readMaterial(QStringLiteral("PVC管")).diameters, QStringList({"63", "90"}));
    }
    // Once the outer batch is gone, the rewritten size 75 is seen.
    EXPECT_EQ(pipes->readMaterial(QStringLiteral("PVC管")).diameters, QStringList({"75"}));
}

TEST_F(PipeCatalogueTest, DatabaseFaultsReachTheCaller)
{
    // These catalogue lookups throw CalcError, whereas the hydraulic searches turn the same closed
    // database into ok false.
    db.close();
    EXPECT_THROW(pipes->findRiser(QStringLiteral("PVC管"), 1), CalcError);
    EXPECT_THROW(pipes->readMaterial(QStringLiteral("PVC管")), CalcError);
    EXPECT_THROW(pipes->materialNames(), CalcError);
}

TEST(CustomPipeFile, ListsSplitOnBarAndReadBackWhatTheEditorQuoted)
{
    // Empty text gives no items, not one empty item.
    EXPECT_TRUE(splitPipeList(QString()).isEmpty());
    EXPECT_EQ(splitPipeList(QStringLiteral("75|100")), QStringList({"75", "100"}));
    // Empty items between bars are kept, and double quotes group text, including a space, and are
    // dropped.
    EXPECT_EQ(splitPipeList(QStringLiteral("75||\"1 0\"")), QStringList({"75", "", "1 0"}));
    // every list the editor writes reads back as the items it was given
    const QStringList lists[] = {
        {"50", "75", "110"}, {"", "75"}, {"1 0"}, {"a|b", "c"}, {"say \"hi\""}, {"75", "tab\there", "|"},
    };
    // Each list must come back unchanged through joinPipeList and splitPipeList, including items
    // with bars, quotes, tabs or nothing in them.
    for (const QStringList &items : lists)
        EXPECT_EQ(splitPipeList(joinPipeList(items)), items) << joinPipeList(items).toStdString();
    // Surrounding spaces are trimmed. Empty text or a size with a prefix throws CalcError.
    EXPECT_DOUBLE_EQ(pipeSizeNumber(QStringLiteral(" 70.4 ")), 70.4);
    EXPECT_THROW(pipeSizeNumber(QString()), CalcError);
    EXPECT_THROW(pipeSizeNumber(QStringLiteral("DN100")), CalcError);
}

TEST(ShippedPipeCatalogue, ServesTheDefaultsAndTheSizeSearch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FormulaDatabase db;
    // The shipped catalogue is extracted into the temporary directory and opened with the same key
    // as the test catalogue.
    db.open(extractEmbeddedCatalogue(dir), catalogueKey());
    const PipeCatalogue pipes(db, dir.filePath(QStringLiteral("自定义管道.ini")));

    // The mode switch preselects index 3 for roofs and 7 outdoors.
    const QStringList names = pipes.materialNames();
    // Index 7 exists only if there are at least eight names.
    ASSERT_GE(names.size(), 8);
    EXPECT_EQ(names[3], "PVC-U排水管");
    EXPECT_EQ(names[7], "钢筋混凝土管");

    // The search takes the first size that suffices: lists must rise and pair up.
    for (const QString &name : names) {
        // The custom file does not exist here, so each material is its catalogue row. Each needs
        // paired, strictly rising lists, a positive roughness, and a riser for 1 L/s.
        const PipeMaterial m = pipes.readMaterial(name);
        ASSERT_FALSE(m.diameters.isEmpty()) << name.toStdString();
        ASSERT_EQ(m.diameters.size(), m.innerDiameters.size()) << name.toStdString();
        EXPECT_GT(m.roughness, 0) << name.toStdString();
        for (qsizetype k = 1; k < m.diameters.size(); ++k) {
            EXPECT_GT(pipeSizeNumber(m.diameters[k]), pipeSizeNumber(m.diameters[k - 1])) << name.toStdString();
            EXPECT_GT(pipeSizeNumber(m.innerDiameters[k]), pipeSizeNumber(m.innerDiameters[k - 1]))
                << name.toStdString();
        }
        EXPECT_FALSE(pipes.findRiser(name, 1).size.isEmpty()) << name.toStdString();
    }

    const RiserRun riser = pipes.findRiser(QStringLiteral("PVC-U排水管"), 12.8);
    // 12.8 L/s equals dn110's capacity exactly, so a capacity equal to the flow counts as carrying
    // it.
    EXPECT_EQ(riser.size, "dn110");
    EXPECT_DOUBLE_EQ(riser.capacityLs, 12.8);
}

// A section that cannot serve is named once at start and never hides or replaces good data.
TEST_F(PipeCatalogueTest, BadSectionsAreNamedAndLeftOut)
{
    const QList<QPair<QString, QString>> good = {
        {"Diamter", "100|150"}, {"InnerDiamter", "96|140"}, {"CrudeRadio", "0.013"}};
    // Five of the six sections are bad: a name equal to a ditch kind, two sizes paired with one
    // inner size, roughness of −0.013 and of 130, and a size written as text.
    WriteCustom({{"梯形暗沟", good},
                 {"PVC管", {{"Diamter", "100|150"}, {"InnerDiamter", "96"}, {"CrudeRadio", "0.013"}}},
                 {"负糙率", {{"Diamter", "100"}, {"InnerDiamter", "96"}, {"CrudeRadio", "-0.013"}}},
                 {"文字管径", {{"Diamter", "100|大"}, {"InnerDiamter", "96|140"}, {"CrudeRadio", "0.013"}}},
                 {"海澄威廉", {{"Diamter", "100"}, {"InnerDiamter", "96"}, {"CrudeRadio", "130"}}},
                 {"好管材", good}});
    // Problems come back in file order, one message per bad section, with the offending value
    // quoted.
    EXPECT_EQ(pipes->customFileProblems(),
              QStringList({"[梯形暗沟]：名称与沟渠类型相同", "[PVC管]：管径有2个，内径有1个",
                           "[负糙率]：粗糙系数“-0.013”应为大于0、小于1的数", "[文字管径]：管径“大”不是正数",
                           "[海澄威廉]：粗糙系数“130”应为大于0、小于1的数"}));
    QStringList items = pipes->materialNames();
    // Of the custom sections, only 好管材 joins the names. The bad PVC管 neither adds a duplicate nor
    // removes the catalogue's own PVC管.
    EXPECT_EQ(items, QStringList({"PVC管", "铸铁管A", "钢管\"甲\"", "梯形混凝土管", "好管材"}));
    // the catalogue's own PVC管 stands for sizing
    EXPECT_EQ(pipes->readMaterial(QStringLiteral("PVC管")).diameters, QStringList({"50", "75", "110", "160"}));
    toggleDitchKinds(items, true); // roof mode drops nothing that is not a ditch kind
    // Five items remain, so the custom 好管材 was not taken for a ditch kind.
    EXPECT_EQ(items.size(), 5);
}
