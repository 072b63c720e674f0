/*
 * Checks the SWMM input text that swmmModel writes for the worked tree. drained gives each segment
 * a catchment, request supplies a Chicago storm and a roughness lookup, and exported builds the
 * network and profile before calling swmmModel. parse splits the CR LF text into sections of
 * space-separated fields. expectLoadable applies SWMM's reading rules to every section, and field
 * pulls one value by section, first field and column, so tests can compare invert levels, offsets,
 * cross-sections, node ids, refusals and map coordinates. Names are compared in lower case, as
 * SWMM reads them.
 */
#include "detail/SwmmExport.h"
#include "tests/detail/WorkedTree.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The worked tree's pipes with a catchment each, as the chain leaves them before the export.
Segment drained(Segment s)
{
    // With ψ 0.6 every subcatchment gets 60 % imperviousness, which the export test reads back.
    s.length = 40;
    s.ownArea = 0.05;
    s.runoffCoefficient = 0.6;
    return s;
}

Segment drainedPipe(const char *up, const char *down, double diameterMm, double fall, double groundUp,
                    double groundDown)
{
    return drained(pipe(up, down, diameterMm, fall, groundUp, groundDown));
}

SegmentList drainedTree()
{
    SegmentList tree = workedTree();
    for (Segment &s : tree)
        s = drained(s);
    tree[3].ownArea = 0;            // carries only what comes from upstream: no subcatchment
    tree[4].transferredArea = 0.05; // as the chain sums it: 2-3 drains more than 4-3
    return tree;
}

SwmmModelRequest request()
{
    SwmmModelRequest r;
    r.title = QStringLiteral("test network");
    // A 60-minute storm whose 5 comes back as the gauge interval 0:05; with the two-hour tail,
    // END_TIME becomes 03:00:00.
    r.storm = chicagoHyetograph({60, 5, 0.4}, [](double t) { return 12 / std::pow(t + 10, 0.7); });
    r.inletTime = 10;
    // Sixty times the storm's intensity at t = 10 (t + 10 = 20): the same formula at the inlet
    // time, per hour instead of per minute.
    r.inletIntensity = 60 * 12 / std::pow(20, 0.7);
    // Any other material gets n = 0, which the unknown-pipe refusal relies on.
    r.pipeRoughness = [](const QString &material) { return material == QStringLiteral("钢筋混凝土管") ? 0.014 : 0; };
    return r;
}

SwmmModel exported(const SegmentList &segments)
{
    const SegmentNetwork net = buildNetwork(segments);
    return swmmModel(segments, net, computeProfile(segments, net, {}), request());
}

// The data lines of each section, split into fields; comments and blank lines left out.
using Sections = QHash<QString, QList<QStringList>>;
// Lines before the first header fall under the empty name; TITLE text is skipped because it is
// free text that would not split into fields.
Sections parse(const QString &text)
{
    Sections out;
    QString current;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            current = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            // Touching the entry records the section even when it holds no data lines, so contains
            // works for empty sections.
            out[current];
        } else if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char(';')) && current != "TITLE") {
            // Only spaces separate fields here; a tab-separated line would stay one field and fail
            // the size checks.
            out[current] << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return out;
}

double numberIn(const QString &field)
{
    bool ok = false;
    // The C locale rejects a comma decimal mark; on failure the EXPECT records it, and the 0 Qt
    // returns flows into later checks.
    const double x = QLocale::c().toDouble(field, &ok);
    EXPECT_TRUE(ok && std::isfinite(x)) << "not a number: " << field.toStdString();
    return x;
}

