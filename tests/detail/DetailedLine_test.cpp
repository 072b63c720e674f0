// The detailed line over a started presenter: dialog confirmations, row commands, load and save.
#include "presenter/DetailedLine.h"

#include "common/TextFiles.h"
#include "tests/presenter/PresenterFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

// Fixture for the detailed line. Each test gets its line through line(), adds segments through the
// same dialog path the window uses, and then checks the segments, the grid and the presenter's
// view. The grid's row 0 is the header, so segment index i is shown on grid row i + 1, and the row
// arguments of modifyForm, confirmSegment, moveSegment* and deleteSegment are grid rows.
class DetailedLineTest : public PresenterTest {
protected:
    // The mode is set and the city is selected before the DetailedLine is built, so the line is
    // created over the detailed outdoor sheet of that city. Each call replaces m_line, which
    // destroys the previous line. A reference returned by an earlier call then refers to a
    // destroyed object, so a loop that calls line() again must use only the reference it just got.
    DetailedLine &line()
    {
        CalculatorPresenter &c = start();
        c.setMode(CalcMode::OutdoorDetailed);
        select("湖北", "武汉");
        m_line = std::make_unique<DetailedLine>(c, &view);
        return *m_line;
    }
    // The index of the named material in the presenter's pipe list, which is the value
    // SegmentForm::material holds. A name the list does not hold gives -1, as QList::indexOf
    // returns.
    int material(const char *name) const
    {
        return int(presenter->state().pipes.items.indexOf(QString::fromUtf8(name)));
    }
    // Starts from addForm() so every field the test leaves alone keeps the dialog's default. Only
    // material, length and area are set. The area defaults to "10000" with areaInHectares left
    // false, which stores 1 ha (see the totals checked below). ASSERT_TRUE in a void helper
    // returns only from the helper, so a refused segment fails the test but does not stop the
    // caller.
    void add(DetailedLine &l, const char *mat, const char *length, const char *area = "10000")
    {
        SegmentForm f = l.addForm();
        f.material = material(mat);
        f.length = QString::fromUtf8(length);
        f.area = QString::fromUtf8(area);
        ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    }
    // Owns the line so it lives as long as the test. The references handed out by line() point
    // into it.
    std::unique_ptr<DetailedLine> m_line;
};

// Each accepted confirmation appends exactly one segment. The form's defaults come from the
// presenter's boxes. A refused form leaves both the segment list and the grid untouched.
TEST_F(DetailedLineTest, DialogWritesOneSegmentPerConfirmation)
{
    DetailedLine &l = line();
    SegmentForm f = l.addForm();
    // addForm copies the slope and return period from the presenter's input boxes, so a new
    // segment starts from the sheet's defaults.
    EXPECT_EQ(f.slope, presenter->input(InputBox::Slope));
    EXPECT_EQ(f.returnPeriod, presenter->input(InputBox::ReturnPeriod));
    f.material = material("矩形明沟");
    f.length = "030";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    // confirmSegment takes the form by reference and writes the parsed value back in its shortest
    // form, so "030" comes back as "30".
    EXPECT_EQ(f.length, "30");
    const Segment &s = l.segments()[0];
    EXPECT_EQ(s.length, 30);
    // The area was never typed, so 0.1 is the form's default area stored as is. The ditch width
    // and roughness below likewise come from the rectangular ditch's defaults.
    EXPECT_EQ(s.ownArea, 0.1);
    EXPECT_EQ(s.material, "矩形明沟");
    EXPECT_EQ(s.ditchWidth, 0.4);
    EXPECT_EQ(s.roughness, 0.013);
    // Column 13 of the grid joins the material name with its roughness.
    EXPECT_EQ(l.grid().cell(1, 13), "矩形明沟 n=0.013");

    SegmentForm k = l.addForm();
    k.material = material("管材1");
    k.length = "0.5";
    // With lengthInKm set, 0.5 is stored as 0.5 × 1000 = 500 m. With areaInHectares set, 2 is
    // stored unchanged as 2. Hectares are therefore the stored unit of area.
    k.lengthInKm = true;
    k.area = "2";
    k.areaInHectares = true;
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, k).accepted);
    EXPECT_EQ(l.segments()[1].length, 500);
    EXPECT_EQ(l.segments()[1].ownArea, 2);
    // Without node names the row id is made from the row position: the second segment runs from 2
    // to 3.
    EXPECT_EQ(l.grid().cell(2, 0), "2-3");

    // a field that is no number: its balloon, and the table unchanged
    const struct {
        // One refused input per entry: the field the confirmation must name, a pointer-to-member
        // to the form text to spoil, and the expected balloon. typed defaults to the unparsable
        // "1.2.3", and the later entries override it with values that parse but are out of range.
        SegmentField field;
        QString SegmentForm::*text;
        const char *balloon;
        const char *typed = "1.2.3";
    } bad[] = {
        {SegmentField::Length, &SegmentForm::length, "出错：[管段长度]数值有误，请检查！"},
        {SegmentField::Runoff, &SegmentForm::runoff, "出错：[径流系数]数值有误，请检查！"},
        {SegmentField::Slope, &SegmentForm::slope, "出错：[管道坡度]数值有误，请检查！"},
        {SegmentField::Width, &SegmentForm::width, "出错：[明沟底宽]数值有误，请检查！"},
        {SegmentField::ReturnPeriod, &SegmentForm::returnPeriod, "出错：[重现期]数值有误，请检查！"},
        // numbers the chain cannot use are refused as the data file refuses them
        {SegmentField::Length, &SegmentForm::length, "出错：[管段长度]应大于0，请检查！", "0"},
        {SegmentField::Area, &SegmentForm::area, "出错：[汇水面积]不能小于0，请检查！", "-5"},
        {SegmentField::Runoff, &SegmentForm::runoff, "出错：[径流系数]应大于0，请检查！", "0"},
        {SegmentField::Slope, &SegmentForm::slope, "出错：[管道坡度]不能小于0，请检查！", "-1"},
        {SegmentField::Width, &SegmentForm::width, "出错：[明沟底宽]应大于0，请检查！", "0"},
        {SegmentField::ReturnPeriod, &SegmentForm::returnPeriod, "出错：[重现期]应大于0，请检查！", "0"},
    };
    // Each case starts from a fresh add form with a valid material, so only the one field under
    // test is bad.
    for (const auto &b : bad) {
        SegmentForm g = l.addForm();
        g.material = material("矩形明沟");
        // Writes the bad text through the pointer-to-member, so one loop covers every field.
        g.*(b.text) = QString::fromUtf8(b.typed);
        const SegmentConfirmation r = l.confirmSegment(SegmentDialogMode::Add, 0, g);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.badField, b.field);
        EXPECT_EQ(r.balloon.toStdString(), b.balloon);
        // Two segments from above: the grid keeps its header plus those two rows, so a refusal
        // adds nothing.
        EXPECT_EQ(l.segments().size(), 2u);
        EXPECT_EQ(l.grid().rowCount(), 3);
    }
}