// The checks SWMM's reader makes of a tree model, and the file's own rules: ASCII outside comments,
// every reference resolves, numbers in the columns where SWMM reads them.
void expectLoadable(const QString &text)
{
    // Every LF must belong to a CR LF pair.
    ASSERT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n"))) << "CR LF lines";
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        // Comment lines are exempt because they carry node texts, which may be non-ASCII.
        if (line.startsWith(QLatin1Char(';')))
            continue;
        for (QChar c : line)
            ASSERT_LT(c.unicode(), 0x80) << "not ASCII outside a comment: " << line.toStdString();
    }
    const Sections s = parse(text);
    for (const char *name : {"OPTIONS", "RAINGAGES", "TIMESERIES", "SUBCATCHMENTS", "SUBAREAS", "INFILTRATION",
                             "JUNCTIONS", "OUTFALLS", "CONDUITS", "XSECTIONS", "REPORT", "MAP", "COORDINATES"})
        EXPECT_TRUE(s.contains(QString::fromLatin1(name))) << name;

    QHash<QString, QString> options;
    for (const QStringList &f : s["OPTIONS"])
        options.insert(f[0], f.value(1));
    EXPECT_EQ(options["FLOW_UNITS"], "LPS");
    EXPECT_EQ(options["FLOW_ROUTING"], "DYNWAVE");
    EXPECT_EQ(options["LINK_OFFSETS"], "DEPTH");

    QSet<QString> series, gages, nodes, links, subcatchments;
    for (const QStringList &f : s["TIMESERIES"]) {
        ASSERT_EQ(f.size(), 3);
        EXPECT_GE(numberIn(f[2]), 0);
        series.insert(f[0]);
    }
    for (const QStringList &f : s["RAINGAGES"]) {
        // A gauge has six fields, the last naming a series that must already appear in TIMESERIES.
        ASSERT_EQ(f.size(), 6);
        EXPECT_EQ(f[1], "INTENSITY");
        EXPECT_TRUE(series.contains(f[5]));
        gages.insert(f[0]);
    }
    auto addUnique = [](QSet<QString> &set, const QString &name) {
        // Names are stored in lower case because SWMM reads ids case-insensitively, so "A" and "a"
        // count as a duplicate.
        EXPECT_FALSE(set.contains(name.toLower())) << "twice: " << name.toStdString();
        set.insert(name.toLower());
    };
    for (const QStringList &f : s["JUNCTIONS"]) {
        ASSERT_EQ(f.size(), 6);
        numberIn(f[1]);
        // Field 2 is the depth to ground: for manhole 3 it is 9.70 − 8.43 = 1.27.
        EXPECT_GT(numberIn(f[2]), 0) << f[0].toStdString();
        addUnique(nodes, f[0]);
    }
    // A tree has exactly one outfall, and it must be FREE.
    ASSERT_EQ(s["OUTFALLS"].size(), 1);
    EXPECT_EQ(s["OUTFALLS"][0][2], "FREE");
    addUnique(nodes, s["OUTFALLS"][0][0]);
    for (const QStringList &f : s["CONDUITS"]) {
        // Fields 3 to 6 are length, Manning n and the two offsets; the n range excludes the 0 an
        // unknown material would get.
        ASSERT_EQ(f.size(), 9);
        EXPECT_TRUE(nodes.contains(f[1].toLower()) && nodes.contains(f[2].toLower())) << f[0].toStdString();
        EXPECT_GT(numberIn(f[3]), 0);
        const double n = numberIn(f[4]);
        EXPECT_TRUE(n > 0.005 && n < 0.1) << "Manning n " << n;
        EXPECT_GE(numberIn(f[5]), 0);
        EXPECT_GE(numberIn(f[6]), 0);
        addUnique(links, f[0]);
    }
    // One cross-section per conduit, each naming a known conduit.
    ASSERT_EQ(s["XSECTIONS"].size(), links.size());
    for (const QStringList &f : s["XSECTIONS"]) {
        ASSERT_EQ(f.size(), 7);
        EXPECT_TRUE(links.contains(f[0].toLower()));
        EXPECT_TRUE(QStringList({"CIRCULAR", "RECT_OPEN", "RECT_CLOSED", "TRAPEZOIDAL"}).contains(f[1]));
        const double height = numberIn(f[2]);
        EXPECT_TRUE(height > 0 && height < 10) << "section height in m: " << height;
        for (int k = 3; k <= 6; ++k)
            EXPECT_GE(numberIn(f[k]), 0);
    }
    for (const QStringList &f : s["SUBCATCHMENTS"]) {
        // Area in hectares and imperviousness in percent; field 5 must be positive.
        ASSERT_EQ(f.size(), 8);
        EXPECT_TRUE(gages.contains(f[1]));
        EXPECT_TRUE(nodes.contains(f[2].toLower())) << "outlet of " << f[0].toStdString();
        const double area = numberIn(f[3]), imperv = numberIn(f[4]);
        EXPECT_TRUE(area > 0 && area < 1000) << "area in ha: " << area;
        EXPECT_TRUE(imperv >= 0 && imperv <= 100);
        EXPECT_GT(numberIn(f[5]), 0);
        numberIn(f[6]);
        addUnique(subcatchments, f[0]);
    }
    for (const char *name : {"SUBAREAS", "INFILTRATION"}) {
        EXPECT_EQ(s[QString::fromLatin1(name)].size(), subcatchments.size()) << name;
        for (const QStringList &f : s[QString::fromLatin1(name)]) {
            EXPECT_TRUE(subcatchments.contains(f[0].toLower())) << name;
            for (qsizetype k = 1; k < f.size(); ++k)
                if (f[k] != "OUTLET")
                    numberIn(f[k]);
        }
    }
    QSet<QString> placed;
    for (const QStringList &f : s["COORDINATES"]) {
        ASSERT_EQ(f.size(), 3);
        numberIn(f[1]), numberIn(f[2]);
        placed.insert(f[0].toLower());
    }
    // Every node is placed, and no name outside the nodes is.
    EXPECT_EQ(placed, nodes);
}

// Field `column` of the line of section `name` whose first field is `id`.
QString field(const QString &text, const char *name, const QString &id, int column)
{
    const Sections sections = parse(text);
    for (const QStringList &f : sections.value(QString::fromLatin1(name)))
        if (f[0] == id)
            return f.value(column);
    // A visible marker such as "(no 5-6)" makes a failed comparison name the missing id; tests
    // also compare against it to show that a line is absent.
    return QStringLiteral("(no %1)").arg(id);
}

} // namespace

TEST(SwmmExport, ImperviousnessFromRunoffCoefficient)
{
    // Linear between ψ 0.15 (0 %) and ψ 0.9 (100 %) and clamped outside: 0.6 gives (0.6 − 0.15) /
    // 0.75 = 60 %, 0.525 the midpoint 50 %, and 0.05 and 1.0 the ends.
    const struct {
        double psi, percent;
    } cases[] = {{0.15, 0}, {0.9, 100}, {0.525, 50}, {0.6, 60}, {0.05, 0}, {1.0, 100}};
    for (const auto &c : cases)
        EXPECT_NEAR(imperviousPercent(c.psi), c.percent, 1e-9) << "psi " << c.psi;
}

TEST(SwmmExport, TreeExportsAModelWhoseReferencesAllResolve)
{
    const SwmmModel model = exported(drainedTree());
    ASSERT_TRUE(model.problem.isEmpty()) << model.problem.toStdString();
    expectLoadable(model.text);
    const QString &t = model.text;
    // crown to crown: 3-5 (DN500) leaves manhole 3 at 8.43 m, 0.1 m below 2-3 (DN400) and 0.32 m below 4-3
    EXPECT_EQ(field(t, "JUNCTIONS", "3", 1), "8.43");
    EXPECT_EQ(field(t, "JUNCTIONS", "3", 2), "1.27"); // ground 9.70 − invert
    EXPECT_EQ(field(t, "CONDUITS", "2-3", 6), "0.1");
    EXPECT_EQ(field(t, "CONDUITS", "4-3", 6), "0.32");
    // 3-5 sets manhole 3's invert, so it leaves with no offset, while the smaller pipes arriving
    // at 3 sit higher.
    EXPECT_EQ(field(t, "CONDUITS", "3-5", 5), "0");
    // Taken from the request's roughness lookup for the pipe material.
    EXPECT_EQ(field(t, "CONDUITS", "3-5", 4), "0.014");
    // The circular height is the diameter in metres: DN500 gives 0.5.
    EXPECT_EQ(field(t, "XSECTIONS", "3-5", 2), "0.5");
    EXPECT_EQ(field(t, "OUTFALLS", "6", 1), "8.17");     // 8.43 − 0.18 − 0.08
    EXPECT_EQ(field(t, "SUBCATCHMENTS", "1-2", 2), "1"); // drains into its upstream manhole
    EXPECT_EQ(field(t, "SUBCATCHMENTS", "1-2", 4), "60");
    // 5-6 carries only upstream flow, so it has no subcatchment line.
    EXPECT_EQ(field(t, "SUBCATCHMENTS", "5-6", 0), "(no 5-6)");
    // the storm and its tail: 60 min of rain, two hours after it
    EXPECT_EQ(field(t, "OPTIONS", "END_TIME", 1), "03:00:00");
    EXPECT_EQ(field(t, "RAINGAGES", "RG1", 2), "0:05");
    // the map: the trunk 1-2-3-5-6 on one line, the branch from 4 beside it
    EXPECT_EQ(field(t, "COORDINATES", "1", 2), field(t, "COORDINATES", "6", 2));
    EXPECT_NE(field(t, "COORDINATES", "4", 2), field(t, "COORDINATES", "6", 2));
}