// Row arguments are grid rows. modifyForm reads a segment's stored values into dialog text, and
// Insert places the new segment before the given row.
TEST_F(DetailedLineTest, ModifyReadsTheRowAsShownAndInsertGoesBeforeTheRow)
{
    DetailedLine &l = line();
    add(l, "梯形暗沟", "12.50");
    add(l, "管材2", "40");
    SegmentForm m = l.modifyForm(1);
    // The grid shows "12.50" with two decimals, but the form gets the shortest text of the stored
    // number.
    EXPECT_EQ(m.length, "12.5");
    EXPECT_EQ(m.area, "10000");
    EXPECT_EQ(m.material, material("梯形暗沟"));
    // A trapezoid ditch carries a side slope, and its default is read back here as "2".
    EXPECT_EQ(m.sideSlope, "2");
    EXPECT_EQ(m.roughness, "0.013");
    EXPECT_TRUE(m.depth.isEmpty());                                           // not calculated yet
    // The depth is still empty because no run has set it, and a Modify with no depth is refused.
    EXPECT_FALSE(l.confirmSegment(SegmentDialogMode::Modify, 1, m).accepted); // no depth typed
    m.depth = "0.3";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 1, m).accepted);
    EXPECT_EQ(l.segments()[0].ditchDepth, 0.3);
    // Column 15 shows the ditch section as width × depth, each to two decimals.
    EXPECT_EQ(l.grid().cell(1, 15), "0.40×0.30");
    EXPECT_EQ(l.grid().cell(1, 1), "12.50");

    SegmentForm ins = l.addForm();
    ins.material = material("管材3");
    ins.length = "77";
    // Insert at grid row 2 puts the new segment at index 1, ahead of the 40 m segment. The ids
    // below are renumbered, and the 40 m row becomes 3-4.
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Insert, 2, ins).accepted);
    ASSERT_EQ(l.segments().size(), 3u);
    EXPECT_EQ(l.segments()[1].length, 77);
    EXPECT_EQ(l.grid().cell(2, 1), "77.00");
    EXPECT_EQ(l.grid().cell(3, 1), "40.00");
    EXPECT_EQ(l.grid().cell(3, 0), "3-4");

    // The move functions return the grid row where the segment ends up. Row 1 cannot go up and the
    // last row (3) cannot go down, so both stay put. Moving row 3 up gives the order 12.5, 40, 77.
    EXPECT_EQ(l.moveSegmentUp(1), 1);
    EXPECT_EQ(l.moveSegmentDown(3), 3);
    EXPECT_EQ(l.moveSegmentUp(3), 2);
    EXPECT_EQ(l.grid().cell(2, 1), "40.00");
    // Deleting row 1 leaves 40 and 77, renumbered from 1-2.
    l.deleteSegment(1);
    EXPECT_EQ(l.grid().rowCount(), 3);
    EXPECT_EQ(l.grid().cell(1, 0), "1-2");
    EXPECT_EQ(l.grid().cell(1, 1), "40.00");
}

// runInitial computes a complete sheet. Saving writes it to a text file, and loading that file
// restores the same chosen sizes and results.
TEST_F(DetailedLineTest, InitialRecalculationSaveAndLoad)
{
    DetailedLine &l = line();
    add(l, "管材4", "120");
    add(l, "管材4", "80");
    add(l, "矩形明沟", "60");
    l.runInitial();
    // An empty lastStop means the run reached the end. On failure the stop text and every view
    // message are printed.
    ASSERT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString() << view.messages.join("|").toStdString();
    // The lengths sum as 120 + 80 + 60 = 260, shown with two decimals.
    EXPECT_EQ(l.totalLengthText(), "260.00");
    // Each add() stores 10000 m² = 1 ha, so three segments give 3 ha, shown with four decimals.
    EXPECT_EQ(l.totalAreaText(), "3.0000");
    // the intensity is the one the driver computes for the segment's P and t
    const Segment &s2 = l.segments()[1];
    // Recomputes the intensity from the city's first formula at P = 3 and the segment's own
    // concentration time, and compares it with the stored value.
    EXPECT_NEAR(s2.intensity, evaluateFormula(presenter->cityFormulas()[0], 3, s2.concentrationTime), 1e-9);
    EXPECT_FALSE(l.grid().cell(3, 15).isEmpty());

    // The path has no extension, and saveData adds ".txt", as the existence check shows.
    const QString path = dir.filePath("line");
    ASSERT_TRUE(l.saveData(path));
    EXPECT_TRUE(QFile::exists(path + ".txt"));
    const SegmentList before = l.segments();
    l.clearAll();
    EXPECT_EQ(l.totalAreaText(), "0.00");
    // The segments were cleared, so every value compared below can only come from the file.
    ASSERT_TRUE(l.loadData(path + ".txt"));
    EXPECT_EQ(view.messages.last(), "提示: 计算数据载入成功！");
    ASSERT_EQ(l.segments().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(l.segments()[i].nominalSize, before[i].nominalSize);
        EXPECT_NEAR(l.segments()[i].ditchDepth, before[i].ditchDepth, 1e-12); // 15 digits in the file
        EXPECT_NEAR(l.segments()[i].capacity, before[i].capacity, 1e-9);
    }
    // A loaded file already has its sizes, so the line is put into recalculation rather than
    // initial design.
    EXPECT_TRUE(l.isRecalculation());
}

// Network options are part of the work. Setting them outdates the results and marks the line
// modified, and they survive a save and a load.
TEST_F(DetailedLineTest, NetworkOptionsAreSavedLoadedAndOutdateResults)
{
    DetailedLine &l = line();
    add(l, "管材4", "120");
    add(l, "管材4", "80");
    l.runInitial();
    ASSERT_TRUE(l.resultsCurrent());
    EXPECT_FALSE(l.usesNetwork());
    NetworkOptions options;
    options.connection = PipeConnection::WaterSurface;
    options.flowNotBelowUpstream = true;
    options.minimumCover = 0.5;
    l.setNetworkOptions(options);
    EXPECT_FALSE(l.resultsCurrent());
    EXPECT_TRUE(l.usesNetwork());
    // A change of options counts as an unsaved edit, as a segment edit does.
    EXPECT_TRUE(l.isModified());
    const QString path = dir.filePath("options.txt");
    ASSERT_TRUE(l.saveData(path));
    l.clearAll();
    ASSERT_TRUE(l.loadData(path));
    EXPECT_EQ(l.networkOptions(), options);
    // A fresh load is the saved state, so nothing is modified right after it.
    EXPECT_FALSE(l.isModified());
    ASSERT_TRUE(l.lastStop().isEmpty());
    // no ground elevations: no profile, and nothing said about it
    EXPECT_TRUE(l.profile().segments.empty());
    EXPECT_TRUE(l.profile().note.isEmpty());
}

// Node names and ground levels pass through the dialog as the numeric fields do. They are trimmed,
// reformatted and read back by modifyForm.
TEST_F(DetailedLineTest, NodesAndGroundGoThroughTheDialogAndBack)
{
    DetailedLine &l = line();
    SegmentForm f = l.addForm();
    f.material = material("管材4");
    f.upstreamNode = " Y1 ";
    f.downstreamNode = "Y2";
    f.upstreamGround = "010.50";
    f.downstreamGround = "-0.2";
    f.startDepth = "1.80";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    // Leading zeros and a trailing zero are dropped. A negative ground level is accepted.
    EXPECT_EQ(f.upstreamGround, "10.5"); // rewritten in the shortest form, as the other fields
    EXPECT_EQ(f.startDepth, "1.8");
    const Segment &s = l.segments()[0];
    // The spaces around " Y1 " are trimmed before the name is stored.
    EXPECT_EQ(s.upstreamNode, "Y1");
    EXPECT_EQ(s.downstreamNode, "Y2");
    EXPECT_EQ(s.upstreamGround, 10.5);
    EXPECT_EQ(s.downstreamGround, -0.2);
    EXPECT_EQ(s.startDepth, 1.8);
    // With node names present, the row id is built from them instead of the row position.
    EXPECT_EQ(l.grid().cell(1, 0), "Y1-Y2");
    EXPECT_TRUE(l.usesNetwork());

    const SegmentForm m = l.modifyForm(1);
    EXPECT_EQ(m.upstreamNode, "Y1");
    EXPECT_EQ(m.downstreamNode, "Y2");
    EXPECT_EQ(m.upstreamGround, "10.5");
    EXPECT_EQ(m.downstreamGround, "-0.2");
    EXPECT_EQ(m.startDepth, "1.8");
    // empty fields are unknown, not zero: the row keeps the chain's numbers and no profile
    add(l, "管材4", "50");
    const Segment &plain = l.segments()[1];
    EXPECT_TRUE(plain.upstreamNode.isEmpty());
    // The ground levels and start depth test false when they were not typed. An unset value is
    // distinct from 0.
    EXPECT_FALSE(plain.upstreamGround || plain.downstreamGround || plain.startDepth);
    EXPECT_TRUE(l.modifyForm(2).upstreamGround.isEmpty());

    // The same pattern as the first test's refusals, now for the network fields of an existing
    // row.
    const struct {
        SegmentField field;
        QString SegmentForm::*text;
        const char *typed, *balloon;
    } bad[] = {
        {SegmentField::UpstreamGround, &SegmentForm::upstreamGround, "1.2.3", "出错：[上游地面标高]数值有误，请检查！"},
        {SegmentField::DownstreamGround, &SegmentForm::downstreamGround, "-", "出错：[下游地面标高]数值有误，请检查！"},
        {SegmentField::StartDepth, &SegmentForm::startDepth, "0", "出错：[起点埋深]应大于0，请检查！"},
        {SegmentField::StartDepth, &SegmentForm::startDepth, ".", "出错：[起点埋深]数值有误，请检查！"},
        {SegmentField::DownstreamNode, &SegmentForm::downstreamNode, "Y7", "出错：[下游井号]与上游井号相同，请检查！"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.balloon);
        // Each case sets the upstream node to Y7, so the last entry's downstream Y7 equals it and
        // trips the same-node rule.
        SegmentForm g = l.modifyForm(1);
        g.upstreamNode = "Y7";
        g.*(b.text) = QString::fromUtf8(b.typed);
        const SegmentConfirmation r = l.confirmSegment(SegmentDialogMode::Modify, 1, g);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.badField, b.field);
        EXPECT_EQ(r.balloon.toStdString(), b.balloon);
        // The stored segment still holds Y1 and 10.5, so a refused Modify writes nothing back even
        // though the form had Y7.
        EXPECT_EQ(l.segments()[0].upstreamNode, "Y1");
        EXPECT_EQ(l.segments()[0].upstreamGround, 10.5);
    }
}