TEST(SwmmExport, DitchesBecomeOpenOrClosedSections)
{
    SegmentList tree = drainedTree();
    // Each ditch is 0.6 deep and 0.8 wide; the trapezoidal one keeps side slope 1.5 on both sides,
    // the rectangular ones write 0 0, all with one barrel.
    const struct {
        int segment;
        const char *kind;
        const char *section;
    } ditches[] = {{0, "梯形明沟", "TRAPEZOIDAL 0.6 0.8 1.5 1.5 1"},
                   {3, "矩形明沟", "RECT_OPEN 0.6 0.8 0 0 1"},
                   {4, "矩形暗沟", "RECT_CLOSED 0.6 0.8 0 0 1"}};
    for (const auto &d : ditches) {
        Segment &s = tree[size_t(d.segment)];
        s.material = QString::fromUtf8(d.kind);
        // The request's lookup gives 0 for these materials, so 0.025 in the conduit shows that the
        // segment's own n is used.
        s.roughness = 0.025;
        s.ditchDepth = 0.6;
        s.ditchWidth = 0.8;
        s.sideSlope = 1.5;
    }
    const SwmmModel model = exported(tree);
    ASSERT_TRUE(model.problem.isEmpty()) << model.problem.toStdString();
    expectLoadable(model.text);
    for (const auto &d : ditches) {
        // Conduit ids are the segment labels, here the worked tree's numeric node names joined by
        // "-".
        const QString id = segmentLabel(tree[size_t(d.segment)], d.segment);
        EXPECT_EQ(field(model.text, "CONDUITS", id, 4), "0.025") << d.kind;
        QStringList section;
        for (int k = 1; k <= 6; ++k)
            section << field(model.text, "XSECTIONS", id, k);
        EXPECT_EQ(section.join(QLatin1Char(' ')), QString::fromLatin1(d.section)) << d.kind;
    }
}