// The options dialog starts from the current options. A bad cover is refused with a balloon and
// changes nothing. An accepted form sets all three options and outdates the results.
TEST_F(DetailedLineTest, NetworkFormChecksTheCoverAndSetsTheOptions)
{
    DetailedLine &l = line();
    add(l, "管材4", "120");
    l.runInitial();
    NetworkForm f = l.networkForm();
    EXPECT_FALSE(f.waterSurface);
    EXPECT_FALSE(f.flowNotBelowUpstream);
    EXPECT_EQ(f.minimumCover, "0.7");
    // Each refused form also sets waterSurface, and the options still equal the defaults
    // afterwards, so a refusal does not apply the other fields either.
    for (const auto &[typed, balloon] : {std::pair{"0", "出错：[最小覆土深度]应大于0，请检查！"},
                                         std::pair{"", "出错：[最小覆土深度]数值有误，请检查！"},
                                         std::pair{"0.7.", "出错：[最小覆土深度]数值有误，请检查！"}}) {
        NetworkForm g = f;
        g.minimumCover = QString::fromUtf8(typed);
        g.waterSurface = true;
        EXPECT_EQ(l.confirmNetworkOptions(g).toStdString(), balloon);
        EXPECT_EQ(l.networkOptions(), NetworkOptions{});
        EXPECT_TRUE(l.resultsCurrent());
    }
    // "01.20" is accepted and written back into the form as "1.2", since the form is passed by
    // reference.
    f.minimumCover = "01.20";
    f.waterSurface = true;
    f.flowNotBelowUpstream = true;
    EXPECT_TRUE(l.confirmNetworkOptions(f).isEmpty());
    EXPECT_EQ(f.minimumCover, "1.2");
    EXPECT_EQ(l.networkOptions().connection, PipeConnection::WaterSurface);
    EXPECT_TRUE(l.networkOptions().flowNotBelowUpstream);
    EXPECT_EQ(l.networkOptions().minimumCover, 1.2);
    // New options make the previous run's results stale.
    EXPECT_FALSE(l.resultsCurrent());
    EXPECT_EQ(l.networkForm().minimumCover, "1.2");
}

// Without nodes the sheet holds only the chain columns. A tree of named nodes with ground levels
// adds the profile columns to the headers, the rows, the copy and the workbook heading.
TEST_F(DetailedLineTest, ATreeSheetCarriesTheProfileColumnsAPlainLineDoesNot)
{
    DetailedLine &l = line();
    add(l, "管材4", "120");
    add(l, "管材4", "80");
    l.runInitial();
    ASSERT_TRUE(l.resultsCurrent());
    const QString plainCopy = l.copyText({});
    // With no network, the copy is exactly the grid's tab-separated text with no profile columns.
    EXPECT_EQ(plainCopy, l.grid().tabSeparated({}));
    EXPECT_EQ(l.sheetHeaders(), sheetHeaders(false));
    EXPECT_EQ(l.sheetRows().first().size(), kChainColumnCount);
    EXPECT_TRUE(l.sheetHeading().network.isEmpty());

    // two branches into one: A1-A2 and B1-A2, then A2-A3, entered out of flow order
    l.clearAll();
    // Rows are given downstream first, so the run has to order the tree by node names, not by row
    // order.
    const struct {
        const char *up, *down, *groundUp, *groundDown;
    } tree[] = {{"A2", "A3", "9.7", "9.5"}, {"A1", "A2", "10", "9.7"}, {"B1", "A2", "9.9", "9.7"}};
    for (const auto &t : tree) {
        SegmentForm f = l.addForm();
        f.material = material("管材4");
        f.length = "50";
        f.upstreamNode = t.up;
        f.downstreamNode = t.down;
        f.upstreamGround = t.groundUp;
        f.downstreamGround = t.groundDown;
        ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    }
    l.runInitial();
    ASSERT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString();
    // Three profile segments means every row was placed on the tree. The note is printed if it was
    // not.
    ASSERT_EQ(l.profile().segments.size(), 3u) << l.profile().note.toStdString();
    const QStringList headers = l.sheetHeaders();
    ASSERT_EQ(headers.size(), kSheetColumnCount);
    EXPECT_EQ(headers.mid(kChainColumnCount), sheetHeaders(true).mid(kChainColumnCount));
    const QVector<QStringList> rows = l.sheetRows();
    ASSERT_EQ(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // Grid row r + 1 is the r-th data row, because grid row 0 holds the headers.
        EXPECT_EQ(rows[r].mid(0, kChainColumnCount), l.grid().row(r + 1));
        EXPECT_EQ(rows[r].mid(kChainColumnCount), l.profileRow(r + 1));
        EXPECT_EQ(rows[r].mid(kChainColumnCount),
                  profileCells(l.segments()[size_t(r)], &l.profile().segments[size_t(r)]));
        EXPECT_FALSE(rows[r][kChainColumnCount + 2].isEmpty()); // an invert for every segment
    }
    // the copy carries the same cells, tab-separated under the same headers
    const QStringList copied = l.copyText({2}).split('\n');
    EXPECT_EQ(copied[0], headers.join('\t'));
    EXPECT_EQ(copied[1], rows[1].join('\t'));
    const WorkbookHeading heading = l.sheetHeading();
    EXPECT_EQ(heading.network, networkHeading(NetworkOptions{}));
    EXPECT_TRUE(heading.profileNotes.contains("覆土按管内顶计算，未计管壁厚度"));
    // the sheet's heading carries the project heading of 文件 > 计算书抬头…
    EXPECT_TRUE(heading.project.isEmpty());
    presenter->setProjectHeading({"某小区雨水工程", "张三", "李四", "2026-12-01"});
    EXPECT_EQ(l.sheetHeading().project.designer, "张三");
    EXPECT_EQ(l.sheetHeading().project.name, "某小区雨水工程");

    // the main line is the longer of the two branches into A2 (equal here: the first row wins)
    EXPECT_EQ(l.drawnBranchStart(), 1);
    const BranchProfile drawn = l.drawnBranch();
    EXPECT_EQ(drawn.title, "纵断面示意：A1-A2 至出水口 A3");
    // Picks the branch starting at segment index 2, which is B1-A2, so its first manhole is B1.
    l.setDrawnBranch(2);
    EXPECT_EQ(l.drawnBranch().manholes.front().node, "B1");

    // an edit leaves the profile out of date: no stale inverts under another row's ground
    SegmentForm m = l.modifyForm(3);
    m.upstreamGround = "9.95";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 3, m).accepted);
    EXPECT_TRUE(l.profile().segments.empty());
    // Once the profile is cleared, the profile cells show the edited ground to three decimals and
    // leave the invert (index 2) empty instead of showing an old value.
    EXPECT_EQ(l.profileRow(3)[0], "9.950");
    EXPECT_TRUE(l.profileRow(3)[2].isEmpty());
    EXPECT_EQ(l.drawnBranch().missing, DetailedLine::outOfDateMessage());

    // the choice follows its segment as rows move, come and go
    const auto drawnFrom = [&l] { return l.segments()[size_t(l.drawnBranchStart())].upstreamNode; };
    EXPECT_EQ(l.moveSegmentUp(3), 2);
    EXPECT_EQ(drawnFrom(), "B1");
    EXPECT_EQ(l.moveSegmentDown(2), 3);
    EXPECT_EQ(drawnFrom(), "B1");
    SegmentForm before = l.addForm();
    before.material = material("管材4");
    before.length = "50";
    before.upstreamNode = "C1";
    before.downstreamNode = "C2";
    // Inserting C1-C2 at row 1 shifts B1-A2 to index 3, and deleting row 1 brings it back. The
    // choice follows it both times.
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Insert, 1, before).accepted);
    EXPECT_EQ(drawnFrom(), "B1");
    l.deleteSegment(1);
    EXPECT_EQ(drawnFrom(), "B1");
    // After the moves B1-A2 is on row 3 again, so this delete removes the chosen segment itself.
    l.deleteSegment(3);
    EXPECT_EQ(l.drawnBranchChoice(), -1) << "its segment is gone: the main line is drawn";
}

TEST_F(DetailedLineTest, BadFilesChangeNothing)
{
    DetailedLine &l = line();
    add(l, "管材4", "120");
    presenter->setInput(InputBox::StormTime, "7");
    // The header differs from the window's state in province, city, inner-diameter flag and storm
    // time, so each would show if applied.
    const QString header = "室外详细计算文件，版本号1.20，\r\n省=河北\r\n市=石家庄\r\n重现期=5\r\n地面集水时间t1=15\r\n"
                           "默认管道材质=管材1\r\n按内径计算=0\r\n默认坡度=4\r\n";
    // A complete 1.20 row with its fields separated by "|". The cases below spoil it one way each.
    const QString row = "30|0.1|0|3|0|0|0|0.65|0|0|0|0|矩形明沟|0.013|0.4|0|0||0|0|10|0|0|0";
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"missing segment line", header + "管段数=2\r\n1=" + row + "\r\n"},
        {"short row", header + "管段数=1\r\n1=30|0.1\r\n"},
        {"not a number", header + "管段数=1\r\n1=" + QString(row).replace("0.65", "x") + "\r\n"},
        {"unknown version", QString(header).replace("1.20", "9.99") + "管段数=1\r\n1=" + row + "\r\n"},
        {"other file", "[OPTIONS]\r\n"},
        {"cycle in a 1.30 file",
         QString(header).replace("1.20", "1.30") +
             "管道连接方式=管顶平接\r\n下游设计流量不小于上游=0\r\n最小覆土深度=0.7\r\n管段数=2\r\n1=" + row +
             "|1|2|||\r\n2=" + row + "|2|1|||\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("bad.txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Data files are written in GBK, the encoding the reader expects.
        f.write(toGbk(c.text));
        f.close();
        view.messages.clear();
        EXPECT_FALSE(l.loadData(path));
        // Exactly one message, an error. The checks after it are the unchanged state.
        ASSERT_EQ(view.messages.size(), 1);
        EXPECT_TRUE(view.messages[0].startsWith("错误: ")) << view.messages[0].toStdString();
        EXPECT_EQ(l.segments().size(), 1u);
        EXPECT_EQ(l.grid().cell(1, 1), "120.00");
        EXPECT_EQ(presenter->state().city.selectedText(), "武汉");
        EXPECT_EQ(presenter->input(InputBox::StormTime), "7");
        EXPECT_TRUE(presenter->state().byInnerDiameter);
    }
}

TEST_F(DetailedLineTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    DetailedLine &l = line();
    view.messages.clear();
    EXPECT_FALSE(l.saveData(dir.filePath("empty.txt")));
    EXPECT_EQ(view.messages, QStringList{"提示: 没有数据可以保存！"});
    add(l, "管材4", "120");
    // the folder is a file: nothing can be written there
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("old");
    blocker.close();
    view.messages.clear();
    // The folder part of the path is a regular file, so the directory cannot be created and the
    // write cannot start.
    EXPECT_FALSE(l.saveData(dir.filePath("notafolder/line.txt")));
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_TRUE(view.messages[0].startsWith("错误: 出错：数据没有保存")) << view.messages[0].toStdString();
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    // The file that sits where the folder would be still reads back as "old".
    EXPECT_EQ(blocker.readAll(), "old");
}

// Export is refused with the same hint until a run has produced results. An export path without an
// extension gets ".xlsx" added.
TEST_F(DetailedLineTest, ExportNeedsACalculatedTable)
{
    DetailedLine &l = line();
    view.messages.clear();
    EXPECT_FALSE(l.exportWorkbook(dir.filePath("x.xlsx")));
    add(l, "管材4", "120");
    EXPECT_FALSE(l.exportWorkbook(dir.filePath("x.xlsx")));
    EXPECT_EQ(view.messages, (QStringList{"提示: 请先计算，然后再输出结果！", "提示: 请先计算，然后再输出结果！"}));
    l.runInitial();
    // The default name is made from the selected province and city.
    EXPECT_EQ(l.defaultWorkbookName(), "湖北-武汉 室外详算结果.xlsx");
    ASSERT_TRUE(l.exportWorkbook(dir.filePath("x")));
    EXPECT_TRUE(QFile::exists(dir.filePath("x.xlsx")));
}