TEST(SwmmExport, NodeTextsSwmmCannotReadGetStableUniqueIds)
{
    // a chain in tree order 雨1, J1, a, A, "井 5", then the outfall 出口
    SegmentList chain{drainedPipe("雨1", "J1", 300, 0.1, 10, 9.9), drainedPipe("J1", "a", 300, 0.1, 9.9, 9.8),
                      drainedPipe("a", "A", 300, 0.1, 9.8, 9.7), drainedPipe("A", "井 5", 300, 0.1, 9.7, 9.6),
                      drainedPipe("井 5", "出口", 300, 0.1, 9.6, 9.5)};
    // texts keeps the node texts in tree order with the outfall last; ids holds the matching SWMM
    // names.
    const SwmmNodeIds ids = swmmNodeIds(chain, buildNetwork(chain));
    EXPECT_EQ(ids.texts.join(QLatin1Char('|')), QStringLiteral("雨1|J1|a|A|井 5|出口"));
    // the kept J1 comes first; SWMM would read "A" as "a"
    EXPECT_EQ(ids.ids.join(QLatin1Char('|')), QStringLiteral("J2|J1|a|A_2|J3|O1"));

    const SwmmModel model = exported(chain);
    ASSERT_TRUE(model.problem.isEmpty()) << model.problem.toStdString();
    expectLoadable(model.text);
    // a renamed node keeps its text as its description, the comment line right above it
    EXPECT_TRUE(model.text.contains(QStringLiteral(";雨1\r\nJ2 ")));
    EXPECT_TRUE(model.text.contains(QStringLiteral(";出口\r\nO1 ")));
    // Conduit ids join the node ids, and their descriptions join the texts.
    EXPECT_TRUE(model.text.contains(QStringLiteral(";井 5-出口\r\nJ3-O1 ")));
    // Conduit field 2 is the downstream node, so the renamed id is written there, not the text.
    EXPECT_EQ(field(model.text, "CONDUITS", "a-A_2", 2), "A_2");
}