// Results belong to the inputs they were computed from: each change below leaves them out of date
// (greyed in the window, refused by every output) until the next run.
TEST_F(DetailedLineTest, AnyInputOfTheResultsLeavesThemOutOfDate)
{
    // Each case changes one input of the results: a presenter box, the city, the formulas or the
    // segments. The run that follows must make the results current again.
    const struct {
        const char *name;
        std::function<void(CalculatorPresenter &, DetailedLine &)> change;
    } cases[] = {
        {"city", [](CalculatorPresenter &c, DetailedLine &) { ASSERT_TRUE(selectCity(c, "甘肃", "平凉")); }},
        {"return period box", [](CalculatorPresenter &c, DetailedLine &) { c.setInput(InputBox::ReturnPeriod, "5"); }},
        {"t1", [](CalculatorPresenter &c, DetailedLine &) { c.setInput(InputBox::StormTime, "12"); }},
        {"default slope", [](CalculatorPresenter &c, DetailedLine &) { c.setInput(InputBox::Slope, "4"); }},
        {"default material",
         [](CalculatorPresenter &c, DetailedLine &) { c.selectPipe(int(c.state().pipes.items.indexOf("管材2"))); }},
        {"inner diameter", [](CalculatorPresenter &c, DetailedLine &) { c.setByInnerDiameter(false); }},
        {"custom formulas",
         [](CalculatorPresenter &c, DetailedLine &) {
             // Saves a custom formula for the selected city, which changes what the run would
             // compute.
             c.saveCustomFormula({0, "湖北", "武汉", 4369, "3000", "0.8", "", "10", "0.7"}, false);
         }},
        {"segment modified",
         [](CalculatorPresenter &, DetailedLine &l) {
             SegmentForm m = l.modifyForm(1);
             m.length = "150";
             ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 1, m).accepted);
         }},
        {"segment deleted", [](CalculatorPresenter &, DetailedLine &l) { l.deleteSegment(2); }},
        {"segments moved", [](CalculatorPresenter &, DetailedLine &l) { l.moveSegmentDown(1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh line for each case. The reference from the previous iteration is dead after this
        // call.
        DetailedLine &l = line();
        add(l, "管材4", "120");
        add(l, "管材4", "80");
        l.runInitial();
        ASSERT_TRUE(l.resultsCurrent());
        EXPECT_TRUE(l.exportBlocker().isEmpty());
        c.change(*presenter, l);
        EXPECT_FALSE(l.resultsCurrent());
        // The status line and the export blocker carry the same out-of-date text.
        EXPECT_EQ(l.statusText(), "结果已过期，请重新计算");
        EXPECT_EQ(l.exportBlocker(), "结果已过期，请重新计算");
        view.messages.clear();
        EXPECT_FALSE(l.exportWorkbook(dir.filePath("stale.xlsx")));
        // The refused export reports only the blocker text, as a hint.
        EXPECT_EQ(view.messages, QStringList{"提示: 结果已过期，请重新计算"});
        EXPECT_FALSE(QFile::exists(dir.filePath("stale.xlsx")));
        l.runRecalculation();
        EXPECT_TRUE(l.resultsCurrent()) << l.lastStop().toStdString();
        // The results record the city they were computed for, and after the recalculation it is
        // the presenter's current city.
        EXPECT_EQ(l.resultBasis().city, presenter->state().city.selectedText());
    }
}

// isModified tracks unsaved work. Adding and a design run set it, while saving, loading and
// clearing reset it. filePath is the absolute path of the last save or load, and clearAll empties
// it.
TEST_F(DetailedLineTest, UnsavedWorkIsKnownUntilSavedOrLoaded)
{
    DetailedLine &l = line();
    EXPECT_FALSE(l.isModified());
    add(l, "管材4", "120");
    EXPECT_TRUE(l.isModified());
    EXPECT_TRUE(l.filePath().isEmpty());
    ASSERT_TRUE(l.saveData(dir.filePath("work")));
    EXPECT_FALSE(l.isModified());
    // The ".txt" added by saveData is part of the remembered path, stored absolute.
    EXPECT_EQ(l.filePath(), QFileInfo(dir.filePath("work.txt")).absoluteFilePath());
    l.runRecalculation(); // computes what the inputs give: nothing the user chose changes
    EXPECT_FALSE(l.isModified());
    l.runInitial(); // chooses the sizes: part of the work
    EXPECT_TRUE(l.isModified());
    ASSERT_TRUE(l.loadData(dir.filePath("work.txt")));
    EXPECT_FALSE(l.isModified());
    l.clearAll();
    EXPECT_FALSE(l.isModified());
    EXPECT_TRUE(l.filePath().isEmpty());
}

// A data file computes with its own city or not at all; the command line may name another.
TEST_F(DetailedLineTest, AFileNamesACityTheCatalogueHolds)
{
    // A single 1.20 row with material 管材4 and length 30. That length tells a loaded file apart
    // from the line's own 120 m segment.
    const QString row = "30|0.1|0|3|0|0|0|0.65|0|0|0|0|管材4|0|0|0|0||0|0|10|0|0|0";
    // Writes a GBK data file that names the given province and city, which may be empty, and
    // returns its path. The same path is overwritten for each case.
    auto file = [&](const char *province, const char *city) {
        const QString path = dir.filePath("city.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toGbk(QStringLiteral("室外详细计算文件，版本号1.20，\r\n省=%1\r\n市=%2\r\n重现期=5\r\n"
                                     "地面集水时间t1=15\r\n默认管道材质=管材1\r\n按内径计算=-1\r\n默认坡度=4\r\n"
                                     "管段数=1\r\n1=%3\r\n")
                          .arg(QString::fromUtf8(province), QString::fromUtf8(city), row)));
        return path;
    };
    // Each case gives a city rule for readData and the expected result: the single message, or
    // empty when the file loads, and the city selected afterwards.
    const struct {
        const char *province, *city;
        FileCity rule;
        const char *message; // empty when the file loads
        const char *cityAfter;
    } cases[] = {
        {"广东", "不存在", FileCity::KnownIfNamed, "错误: 出错：数据文件中的城市“广东 不存在”不在公式目录中", "武汉"},
        {"火星", "北京", FileCity::Required, "错误: 出错：数据文件中的城市“火星 北京”不在公式目录中", "武汉"},
        {"河北", "石家庄", FileCity::KnownIfNamed, "", "石家庄"},
        {"", "", FileCity::KnownIfNamed, "", "武汉"}, // an old file keeps the window's city
        {"", "", FileCity::Required, "错误: 出错：数据文件没有写明城市（省、市），无法确定暴雨强度公式", "武汉"},
        {"广东", "不存在", FileCity::GivenElsewhere, "", "武汉"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.province) + c.city);
        DetailedLine &l = line();
        add(l, "管材4", "120");
        view.messages.clear();
        const bool loaded = l.readData(file(c.province, c.city), c.rule);
        // The file loads exactly when no message is expected.
        EXPECT_EQ(loaded, *c.message == 0);
        EXPECT_EQ(view.messages.join("|"), QString::fromUtf8(c.message));
        EXPECT_EQ(presenter->state().city.selectedText(), QString::fromUtf8(c.cityAfter));
        // A refused file leaves the 120 m segment. A loaded file replaces it with the file's 30 m
        // row.
        EXPECT_EQ(l.segments()[0].length, loaded ? 30 : 120);
    }
}

namespace {

// Every stored value of two segments, compared bit for bit.
void expectSameBits(const Segment &a, const Segment &b)
{
    // memcmp compares the bytes of each double, so 0.0 and -0.0 count as different and a NaN
    // compares equal to itself, where == would say otherwise in both cases.
    const double Segment::*numbers[] = {&Segment::length,       &Segment::ownArea,           &Segment::transferredArea,
                                        &Segment::returnPeriod, &Segment::concentrationTime, &Segment::flowTime,
                                        &Segment::intensity,    &Segment::runoffCoefficient, &Segment::averageRunoff,
                                        &Segment::unitFlow,     &Segment::extraFlow,         &Segment::designFlow,
                                        &Segment::roughness,    &Segment::ditchWidth,        &Segment::ditchDepth,
                                        &Segment::sideSlope,    &Segment::nominalSize,       &Segment::innerDiameter,
                                        &Segment::slope,        &Segment::velocity,          &Segment::capacity,
                                        &Segment::fall};
    for (const auto field : numbers)
        EXPECT_EQ(std::memcmp(&(a.*field), &(b.*field), sizeof(double)), 0) << a.*field << " / " << b.*field;
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.sizePrefix, b.sizePrefix);
    // The optional values are compared with ==, which also requires both to be set or both unset.
    EXPECT_TRUE(a.upstreamGround == b.upstreamGround);
    EXPECT_TRUE(a.downstreamGround == b.downstreamGround);
    EXPECT_TRUE(a.startDepth == b.startDepth);
}

} // namespace

// 修改 fills the form from the segment: confirming it untouched changes nothing, and a size is the
// catalogue's number, never read back from its label.
TEST_F(DetailedLineTest, ModifyWithoutChangeKeepsEveryStoredValue)
{
    // Writes a custom pipe catalogue into the program folder under the test directory before
    // line() starts the presenter, so the material 小管 with its own sizes is available.
    QDir().mkpath(dir.filePath("program"));
    QFile pipes(dir.filePath("program/自定义管道.ini"));
    ASSERT_TRUE(pipes.open(QIODevice::WriteOnly));
    pipes.write(gbkBytes("[小管]\r\nDiamter=32.5|50\r\nInnerDiamter=30.1|46\r\nPrefix=dn\r\nCrudeRadio=0.009\r\n"
                         "PipeType=塑料管\r\n"));
    pipes.close();
    DetailedLine &l = line();
    add(l, "小管", "12.345", "1234.5");
    add(l, "梯形明沟", "40");
    SegmentForm f = l.modifyForm(1);
    f.runoff = "0.655";
    // size is the index into the material's size list. Index 0 gives the catalogue's first nominal
    // and inner diameters and its prefix, which the checks below confirm.
    f.size = 0;
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 1, f).accepted);
    EXPECT_EQ(l.segments()[0].nominalSize, 32.5);
    EXPECT_EQ(l.segments()[0].innerDiameter, 30.1);
    EXPECT_EQ(l.segments()[0].sizePrefix, "dn");
    EXPECT_EQ(l.grid().cell(1, columnIndex(SheetColumn::Size)), "dn32.5");
    SegmentForm d = l.modifyForm(2);
    d.roughness = "0.0125";
    d.depth = "0.333";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 2, d).accepted);

    // The same round trip is tried before any run and after a recalculation, so fields that a run
    // fills are covered too.
    for (bool calculated : {false, true}) {
        SCOPED_TRACE(calculated);
        if (calculated)
            l.runRecalculation();
        const SegmentList before = l.segments();
        for (int row = 1; row <= 2; ++row) {
            // An untouched form confirmed for every row must leave every stored value
            // bit-identical.
            SegmentForm again = l.modifyForm(row);
            ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, row, again).accepted) << row;
        }
        for (size_t i = 0; i < before.size(); ++i)
            expectSameBits(l.segments()[i], before[i]);
    }
    // The length keeps its three decimals, although the grid shows two, so the form reads the
    // stored value and not the cell.
    EXPECT_EQ(l.segments()[0].length, 12.345);
    EXPECT_EQ(l.segments()[0].runoffCoefficient, 0.655);
    EXPECT_EQ(l.segments()[1].roughness, 0.0125);
    EXPECT_EQ(l.modifyForm(2).roughness, "0.0125");
    EXPECT_EQ(l.modifyForm(1).size, 0);
}

// A segment of slope 0 takes the default of every run, and the sheet shows the slope that run used.
TEST_F(DetailedLineTest, SlopeZeroFollowsTheDefaultSlopeOfEachRun)
{
    // A stored slope of 0 takes the default slope at each run. The grid shows the slope used, and
    // the stored value stays 0.
    DetailedLine &l = line();
    SegmentForm f = l.addForm();
    f.material = material("管材4");
    f.length = "100";
    f.slope = "0";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    const int slope = columnIndex(SheetColumn::Slope), fall = columnIndex(SheetColumn::Fall);
    // Slope is in per mille: over 100 m, 5 gives a fall of 100 × 5 / 1000 = 0.50 m, and 8 gives
    // 0.80 m.
    for (const auto &[typed, shown, drop] : {std::tuple{"5", "5.00", "0.50"}, std::tuple{"8", "8.00", "0.80"}}) {
        // The first pass has no run yet, so only the second pass checks that changing the default
        // outdates the results of the first.
        const bool ranBefore = l.resultsCurrent();
        presenter->setInput(InputBox::Slope, typed);
        if (ranBefore) {
            EXPECT_TRUE(l.resultsOutOfDate()); // the results belong to the old default
        }
        l.runInitial();
        ASSERT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString();
        EXPECT_EQ(l.segments()[0].slope, 0);
        EXPECT_EQ(l.grid().cell(1, slope), shown);
        EXPECT_EQ(l.grid().cell(1, fall), drop);
        // The dialog still offers "0", not the slope the run used.
        EXPECT_EQ(l.modifyForm(1).slope, "0");
    }
    const QString path = dir.filePath("slope.txt");
    ASSERT_TRUE(l.saveData(path));
    ASSERT_TRUE(l.readData(path));
    EXPECT_EQ(l.segments()[0].slope, 0); // saved as "default"
}

// The saver checks the sheet's inputs as the reader does: a file the reader would refuse is never
// written, and the message names the box.
TEST_F(DetailedLineTest, ASaveTheReaderWouldRefuseWritesNothing)
{
    // Each case spoils one header box, expects a refused save that creates no file and one message
    // naming the box, and then restores the box for the next case.
    DetailedLine &l = line();
    add(l, "管材4", "120");
    const QString path = dir.filePath("refused.txt");
    // The cases are an empty return period, zero, a value too small, a value too large, and an
    // empty storm time. The file must not exist after any of them.
    for (const auto &[box, typed] : {std::pair{InputBox::ReturnPeriod, ""}, std::pair{InputBox::ReturnPeriod, "0"},
                                     std::pair{InputBox::ReturnPeriod, "0.001"},
                                     std::pair{InputBox::ReturnPeriod, "5000"}, std::pair{InputBox::StormTime, ""}}) {
        SCOPED_TRACE(typed);
        const QString kept = presenter->input(box);
        presenter->setInput(box, typed);
        view.messages.clear();
        EXPECT_FALSE(l.saveData(path));
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(view.messages.size(), 1);
        EXPECT_TRUE(view.messages[0].contains(box == InputBox::ReturnPeriod ? "重现期“" : "地面集水时间t1“"))
            << view.messages[0].toStdString();
        presenter->setInput(box, kept);
    }
    ASSERT_TRUE(l.saveData(path));
    // With the boxes restored, the same path saves and reads back.
    EXPECT_TRUE(l.readData(path));
}

// A run reads the header boxes by the saver's rule: it never computes from a value the file
// could not hold. The default slope matters only to a sheet that takes it.
TEST_F(DetailedLineTest, ARunRefusesHeaderValuesASaveWouldRefuse)
{
    // A run reads the header boxes under the rules the saver uses. A refused box gives one
    // balloon, pointed at that box, and leaves the results out of date.
    DetailedLine &l = line();
    SegmentForm typed = l.addForm();
    typed.material = material("管材4");
    typed.length = "120";
    typed.slope = "0";
    // The segment's slope of 0 makes the run read the default-slope box. That is why "abc" in that
    // box is refused below.
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, typed).accepted);
    l.runInitial();
    ASSERT_TRUE(l.resultsCurrent());
    const struct {
        InputBox box;
        const char *typed, *balloon;
    } refused[] = {
        {InputBox::StormTime, "0.001", "出错：地面集水时间t1“0.001”应大于0"},
        {InputBox::StormTime, "", "出错：地面集水时间t1“”不是有效的数值"},
        {InputBox::Slope, "abc", "出错：默认坡度“abc”不是有效的数值"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.typed);
        const QString kept = presenter->input(r.box);
        presenter->setInput(r.box, r.typed);
        view.balloons.clear();
        l.runInitial();
        ASSERT_EQ(view.balloons.size(), 1);
        EXPECT_EQ(view.balloons[0].toStdString(), r.balloon);
        // balloonBox tells the view which input box the balloon belongs to.
        EXPECT_EQ(view.balloonBox, r.box);
        EXPECT_FALSE(l.resultsCurrent());
        presenter->setInput(r.box, kept);
    }
    // every segment with its own slope: the default box is not read
    SegmentForm f = l.modifyForm(1);
    f.slope = "5";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 1, f).accepted);
    // With the segment's own slope of 5, no segment takes the default, so "abc" in the box no
    // longer stops the run.
    presenter->setInput(InputBox::Slope, "abc");
    l.runInitial();
    EXPECT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString();
    EXPECT_TRUE(l.resultsCurrent());
}

TEST_F(DetailedLineTest, TotalsGoWithTheRows)
{
    // The totals follow the rows at all times: "0.00" with no rows, after the rows are deleted one
    // by one, and after clearAll.
    DetailedLine &l = line();
    EXPECT_EQ(l.totalLengthText(), "0.00");
    EXPECT_EQ(l.totalAreaText(), "0.00");
    add(l, "管材4", "120");
    add(l, "管材4", "80");
    l.runInitial();
    EXPECT_EQ(l.totalLengthText(), "200.00");
    // The first delete moves the second segment to row 1, so the same row is deleted twice.
    l.deleteSegment(1);
    l.deleteSegment(1);
    EXPECT_EQ(l.totalLengthText(), "0.00");
    EXPECT_EQ(l.totalAreaText(), "0.00");
    add(l, "管材4", "120");
    l.runInitial();
    l.clearAll();
    EXPECT_EQ(l.totalLengthText(), "0.00");
    EXPECT_EQ(l.totalAreaText(), "0.00");
}