TEST(SwmmExport, RefusesWhatSwmmWouldReject)
{
    SegmentList noGround = drainedTree();
    noGround[1].upstreamGround.reset();   // node 1
    noGround[2].upstreamGround.reset();   // node 4
    noGround[4].downstreamGround.reset(); // node 3
    SegmentList unknownPipe = drainedTree();
    unknownPipe[2].material = QStringLiteral("陶土管");
    SegmentList notSized = drainedTree();
    // A diameter of 0 counts as not sized.
    notSized[4].innerDiameter = 0;
    SegmentList twoOutfalls = drainedTree();
    // Redirecting one segment to 7 and adding a separate 8-9 pipe gives two outfalls, 7 and 9.
    twoOutfalls[3].downstreamNode = QStringLiteral("7");
    twoOutfalls.push_back(drainedPipe("8", "9", 300, 0.1, 9, 8.9));
    const struct {
        const char *name;
        SegmentList segments;
        const char *message;
    } cases[] = {
        {"no ground", noGround, "节点“1”、“4”、“3”缺少地面标高，不能导出 SWMM 模型"},
        {"no Manning n", unknownPipe, "管段“4-3”的管材“陶土管”没有粗糙系数 n"},
        {"not sized", notSized, "管段“2-3”没有管径，请先计算"},
        {"no tree", twoOutfalls,
         "管网有2个出水口（节点“7”、“9”），应只有一个：请检查各管段的下游井号，不能导出 SWMM 模型"},
        {"nothing", {}, "没有管段，不能导出 SWMM 模型"},
    };
    // Every refusal returns the message and no text at all, never a partial model.
    for (const auto &c : cases) {
        const SwmmModel model = exported(c.segments);
        EXPECT_EQ(model.problem, QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(model.text.isEmpty()) << c.name;
    }
}

// The designer's coordinates replace the schematic map when every node has them; with some
// missing the map stays schematic and the title says so.
TEST(SwmmExport, MapTakesTheNodeCoordinates)
{
    const SegmentList tree = drainedTree();
    const SegmentNetwork net = buildNetwork(tree);
    SwmmModelRequest r = request();
    // Node 1 lands at (512310.25, 3512325.12) and node 6 at (512360.25, 3512225.12), written with
    // both decimals kept.
    for (int k = 1; k <= 6; ++k)
        r.coordinates.insert(QString::number(k), PlanPoint{512300.25 + 10 * k, 3512345.12 - 20 * k});
    const SwmmModel model = swmmModel(tree, net, computeProfile(tree, net, {}), r);
    ASSERT_TRUE(model.problem.isEmpty()) << model.problem.toStdString();
    expectLoadable(model.text);
    EXPECT_EQ(field(model.text, "COORDINATES", "1", 1), "512310.25");
    EXPECT_EQ(field(model.text, "COORDINATES", "1", 2), "3512325.12");
    EXPECT_EQ(field(model.text, "COORDINATES", "6", 1), "512360.25");
    EXPECT_EQ(field(model.text, "COORDINATES", "6", 2), "3512225.12");
    EXPECT_TRUE(model.text.contains("Map: the designer's node coordinates (X east, Y north, m)"));
    // the map's extent holds every node
    const QStringList dimensions = parse(model.text).value("MAP").value(0);
    ASSERT_EQ(dimensions.size(), 5);
    EXPECT_LT(numberIn(dimensions[1]), 512310.25);
    EXPECT_GT(numberIn(dimensions[3]), 512360.25);
    EXPECT_LT(numberIn(dimensions[2]), 3512225.12);
    EXPECT_GT(numberIn(dimensions[4]), 3512325.12);

    // With node 4 missing, the whole map falls back to the schematic layout that the plain export
    // writes, and only the plain export has no Map note.
    r.coordinates.remove("4");
    const SwmmModel mixed = swmmModel(tree, net, computeProfile(tree, net, {}), r);
    const SwmmModel plain = exported(tree);
    EXPECT_EQ(field(mixed.text, "COORDINATES", "1", 1), field(plain.text, "COORDINATES", "1", 1));
    EXPECT_TRUE(mixed.text.contains("Map: schematic layout for every node, no true positions: 1 of 6 nodes have no "
                                    "coordinates"));
    EXPECT_FALSE(plain.text.contains("Map:"));
}

TEST(SwmmExport, MapLayoutUsesTheCoordinatesOnlyWhenEveryNodeHasThem)
{
    const SegmentList tree = workedTree();
    const SegmentNetwork network = buildNetwork(tree);
    NodeCoordinates at;
    for (int k = 1; k <= 6; ++k)
        at.insert(QString::number(k), PlanPoint{500000.0 + k, -3500000.0 - 2 * k});
    const MapLayout surveyed = mapLayout(tree, network, at);
    ASSERT_TRUE(surveyed.surveyed);
    // One point per segment, at its upstream node, plus the outfall last.
    ASSERT_EQ(surveyed.at.size(), tree.size() + 1);
    for (size_t i = 0; i < tree.size(); ++i) {
        const PlanPoint p = at.value(tree[i].upstreamNode);
        EXPECT_EQ(surveyed.at[i].x, p.x);
        EXPECT_EQ(surveyed.at[i].y, p.y);
    }
    EXPECT_EQ(surveyed.at.back().x, at.value("6").x); // the outfall

    at.remove("4");
    at.remove("6");
    const MapLayout mixed = mapLayout(tree, network, at);
    EXPECT_FALSE(mixed.surveyed);
    // Missing nodes are listed as 4 then 6, and the positions fall back to schematicLayout for
    // every node.
    EXPECT_EQ(mixed.withoutPlaces, (QStringList{"4", "6"}));
    const std::vector<MapPoint> schematic = schematicLayout(tree, network);
    for (size_t i = 0; i < schematic.size(); ++i)
        EXPECT_EQ(mixed.at[i].x, schematic[i].x);

    // With no coordinates at all, nothing is reported missing, matching the plain export that
    // writes no Map note.
    const MapLayout none = mapLayout(tree, network, {});
    EXPECT_FALSE(none.surveyed);
    EXPECT_TRUE(none.withoutPlaces.isEmpty());
}