// Each kind of edit is taken back by undo and made again by redo.
TEST_F(DetailedLineTest, UndoRestoresTheSheetAfterEachKindOfEdit)
{
    // Each kind of edit is checked from the same three-segment start. The edit is undone, redone
    // and undone again before the next one runs.
    DetailedLine &l = line();
    add(l, "管材4", "120");
    add(l, "管材4", "80");
    add(l, "矩形明沟", "60");
    // Snapshots every grid row, header included, so any change in a cell shows.
    auto rows = [&l] {
        QVector<QStringList> r;
        for (int i = 0; i < l.grid().rowCount(); ++i)
            r << l.grid().row(i);
        return r;
    };
    const std::pair<const char *, std::function<void()>> edits[] = {
        {"add", [&] { add(l, "管材4", "33"); }},
        {"modify",
         [&] {
             SegmentForm f = l.modifyForm(2);
             f.length = "99";
             ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 2, f).accepted);
         }},
        {"insert",
         [&] {
             SegmentForm f = l.addForm();
             f.material = material("管材4");
             ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Insert, 1, f).accepted);
         }},
        {"delete", [&] { l.deleteSegment(2); }},
        {"move", [&] { EXPECT_EQ(l.moveSegmentDown(1), 2); }},
        {"clear", [&] { l.clearAll(); }},
        {"network options",
         [&] {
             NetworkForm n = l.networkForm();
             n.minimumCover = "1.5";
             ASSERT_TRUE(l.confirmNetworkOptions(n).isEmpty());
         }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        const QVector<QStringList> before = rows();
        const NetworkOptions options = l.networkOptions();
        edit();
        const QVector<QStringList> after = rows();
        const NetworkOptions changed = l.networkOptions();
        // Every edit has to change something, either the rows or the options, so that undoing it
        // can be seen.
        EXPECT_TRUE(after != before || !(changed == options));
        ASSERT_TRUE(l.undo());
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(l.networkOptions(), options);
        // Undo does not return the line to a saved state, so the work stays modified.
        EXPECT_TRUE(l.isModified());
        ASSERT_TRUE(l.redo());
        EXPECT_EQ(rows(), after);
        EXPECT_EQ(l.networkOptions(), changed);
        // The third step, an undo, restores the three starting segments for the next edit.
        ASSERT_TRUE(l.undo());
    }
    EXPECT_EQ(l.segments().size(), 3u);
    EXPECT_FALSE(l.redo() && l.redo()); // one step was redone; the next edit's were undone
}

// The copy for spreadsheets: ids and texts as text cells, failing cells marked.
TEST_F(DetailedLineTest, CopyAsHtmlKeepsIdsAsTextAndMarksFailingCells)
{
    // The HTML copy marks id cells as text so spreadsheets keep ids such as 1-2 as typed, and it
    // styles the cells that break a rule.
    DetailedLine &l = line();
    add(l, "管材4", "120");
    SegmentForm f = l.addForm();
    f.material = material("管材4");
    f.length = "80";
    // Confirmation accepts a runoff above 1. The run's check then flags it, and the copy colours
    // that cell.
    f.runoff = "1.5"; // above 1: the ψ rule marks it
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    l.runInitial();
    ASSERT_TRUE(l.resultsCurrent());
    const QString html = l.copyHtml({});
    EXPECT_TRUE(html.contains("<table"));
    EXPECT_TRUE(html.contains("<td style=\"mso-number-format:'\\@';\">1-2</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td style=\"color:#9c0006;background:#ffc7ce;font-weight:bold;\">1.500</td>"))
        << html.toStdString();
    // One header row plus two segment rows. Copying only row 2 leaves the header and one row.
    EXPECT_EQ(html.count("<tr>"), 3);
    EXPECT_EQ(l.copyHtml({2}).count("<tr>"), 2);
}

// 排水能力重现期 is a column of the results: the flow of the segment's own t, ψ, area and extra
// flow at P* equals its capacity, by the sheet's formula and by a city rule that changes formula
// with P; the search leaves the results, the formula on screen and the data file as they were.
TEST_F(DetailedLineTest, TheCapacityReturnPeriodColumnInvertsTheSheetsFormula)
{
    // The capacity return period is the P at which the segment's flow equals its capacity. It is
    // checked against the Wuhan formula inverted by hand, is never written to the data file, and
    // stays consistent under a city whose formula changes at P = 10.
    DetailedLine &l = line();
    add(l, "管材4", "120");
    add(l, "管材4", "80", "5000");
    add(l, "矩形明沟", "60");
    l.runInitial();
    ASSERT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString();
    const int column = columnIndex(SheetColumn::CapacityPeriod);
    EXPECT_TRUE(l.sheetHeaders().value(column).contains(QStringLiteral("能力重现期")));
    // Unit flow that fills the pipe: the capacity less the extra flow, divided by the average
    // runoff times the total area it drains.
    const auto wanted = [](const Segment &s) { // q per unit area that fills the pipe, L/s·ha
        return (s.capacity - s.extraFlow) / (s.averageRunoff * (s.ownArea + s.transferredArea));
    };
    int found = 0;
    for (size_t i = 0; i < l.segments().size(); ++i) {
        const Segment &s = l.segments()[i];
        // 武汉: q = 2001(1 + 0.811 lg P)/(t + 8)^0.711
        const double byHand = std::pow(10, (wanted(s) * std::pow(s.concentrationTime + 8, 0.711) / 2001 - 1) / 0.811);
        const QString cell = l.grid().cell(int(i) + 1, column);
        if (byHand > 1000) {
            // Above 1000 the cell gives no number but the text "> 1 000".
            EXPECT_EQ(cell, "> 1 000") << i;
        } else {
            ++found;
            // Tolerance is 0.5 % of the value, with a floor of 0.006 for small values.
            EXPECT_NEAR(cell.toDouble(), byHand, std::max(0.005 * byHand, 0.006)) << i << " " << cell.toStdString();
        }
    }
    // At least one segment must fall within range, or the by-hand comparison would check nothing.
    EXPECT_GT(found, 0);
    EXPECT_TRUE(l.resultsCurrent());

    // the column is computed, never saved: the file reads back to the same cells
    const QString path = dir.filePath("line.txt");
    ASSERT_TRUE(l.saveData(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    for (size_t i = 0; i < l.segments().size(); ++i) {
        const QString cell = l.grid().cell(int(i) + 1, column);
        // Only numeric cells are looked for. A cell such as "> 1 000" could not appear as a field
        // anyway.
        if (cell.at(0).isDigit()) {
            EXPECT_FALSE(bytes.contains(("|" + cell + "|").toLatin1())) << cell.toStdString();
        }
    }
    const QVector<QStringList> before = l.sheetRows();
    l.clearAll();
    ASSERT_TRUE(l.readData(path));
    // A file that has just been read has no results yet, so the computed column is empty until the
    // next run.
    EXPECT_TRUE(l.grid().cell(1, column).isEmpty()); // read, not yet calculated
    l.runRecalculation();
    EXPECT_EQ(l.sheetRows(), before);

    // 条件市 takes 1000/(t + 10)^0.7 up to P = 10 and 2000/(t + 12)^0.8 above: the flow jumps at 10 a
    select("重庆", "条件市");
    l.runInitial();
    ASSERT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString();
    const QString formulaShown = presenter->state().formulas.items.value(presenter->state().formulas.index);
    for (size_t i = 0; i < l.segments().size(); ++i) {
        const Segment &s = l.segments()[i];
        const double low = 1000 / std::pow(s.concentrationTime + 10, 0.7),
                     high = 2000 / std::pow(s.concentrationTime + 12, 0.8);
        const QString cell = l.grid().cell(int(i) + 1, column);
        // The flow does not depend on P on either side of 10. Capacity below the low flow is
        // exceeded at any P ("< 0.1"). Capacity between the two flows is first reached at the jump
        // ("10.00"). Capacity above the high flow is never reached ("> 1 000").
        const char *expected = wanted(s) < low ? "< 0.1" : wanted(s) < high ? "10.00" : "> 1 000";
        EXPECT_EQ(cell, expected) << i << " low " << low << " high " << high << " wanted " << wanted(s);
    }
    EXPECT_TRUE(l.resultsCurrent());
    // Searching for P* does not change the formula shown in the presenter.
    EXPECT_EQ(presenter->state().formulas.items.value(presenter->state().formulas.index), formulaShown);
    EXPECT_TRUE(view.messages.filter(QStringLiteral("出错")).isEmpty()) << view.messages.join('|').toStdString();
}

// A node's coordinates are the node's, whichever segment's dialog gives them; they are undone as
// any other edit, kept in the data file and compared with the lengths after a run.
TEST_F(DetailedLineTest, NodeCoordinatesGoThroughTheDialogUndoAndFile)
{
    // Coordinates belong to a node and not to a segment row. Confirming a dialog writes them to
    // the node, undo restores them, the file keeps them, and a run compares them with the lengths.
    DetailedLine &l = line();
    SegmentForm f = l.addForm();
    f.material = material("管材4");
    f.length = "51.1";
    f.upstreamNode = "Y1";
    f.downstreamNode = "Y2";
    f.upstreamX = "3512345.120";
    f.upstreamY = "-512345.5";
    f.downstreamX = "3512375.12";
    f.downstreamY = "-512305.5";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    // The X text is rewritten in its shortest form, as the other numeric fields are.
    EXPECT_EQ(f.upstreamX, "3512345.12");
    EXPECT_EQ(l.coordinates().value("Y1"), (PlanPoint{3512345.12, -512345.5}));
    // the next segment starts at Y2, its empty fields leaving Y2 where it is; its dialog then shows
    // Y2's place, and moving it moves it for both
    SegmentForm g = l.addForm();
    g.material = material("管材4");
    g.length = "30";
    g.upstreamNode = "Y2";
    g.downstreamNode = "Y3";
    // The fields are left empty, so Y2 keeps the place that the first segment gave it.
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, g).accepted);
    EXPECT_EQ(l.modifyForm(2).upstreamX, "3512375.12");
    EXPECT_TRUE(l.modifyForm(2).downstreamX.isEmpty());
    SegmentForm moved = l.modifyForm(2);
    moved.upstreamX = "3512376";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 2, moved).accepted);
    // Row 1 ends at Y2, so moving Y2 from row 2's dialog moves it in row 1's form too.
    EXPECT_EQ(l.modifyForm(1).downstreamX, "3512376");
    ASSERT_TRUE(l.undo());
    EXPECT_EQ(l.coordinates().value("Y2").x, 3512375.12);
    // emptied fields take the node's coordinates away
    SegmentForm cleared = l.modifyForm(2);
    cleared.upstreamX.clear();
    cleared.upstreamY.clear();
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 2, cleared).accepted);
    // Clearing both fields removes Y2 from the coordinates map altogether, rather than storing it
    // at 0, 0.
    EXPECT_FALSE(l.coordinates().contains("Y2"));
    ASSERT_TRUE(l.undo());
    // a node renamed in the dialog takes the fields as they are: here empty, so Y5 gets no place
    SegmentForm renamed = l.modifyForm(2);
    renamed.downstreamNode = "Y5";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Modify, 2, renamed).accepted);
    EXPECT_FALSE(l.coordinates().contains("Y5"));
    // Only Y1 and Y2 remain: the rename gave Y5 no place and did not copy Y3's empty fields
    // anywhere.
    EXPECT_EQ(l.coordinates().size(), 2);
    ASSERT_TRUE(l.undo());

    // Refusals specific to coordinates: Y without X, an unparsable X, an X out of range, and
    // coordinates on a node with no name.
    const struct {
        SegmentField field;
        QString SegmentForm::*text;
        const char *typed, *balloon;
    } bad[] = {
        {SegmentField::UpstreamY, &SegmentForm::upstreamY, "", "出错：[Y坐标]应与X坐标同时填写，请检查！"},
        {SegmentField::UpstreamX, &SegmentForm::upstreamX, "1.2.3", "出错：[X坐标]数值有误，请检查！"},
        {SegmentField::UpstreamX, &SegmentForm::upstreamX, "-100000001",
         "出错：[X坐标]应在-100000000～100000000之间，请检查！"},
        {SegmentField::UpstreamNode, &SegmentForm::upstreamNode, "",
         "出错：[上游井号]给出坐标的检查井须有井号，请检查！"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.balloon);
        SegmentForm h = l.modifyForm(1);
        h.*(b.text) = QString::fromUtf8(b.typed);
        const SegmentConfirmation r = l.confirmSegment(SegmentDialogMode::Modify, 1, h);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.badField, b.field);
        EXPECT_EQ(r.balloon.toStdString(), b.balloon);
        // Every refusal leaves Y1 where it was.
        EXPECT_EQ(l.coordinates().value("Y1"), (PlanPoint{3512345.12, -512345.5}));
    }

    // 51.1 m against 50 m between Y1 and Y2 is listed, the length kept
    l.runInitial();
    ASSERT_TRUE(l.lastStop().isEmpty()) << l.lastStop().toStdString();
    int listed = 0;
    for (const SegmentCheck &c : l.checks())
        if (c.rule == SegmentRule::PlanLength) {
            ++listed;
            EXPECT_EQ(c.segment, 0);
        }
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(l.segments()[0].length, 51.1);

    const QString path = dir.filePath("coordinates.txt");
    ASSERT_TRUE(l.saveData(path));
    QStringList lines;
    ASSERT_TRUE(readTextLines(path, lines));
    // A file with coordinates is written under version 1.40.
    EXPECT_TRUE(lines[0].contains("版本号1.40"));
    const NodeCoordinates saved = l.coordinates();
    l.clearAll();
    EXPECT_TRUE(l.coordinates().isEmpty());
    ASSERT_TRUE(l.readData(path));
    EXPECT_EQ(l.coordinates(), saved);
}

TEST_F(DetailedLineTest, ImportedCoordinatesAreOneStepOfUndo)
{
    // Importing coordinates from a CSV file is one undo step. Names not in the table are reported
    // and skipped, and a file with any bad value imports nothing.
    DetailedLine &l = line();
    SegmentForm f = l.addForm();
    f.material = material("管材4");
    f.upstreamNode = "Y1";
    f.downstreamNode = "Y2";
    ASSERT_TRUE(l.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    const QString csv = dir.filePath("coordinates.csv");
    // The first line is a header. Y9 is in the file but not in the table, so only two nodes are
    // imported.
    writeFileAtomically(csv, joinGbkLines({"井号,X,Y", "Y1,10,20", "Y2,40,60", "Y9,0,0"}));
    ASSERT_TRUE(l.importCoordinates(csv));
    EXPECT_EQ(l.coordinates().value("Y2"), (PlanPoint{40, 60}));
    EXPECT_EQ(view.messages.last(), "提示: 已导入2个检查井的坐标；以下井号不在计算表中，没有导入：“Y9”");
    EXPECT_TRUE(l.isModified());
    // A single undo removes every imported coordinate, and a single redo restores both.
    ASSERT_TRUE(l.undo());
    EXPECT_TRUE(l.coordinates().isEmpty());
    ASSERT_TRUE(l.redo());
    EXPECT_EQ(l.coordinates().size(), 2);

    // No header this time, and the second line's X is unparsable.
    writeFileAtomically(csv, joinGbkLines({"Y1,1,2", "Y2,x,3"}));
    EXPECT_FALSE(l.importCoordinates(csv));
    EXPECT_EQ(view.messages.last(), "错误: 出错：坐标文件有误：第2行X坐标“x”不是有效的数值，没有导入坐标");
    // Y1 keeps 10, 20 rather than the file's 1, 2: the bad second line stops the whole import.
    EXPECT_EQ(l.coordinates().value("Y1"), (PlanPoint{10, 20}));
}
