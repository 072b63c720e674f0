/*
 * Holds the detailed line's table of segments, the plan coordinates of its named nodes and its
 * network options, and edits them through segment forms, delete, move, clear and a bounded
 * undo/redo of whole-sheet snapshots. The segment-editing methods take an undo snapshot before
 * changing the sheet and call tableChanged afterwards, which drops the profile and marks the sheet
 * as edited since the last run and as modified. runChain drives the presenter once per segment
 * through an adapter, then stores totals, capacity return periods, checks and the profile. It
 * records the panel inputs it ran on, so any later change to them makes the results stale. Saving,
 * reading, coordinate import and workbook, text or HTML output build on that state, and output is
 * refused unless the results are current.
 */
#include "presenter/DetailedLine.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/OutputPath.h"
#include "detail/CapacityPeriod.h"
#include "detail/DetailDataFile.h"
#include "detail/DetailWorkbook.h"
#include "detail/SegmentChecks.h"
#include "detail/SegmentChain.h"
#include "detail/SegmentRules.h"
#include "drainage/DitchKinds.h"

#include <QDate>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const QString kError = QStringLiteral("错误");
const QString kNotice = QStringLiteral("提示");
// readData compares a thrown message with this exact text and shows it without the "出错：" prefix
// that other read errors get.
const QString kNotDetailFile = QStringLiteral("该文件不是室外详细计算数据文件！！");

// The chain's view of the CalculatorPresenter: its driver, run per segment.
class CalculatorDriver : public SegmentDriver {
public:
    // Holds only a reference: the driver is a local of runChain and lives no longer than that one
    // run.
    explicit CalculatorDriver(CalculatorPresenter &c) : m_presenter(c) {}
    bool readInputs() override { return m_presenter.readDetailedInputs(); }
    bool calculate(const std::function<void(CalculationRecord &)> &setInputs, bool &told) override
    {
        return m_presenter.calculateSegment(setInputs, told);
    }
    // The presenter's record, where calculateSegment leaves each segment's results for the chain
    // to read.
    const CalculationRecord &record() const override { return m_presenter.record(); }

private:
    CalculatorPresenter &m_presenter;
};

} // namespace

DetailedLine::DetailedLine(CalculatorPresenter &presenter, CalculatorView *view) : m_presenter(presenter), m_view(view)
{
}

// Rows are 1-based, so grid row r shows m_segments[r - 1]. The inner-diameter choice decides how
// the size columns are drawn.
void DetailedLine::fill(int first, int last)
{
    m_grid.fillRows(m_segments, first, last, m_presenter.state().byInnerDiameter);
}

// A new segment's defaults come from the main panel: the selected material and the texts of the
// slope, P and ditch width and roughness boxes.
SegmentForm DetailedLine::addForm() const
{
    SegmentForm f;
    f.material = m_presenter.state().pipes.index;
    f.slope = m_presenter.input(InputBox::Slope);
    f.returnPeriod = m_presenter.input(InputBox::ReturnPeriod);
    f.width = m_presenter.input(InputBox::DitchWidth);
    f.roughness = m_presenter.input(InputBox::DitchRoughness);
    return f;
}

// Returns an empty list when no material is selected or the material is a ditch. Otherwise it
// gives one entry per catalogue diameter: the label with the material's prefix, the nominal size
// and the inner diameter. When the inner list is shorter, the inner diameter is parsed from an
// empty text.
SizeItems DetailedLine::sizeItems(int material) const
{
    SizeItems s;
    const QString name = m_presenter.state().pipes.items.value(material);
    if (name.isEmpty() || isDitch(name))
        return s;
    try {
        const PipeMaterial m = m_presenter.pipeCatalogue().readMaterial(name);
        for (int k = 0; k < m.diameters.size(); ++k) {
            double nominal = 0, inner = 0;
            parseNumber(m.diameters[k], nominal);
            parseNumber(m.innerDiameters.value(k), inner);
            s.items << m.prefix + m.diameters[k];
            s.nominalSizes << nominal;
            s.innerDiameters << inner;
        }
        s.prefix = m.prefix;
    } catch (const CalcError &) {
        // a material without a size list offers no size
    }
    return s;
}

// Builds the dialog's texts from the stored segment; a row outside 1..size gives a default form.
// The area is stored in ha and shown in m², so 0.25 ha reads "2500". A material that is no longer
// in the list falls back to the panel's current material.
SegmentForm DetailedLine::modifyForm(int row) const
{
    SegmentForm f;
    if (row < 1 || row > int(m_segments.size()))
        return f;
    // every field from the segment itself, so a field nobody touches reads back as it was
    const Segment &s = m_segments[size_t(row - 1)];
    const QStringList &items = m_presenter.state().pipes.items;
    f.length = generalNumberText(s.length);
    f.area = generalNumberText(s.ownArea * 10000);
    f.runoff = generalNumberText(s.runoffCoefficient);
    f.returnPeriod = generalNumberText(s.returnPeriod);
    f.slope = generalNumberText(s.slope);
    f.extraFlow = generalNumberText(s.extraFlow);
    const QString material = s.material.trimmed();
    f.material = int(items.indexOf(material));
    if (f.material < 0 && !items.isEmpty())
        f.material = m_presenter.state().pipes.index;
    const QString name = items.value(f.material);
    if (isDitch(name)) {
        f.roughness = generalNumberText(s.roughness);
        if (isTrapezoidDitch(name))
            f.sideSlope = generalNumberText(s.sideSlope);
        f.width = generalNumberText(s.ditchWidth);
        // A ditch depth of 0 is shown as an empty field.
        f.depth = s.ditchDepth != 0 ? generalNumberText(s.ditchDepth) : QString();
    } else if (s.nominalSize != 0) {
        const SizeItems sizes = sizeItems(f.material);
        // Matches the size by exact equality of the nominal size. When no entry matches, f.size
        // keeps its default.
        for (int k = 0; k < sizes.nominalSizes.size() && f.size < 0; ++k)
            if (sizes.nominalSizes[k] == s.nominalSize)
                f.size = k;
    }
    // An absent profile number shows as an empty field.
    auto text = [](const std::optional<double> &v) { return v ? generalNumberText(*v) : QString(); };
    f.upstreamNode = s.upstreamNode;
    f.downstreamNode = s.downstreamNode;
    f.upstreamGround = text(s.upstreamGround);
    f.downstreamGround = text(s.downstreamGround);
    f.startDepth = text(s.startDepth);
    // Fills the coordinate fields only for a named node found in m_coordinates; otherwise the
    // fields stay empty.
    auto place = [this](const QString &node, QString &x, QString &y) {
        if (const auto it = m_coordinates.constFind(node.trimmed());
            !node.trimmed().isEmpty() && it != m_coordinates.constEnd()) {
            x = generalNumberText(it->x);
            y = generalNumberText(it->y);
        }
    };
    place(s.upstreamNode, f.upstreamX, f.upstreamY);
    place(s.downstreamNode, f.downstreamX, f.downstreamY);
    return f;
}

// Checks the fields in a fixed order and stops at the first bad one, leaving result.badField and
// result.balloon set and accepted unset. Only when every check passes does it write into the
// segment list, so a refused form changes nothing and takes no undo step.
SegmentConfirmation DetailedLine::confirmSegment(SegmentDialogMode mode, int row, SegmentForm &form)
{
    SegmentConfirmation result;
    // every field by its row of the rule table, as segmentInputProblem and the data file check it
    auto refuse = [&result](SegmentField field, const QString &balloon) {
        result.badField = field;
        result.balloon = balloon;
        return false;
    };
    // scale: the unit's factor to the rule's unit (m2 → ha, km → m), applied before the range
    auto checked = [&](QString &text, SegmentField field, SegmentInput input, double &value, double scale = 1) {
        const InputRule &rule = segmentInputRule(input);
        if (!parseNumber(text, value))
            return refuse(field, notANumberBalloon(rule));
        text = generalNumberText(value);
        if (!ruleBreach(rule, value * scale).isEmpty())
            return refuse(field, ruleBalloon(rule, value * scale));
        return true;
    };
    const QString material = m_presenter.state().pipes.items.value(form.material);
    const bool ditch = isDitch(material);
    const bool trapezoid = isTrapezoidDitch(material);
    double length = 0, area = 0, runoff = 0, slope = 0, extra = 0, width = 0, roughness = 0, sideSlope = 0;
    double returnPeriod = 0, depth = 0;
    // The order of these calls decides which bad field is reported when several are wrong.
    if (!checked(form.length, SegmentField::Length, SegmentInput::Length, length, form.lengthInKm ? 1000 : 1) ||
        !checked(form.area, SegmentField::Area, SegmentInput::Area, area, form.areaInHectares ? 1 : 1e-4) ||
        !checked(form.runoff, SegmentField::Runoff, SegmentInput::Runoff, runoff) ||
        !checked(form.slope, SegmentField::Slope, SegmentInput::Slope, slope) ||
        !checked(form.extraFlow, SegmentField::ExtraFlow, SegmentInput::ExtraFlow, extra))
        return result;
    // Width and roughness are checked only for ditches, and the side slope only for trapezoid
    // ditches; other materials leave those fields unread.
    if (ditch && (!checked(form.width, SegmentField::Width, SegmentInput::DitchWidth, width) ||
                  !checked(form.roughness, SegmentField::Roughness, SegmentInput::Roughness, roughness)))
        return result;
    if (trapezoid && !checked(form.sideSlope, SegmentField::SideSlope, SegmentInput::SideSlope, sideSlope))
        return result;
    if (!checked(form.returnPeriod, SegmentField::ReturnPeriod, SegmentInput::ReturnPeriod, returnPeriod))
        return result;
    // The depth is checked only when modifying a ditch. Add and Insert set it to 0 further down.
    if (mode == SegmentDialogMode::Modify && ditch &&
        !checked(form.depth, SegmentField::Depth, SegmentInput::DitchDepth, depth))
        return result;
    // the profile's numbers may stay empty: then the segment has none
    std::optional<double> upstreamGround, downstreamGround, startDepth;
    // A field left empty passes and leaves its optional value absent. A filled one must pass the
    // same range check as a required field.
    auto optionalField = [&](QString &text, SegmentField field, SegmentInput input, std::optional<double> &value) {
        text = text.trimmed();
        if (text.isEmpty())
            return true;
        double v = 0;
        if (!checked(text, field, input, v))
            return false;
        value = v;
        return true;
    };
    if (!optionalField(form.upstreamGround, SegmentField::UpstreamGround, SegmentInput::UpstreamGround,
                       upstreamGround) ||
        !optionalField(form.downstreamGround, SegmentField::DownstreamGround, SegmentInput::DownstreamGround,
                       downstreamGround) ||
        !optionalField(form.startDepth, SegmentField::StartDepth, SegmentInput::StartDepth, startDepth))
        return result;
    form.upstreamNode = form.upstreamNode.trimmed();
    form.downstreamNode = form.downstreamNode.trimmed();
    // Two empty node names are allowed; only a named node may not be its own downstream node.
    if (!form.upstreamNode.isEmpty() && form.upstreamNode == form.downstreamNode) {
        result.badField = SegmentField::DownstreamNode;
        result.balloon = QStringLiteral("出错：[下游井号]与上游井号相同，请检查！");
        return result;
    }
    // a node's plan coordinates: both or neither, and only for a node with a name
    struct NodePlace {
        const QString &node;
        QString &x, &y;
        SegmentField xField, yField, nodeField;
        const char *nodeLabel;
        std::optional<double> xValue, yValue;
    };
    // Holds references into form, so the trimmed names and the parsed coordinates are reused by
    // the coordinate update after the segment is written.
    NodePlace places[] = {
        {form.upstreamNode,
         form.upstreamX,
         form.upstreamY,
         SegmentField::UpstreamX,
         SegmentField::UpstreamY,
         SegmentField::UpstreamNode,
         "上游井号",
         {},
         {}},
        {form.downstreamNode,
         form.downstreamX,
         form.downstreamY,
         SegmentField::DownstreamX,
         SegmentField::DownstreamY,
         SegmentField::DownstreamNode,
         "下游井号",
         {},
         {}},
    };
    for (NodePlace &p : places) {
        if (!optionalField(p.x, p.xField, SegmentInput::CoordinateX, p.xValue) ||
            !optionalField(p.y, p.yField, SegmentInput::CoordinateY, p.yValue))
            return result;
        // Exactly one coordinate given: the balloon points at the missing one.
        if (p.xValue.has_value() != p.yValue.has_value()) {
            result.badField = p.xValue ? p.yField : p.xField;
            result.balloon = missingCoordinateBalloon(p.xValue ? SegmentInput::CoordinateY : SegmentInput::CoordinateX);
            return result;
        }
        if (p.xValue && p.node.isEmpty()) {
            result.badField = p.nodeField;
            result.balloon =
                QStringLiteral("出错：[%1]给出坐标的检查井须有井号，请检查！").arg(QString::fromUtf8(p.nodeLabel));
            return result;
        }
    }
    const int count = int(m_segments.size());
    // Modify and Insert need an existing row. Add ignores row and appends.
    if ((mode != SegmentDialogMode::Add) && (row < 1 || row > count))
        return result;

    // Taken before the insert, so fill can redraw from the inserted row down to this old row
    // count, which covers the rows that moved down.
    const int rowsBefore = m_grid.rowCount();
    // The snapshot is taken before the push_back or insert, so an undo removes the new segment
    // again.
    rememberForUndo();
    // what the form showed and the segment held, for the fields the user left as they were
    const SegmentForm shown = mode == SegmentDialogMode::Modify ? modifyForm(row) : SegmentForm{};
    const Segment before = mode == SegmentDialogMode::Modify ? m_segments[size_t(row - 1)] : Segment{};
    // s is taken only after push_back or insert, since either can reallocate the vector.
    Segment *s = nullptr;
    int target = 0;
    switch (mode) {
    case SegmentDialogMode::Add:
        m_segments.push_back(Segment{});
        target = count + 1;
        s = &m_segments.back();
        break;
    case SegmentDialogMode::Modify:
        target = row;
        s = &m_segments[size_t(row - 1)];
        break;
    case SegmentDialogMode::Insert:
        target = row;
        // Inserts before index row - 1. A drawn branch at that index or later moves down with its
        // segment.
        s = &*m_segments.insert(m_segments.begin() + (row - 1), Segment{});
        if (m_drawnBranch >= row - 1) // the chosen branch keeps its segment
            ++m_drawnBranch;
        break;
    }
    // Stored in m and ha: 1.2 km becomes 1200, and 2500 m² becomes 0.25.
    s->length = form.lengthInKm ? length * 1000 : length;
    s->ownArea = form.areaInHectares ? area : area / 10000;
    s->returnPeriod = returnPeriod;
    s->runoffCoefficient = runoff;
    s->extraFlow = extra;
    s->material = material;
    if (ditch) {
        s->sideSlope = trapezoid ? sideSlope : 0;
        s->roughness = roughness;
        s->ditchWidth = width;
        s->ditchDepth = 0;
    }
    // In Modify, a pipe's size changes only when the chosen index is valid and the material or the
    // nominal size differs from what was stored. Choosing the same size keeps the stored prefix
    // and inner diameter. Add and Insert leave a new pipe without a size, with nominal and inner
    // diameter 0.
    if (mode == SegmentDialogMode::Modify) {
        if (ditch) {
            s->ditchWidth = width;
            s->ditchDepth = depth;
        } else if (form.size >= 0) {
            const SizeItems sizes = sizeItems(form.material);
            // the size as the catalogue holds it, never read back from its label ("dn32.5")
            if (form.size < sizes.items.size() &&
                (before.material.trimmed() != material || before.nominalSize != sizes.nominalSizes[form.size])) {
                s->sizePrefix = sizes.prefix;
                s->nominalSize = sizes.nominalSizes[form.size];
                s->innerDiameter = sizes.innerDiameters.value(form.size);
            }
        }
    } else if (ditch) {
        s->ditchDepth = 0;
    } else {
        s->nominalSize = 0;
        s->innerDiameter = 0;
    }
    s->slope = slope;
    s->upstreamNode = form.upstreamNode;
    s->downstreamNode = form.downstreamNode;
    s->upstreamGround = upstreamGround;
    s->downstreamGround = downstreamGround;
    s->startDepth = startDepth;
    // Runs after every assignment, so the stored values it restores override the parsed ones.
    if (mode == SegmentDialogMode::Modify)
        keepUntouched(*s, before, form, shown);
    // the node's coordinates are shared by every segment naming it; a text as it was shown keeps
    // the stored value bit for bit, and only fields that showed a node's place take it away when
    // emptied (a new segment's empty fields leave a known node where it is)
    const QString *shownPlaces[2][3] = {{&shown.upstreamNode, &shown.upstreamX, &shown.upstreamY},
                                        {&shown.downstreamNode, &shown.downstreamX, &shown.downstreamY}};
    // Coordinates live per node, not per segment, so inserting a pair here moves that node for
    // every segment that names it. For example, changing a segment's downstream node from A to B
    // with its coordinate fields left empty leaves B's stored place as it was. sameNode is false
    // there, so nothing is removed.
    for (int k = 0; k < 2; ++k) {
        const NodePlace &p = places[k];
        if (p.node.isEmpty())
            continue;
        const bool sameNode = mode == SegmentDialogMode::Modify && p.node == shownPlaces[k][0]->trimmed();
        if (sameNode && p.x == *shownPlaces[k][1] && p.y == *shownPlaces[k][2])
            continue;
        if (p.xValue)
            m_coordinates.insert(p.node, PlanPoint{*p.xValue, *p.yValue});
        else if (sameNode)
            m_coordinates.remove(p.node);
    }
    // Add and Modify redraw only their own row. Insert redraws every row from the new one down.
    switch (mode) {
    case SegmentDialogMode::Add:
        fill(target, target);
        break;
    case SegmentDialogMode::Modify:
        fill(target, target);
        break;
    case SegmentDialogMode::Insert:
        fill(target, rowsBefore);
        break;
    }
    tableChanged();
    result.accepted = true;
    return result;
}

// Restores the stored value for each field whose text still reads as it was shown. Length and area
// are skipped when their unit was switched, since the shown text was in m or m². The ditch fields
// are kept only when neither the stored material nor the form's material index changed. Optional
// fields work the same way: an empty field that was shown empty keeps the stored absent value.
void DetailedLine::keepUntouched(Segment &s, const Segment &before, const SegmentForm &form, const SegmentForm &shown)
{
    // a text that reads as it was shown is the stored value, bit for bit: no trip through the
    // number's text or a unit conversion may change it
    auto keep = [](const QString &now, const QString &was, double &value, double stored) {
        if (now == was)
            value = stored;
    };
    if (!form.lengthInKm)
        keep(form.length, shown.length, s.length, before.length);
    if (!form.areaInHectares)
        keep(form.area, shown.area, s.ownArea, before.ownArea);
    keep(form.runoff, shown.runoff, s.runoffCoefficient, before.runoffCoefficient);
    keep(form.returnPeriod, shown.returnPeriod, s.returnPeriod, before.returnPeriod);
    keep(form.slope, shown.slope, s.slope, before.slope);
    keep(form.extraFlow, shown.extraFlow, s.extraFlow, before.extraFlow);
    if (s.material == before.material && form.material == shown.material) {
        keep(form.roughness, shown.roughness, s.roughness, before.roughness);
        keep(form.sideSlope, shown.sideSlope, s.sideSlope, before.sideSlope);
        keep(form.width, shown.width, s.ditchWidth, before.ditchWidth);
        keep(form.depth, shown.depth, s.ditchDepth, before.ditchDepth);
    }
    auto keepOptional = [](const QString &now, const QString &was, std::optional<double> &value,
                           const std::optional<double> &stored) {
        if (now == was)
            value = stored;
    };
    keepOptional(form.upstreamGround, shown.upstreamGround, s.upstreamGround, before.upstreamGround);
    keepOptional(form.downstreamGround, shown.downstreamGround, s.downstreamGround, before.downstreamGround);
    keepOptional(form.startDepth, shown.startDepth, s.startDepth, before.startDepth);
}

// Rows are 1-based. A drawn branch starting at the deleted segment is cleared to -1, and
// drawnBranchStart then falls back to the longest branch. Later branch indices shift up by one.
void DetailedLine::deleteSegment(int row)
{
    if (!canDelete(row))
        return;
    rememberForUndo();
    m_segments.erase(m_segments.begin() + (row - 1));
    // the chosen branch keeps its segment, or goes with it
    if (m_drawnBranch == row - 1)
        m_drawnBranch = -1;
    else if (m_drawnBranch > row - 1)
        --m_drawnBranch;
    m_grid.removeRow(row);
    // Redraws from the deleted row to the grid's new last row, because every later row moved up.
    fill(row, m_grid.rowCount() - 1);
    if (m_segments.empty())
        clearTotals();
    tableChanged();
}

// Takes 0-based indices; the callers check the range. The drawn branch follows its segment to the
// other index.
void DetailedLine::swapSegments(int a, int b)
{
    std::swap(m_segments[size_t(a)], m_segments[size_t(b)]);
    if (m_drawnBranch == a) // the chosen branch keeps its segment
        m_drawnBranch = b;
    else if (m_drawnBranch == b)
        m_drawnBranch = a;
}

// Row 3 swaps indices 2 and 1, redraws rows 2–3 and returns 2, the row that now holds the moved
// segment. Row 1, an empty sheet or a row past the end returns row unchanged.
int DetailedLine::moveSegmentUp(int row)
{
    if (row < 2 || m_segments.empty() || row > int(m_segments.size()))
        return row;
    rememberForUndo();
    swapSegments(row - 1, row - 2);
    fill(row - 1, row);
    tableChanged();
    return row - 1;
}

int DetailedLine::moveSegmentDown(int row)
{
    // Also refuses the grid's last row, so row + 1 is always a drawn row. An out-of-range row
    // comes back unchanged.
    if (row < 1 || row >= m_grid.rowCount() - 1 || m_segments.empty() || row >= int(m_segments.size()))
        return row;
    rememberForUndo();
    swapSegments(row - 1, row);
    fill(row, row + 1);
    tableChanged();
    return row + 1;
}

// Takes an undo snapshot when there is a sheet to lose, so a clear can be undone. The undo history
// itself is kept. tableChanged is not called, because the cleared sheet has nothing to save.
void DetailedLine::clearAll()
{
    if (!m_segments.empty())
        rememberForUndo();
    m_grid.clear();
    m_segments.clear();
    m_coordinates.clear();
    clearTotals();
    m_resultsValid = false;
    m_checkSheet.reset();
    m_checks.clear();
    m_profile = {};
    m_drawnBranch = -1;
    // a new, empty table: nothing of it to save
    m_modified = false;
    m_filePath.clear();
    m_fileEncoding = TextEncoding::Gbk;
}

// Snapshots what an edit can change. Results, checks and the profile are left out, since restore
// clears them.
DetailedLine::SheetState DetailedLine::sheetState() const
{
    return {m_segments,  m_coordinates, m_network,  m_drawnBranch, m_totalLength,
            m_totalArea, m_modified,    m_filePath, m_fileEncoding};
}

// Keeps at most kUndoSteps snapshots and drops the oldest first. Any new edit empties the redo
// list.
void DetailedLine::rememberForUndo()
{
    m_undo.push_back(sheetState());
    if (m_undo.size() > kUndoSteps)
        m_undo.erase(m_undo.begin());
    m_redo.clear();
}

// Rebuilds the grid from the snapshot. tableChanged sets m_modified, so the snapshot's flag is
// restored only after that call; moving it earlier would always mark the sheet modified.
void DetailedLine::restore(SheetState state)
{
    m_segments = std::move(state.segments);
    m_coordinates = std::move(state.coordinates);
    m_network = state.network;
    m_drawnBranch = state.drawnBranch;
    m_totalLength = state.totalLength;
    m_totalArea = state.totalArea;
    m_filePath = state.filePath;
    m_fileEncoding = state.fileEncoding;
    m_grid.clear();
    if (!m_segments.empty()) // an empty sheet keeps the cleared grid's blank row, as 清空 leaves it
        fill(1, int(m_segments.size()));
    // the restored rows may hold results of inputs that are no longer on screen
    m_checks.clear();
    tableChanged();
    m_modified = state.modified;
}

// The current sheet goes onto the redo list before the snapshot is restored. Afterwards the sheet
// counts as modified whatever flag the snapshot held.
bool DetailedLine::undo()
{
    if (m_undo.empty())
        return false;
    m_redo.push_back(sheetState());
    SheetState state = std::move(m_undo.back());
    m_undo.pop_back();
    restore(std::move(state));
    // what was saved or loaded is not what the table shows now
    m_modified = true;
    return true;
}

// Mirrors undo: the current sheet goes onto the undo list, without rememberForUndo, so the redo
// list is not emptied.
bool DetailedLine::redo()
{
    if (m_redo.empty())
        return false;
    m_undo.push_back(sheetState());
    SheetState state = std::move(m_redo.back());
    m_redo.pop_back();
    restore(std::move(state));
    m_modified = true;
    return true;
}

void DetailedLine::clearTotals()
{
    m_totalLength = emptyTotal();
    m_totalArea = emptyTotal();
}

// Equal options add no undo step and do not mark the sheet changed.
void DetailedLine::setNetworkOptions(const NetworkOptions &options)
{
    if (options == m_network)
        return;
    rememberForUndo();
    m_network = options;
    tableChanged();
}

NetworkForm DetailedLine::networkForm() const
{
    NetworkForm f;
    f.waterSurface = m_network.connection == PipeConnection::WaterSurface;
    f.minimumCover = generalNumberText(m_network.minimumCover);
    f.flowNotBelowUpstream = m_network.flowNotBelowUpstream;
    return f;
}

// Returns an empty text on success or a balloon text. The cover must parse, fit the general number
// form and be greater than 0; the negated comparison also refuses NaN. On success the form's text
// is rewritten into the general form.
QString DetailedLine::confirmNetworkOptions(NetworkForm &form)
{
    double cover = 0;
    if (!parseNumber(form.minimumCover, cover) || !fitsGeneralNumberText(cover))
        return QStringLiteral("出错：[最小覆土深度]数值有误，请检查！");
    if (!(cover > 0))
        return QStringLiteral("出错：[最小覆土深度]应大于0，请检查！");
    form.minimumCover = generalNumberText(cover);
    NetworkOptions options;
    options.connection = form.waterSurface ? PipeConnection::WaterSurface : PipeConnection::CrownToCrown;
    options.minimumCover = cover;
    options.flowNotBelowUpstream = form.flowNotBelowUpstream;
    setNetworkOptions(options);
    return {};
}

// Drops the profile and marks the results stale and the sheet unsaved.
void DetailedLine::tableChanged()
{
    m_profile = {};
    m_editedSinceRun = true;
    m_modified = true;
}

// The panel inputs that results are judged against. The formula is recorded only while the list is
// enabled; with a city rule the list's selection follows from the run, so comparing it would
// wrongly mark results stale.
LineBasis DetailedLine::currentBasis() const
{
    const CalculatorState &st = m_presenter.state();
    LineBasis b;
    b.province = st.province.selectedText();
    b.city = st.city.selectedText();
    // a city's rule picks the formula per P and t and disables the list: its selection is a result
    if (st.formulas.enabled) {
        b.formulaIndex = st.formulas.index;
        b.formulaEntry = st.formulas.selectedText();
    }
    b.mainFormulaOnly = st.mainFormulaOnly;
    b.customFormulas = m_presenter.customFormulaLines();
    b.returnPeriod = m_presenter.input(InputBox::ReturnPeriod);
    b.inletTime = m_presenter.input(InputBox::StormTime);
    b.material = m_presenter.selectedMaterial();
    b.defaultSlope = m_presenter.input(InputBox::Slope);
    b.byInnerDiameter = st.byInnerDiameter;
    return b;
}

// Current means a completed run, no table edit since then and the same panel inputs as that run.
bool DetailedLine::resultsCurrent() const
{
    return m_resultsValid && !m_editedSinceRun && m_resultBasis == currentBasis();
}

// Gives the out-of-date message when it applies. Otherwise, for current results, it joins the
// check summary and the profile note with "；" and drops empty parts; in any other case it returns
// nothing.
QString DetailedLine::statusText() const
{
    if (resultsOutOfDate())
        return outOfDateMessage();
    if (resultsCurrent()) {
        QStringList parts{checkSummary(m_checks), m_profile.note};
        parts.removeAll(QString());
        return parts.join(QStringLiteral("；"));
    }
    return {};
}

// A cleared grid keeps one blank row, giving a row count of 2 with an empty Id cell. Inserting
// there, or at a row below 1, adds at the end.
bool DetailedLine::insertAddsAtEnd(int row) const
{
    return row < 1 || (m_grid.rowCount() == 2 && m_grid.cell(1, columnIndex(SheetColumn::Id)).trimmed().isEmpty());
}

void DetailedLine::runInitial() { runChain(false); }

void DetailedLine::runRecalculation() { runChain(true); }

// Checks t1 always and the default slope only when some segment has slope 0. The first problem
// gets a balloon on its box, becomes m_lastStop, and the run does not start.
bool DetailedLine::runInputsTaken()
{
    // t1 always; the default slope only for a sheet with a segment that takes it
    const bool takesDefault =
        std::any_of(m_segments.begin(), m_segments.end(), [](const Segment &s) { return s.slope == 0; });
    for (const auto &[input, box] : {std::pair{SheetInput::InletTime, InputBox::StormTime},
                                     std::pair{SheetInput::DefaultSlope, InputBox::Slope}}) {
        if (input == SheetInput::DefaultSlope && !takesDefault)
            continue;
        if (const QString problem = sheetInputProblem(input, m_presenter.input(box)); !problem.isEmpty()) {
            m_view->showBalloon(box, QStringLiteral("出错：") + problem);
            m_lastStop = problem;
            return false;
        }
    }
    return true;
}

// An empty sheet skips the input check but still runs the chain. Earlier results are dropped
// before the run, so a run that does not start leaves no results.
void DetailedLine::runChain(bool recalculation)
{
    if (!m_segments.empty() && !runInputsTaken())
        return;
    m_recalculation = recalculation;
    m_lastStop.clear();
    m_resultsValid = false;
    m_checkSheet.reset();
    m_checks.clear();
    // the basis as the run reads it: the driver may move the formula list to the formula it chose
    CalculatorDriver driver(m_presenter);
    const PipeCatalogue::LookupBatch batch(m_presenter.pipeCatalogue());
    ChainRequest request;
    request.recalculation = recalculation;
    request.defaultSlope = m_presenter.input(InputBox::Slope);
    request.flowNotBelowUpstream = m_network.flowNotBelowUpstream;
    m_profile = {};
    // The lookup batch above lives until the end of this method, across the whole chain.
    const ChainOutcome out = runSegmentChain(m_segments, request, driver, m_presenter.pipeCatalogue());
    if (!out.ran)
        return;
    // Only the initial run marks the sheet modified. The recalculation that loadData runs
    // therefore leaves a freshly loaded sheet unmodified.
    if (!recalculation)
        m_modified = true; // 初算 chose sizes and depths: they are part of the saved work
    m_totalLength = columnText(SheetColumn::Length, out.totalLength);
    m_totalArea = columnText(SheetColumn::OwnArea, out.totalArea);
    // from each segment's results as the table shows them, also those a stop left from before
    const IntensityAt intensity = [this](double p, double t) { return m_presenter.segmentIntensity(p, t); };
    for (Segment &s : m_segments)
        s.capacityPeriod = capacityReturnPeriod(s, intensity);
    // redrawn after a stop of any kind, so the table shows what the segments now hold
    fill(1, int(m_segments.size()));
    // A stop keeps the results invalid and records the error, or "计算中止" when there is none. A
    // complete run records its basis and formula text, then collects the segment checks, the
    // profile checks and the plan-length checks.
    if (out.stoppedAt >= 0) {
        m_lastStop = out.error.isEmpty() ? QStringLiteral("计算中止") : out.error;
    } else {
        m_resultsValid = true;
        m_editedSinceRun = false;
        m_resultBasis = currentBasis();
        const FormulaRecord *f = m_presenter.currentFormula();
        m_resultFormulaText = f ? f->displayText : QString();
        m_checks =
            checkSegments(m_segments, out.network, m_presenter.state().byInnerDiameter, m_presenter.pipeCatalogue());
        m_profile = computeProfile(m_segments, out.network, m_network);
        m_checks += m_profile.checks;
        m_checks += planLengthChecks(m_segments, m_coordinates);
    }
    // An error the chain already showed is not shown twice.
    if (!out.error.isEmpty() && !out.errorShown)
        m_view->showMessage(out.error, kError, MessageIcon::Error);
}

// Refuses an empty sheet. The file also carries the panel inputs, the network options, the
// coordinates and the encoding the sheet was read with.
bool DetailedLine::saveData(const QString &path)
{
    if (m_segments.empty()) {
        m_view->showMessage(QStringLiteral("没有数据可以保存！"), kNotice, MessageIcon::Information);
        return false;
    }
    const CalculatorState &st = m_presenter.state();
    DetailFile file;
    file.inputs.province = st.province.selectedText();
    file.inputs.city = st.city.selectedText();
    file.inputs.returnPeriod = m_presenter.input(InputBox::ReturnPeriod);
    file.inputs.inletTime = m_presenter.input(InputBox::StormTime);
    file.inputs.material = m_presenter.selectedMaterial();
    file.inputs.byInnerDiameter = st.byInnerDiameter;
    file.inputs.defaultSlope = m_presenter.input(InputBox::Slope);
    file.inputs.network = m_network;
    file.segments = m_segments;
    file.coordinates = m_coordinates;
    file.encoding = m_fileEncoding;
    const OutputPath target = outputPath(path, QStringLiteral("txt"));
    if (!target.problem.isEmpty()) {
        m_view->showMessage(QStringLiteral("出错：数据没有保存，") + target.problem, kError, MessageIcon::Error);
        return false;
    }
    // Asks before replacing a file the user did not name; a view that cannot ask refuses.
    if (replacesUnnamedFile(target) && !m_view->askToReplace(target.named, unnamedFileRefusal(target)))
        return false;
    try {
        writeDetailFile(target.path, file);
    } catch (const CalcError &e) {
        m_view->showMessage(QStringLiteral("出错：数据没有保存，") + e.message(), kError, MessageIcon::Error);
        return false;
    }
    // m_filePath keeps the name the user chose, while the status names the path actually written.
    m_modified = false;
    // the name the user chose, a link staying a link; the status names the file written
    m_filePath = QFileInfo(target.named).absoluteFilePath();
    m_view->showStatus(QStringLiteral("室外详算数据已保存到 %1")
                           .arg(QDir::toNativeSeparators(QFileInfo(target.path).absoluteFilePath())));
    if (target.throughLink())
        m_view->showFileNote(linkNote(target));
    return true;
}

// Refuses a file whose city the catalogue does not hold, unless the city is given elsewhere. The
// check also runs when the file names no city but one is required. For example, a file with empty
// province and city read with FileCity::Required gets the "没有写明城市" refusal.
bool DetailedLine::readData(const QString &path, FileCity fileCity)
{
    DetailFile file;
    try {
        file = readDetailFile(path);
    } catch (const CalcError &e) {
        m_view->showMessage(e.message() == kNotDetailFile ? e.message() : QStringLiteral("出错：") + e.message(),
                            kError, MessageIcon::Error);
        return false;
    }
    const DetailFileInputs &in = file.inputs;
    // A city the catalogue does not hold must never be computed as another one.
    const bool namesCity = !in.province.trimmed().isEmpty() || !in.city.trimmed().isEmpty();
    const bool checked = fileCity != FileCity::GivenElsewhere && (namesCity || fileCity == FileCity::Required);
    if (checked) {
        const QString problem = namesCity ? m_presenter.unknownPlace(in.province, in.city)
                                          : QStringLiteral("数据文件没有写明城市（省、市），无法确定暴雨强度公式");
        if (!problem.isEmpty()) {
            m_view->showMessage(QStringLiteral("出错：") + problem, kError, MessageIcon::Error);
            return false;
        }
        // The place is selected only after unknownPlace has accepted it. A material that is not in
        // the list leaves the panel's material as it is.
        m_presenter.selectProvince(int(m_presenter.state().province.items.indexOf(in.province)));
        m_presenter.selectCity(int(m_presenter.state().city.items.indexOf(in.city)));
    }
    m_presenter.setInput(InputBox::ReturnPeriod, in.returnPeriod);
    m_presenter.setInput(InputBox::StormTime, in.inletTime);
    const int material = int(m_presenter.state().pipes.items.indexOf(in.material));
    if (!in.material.isEmpty() && material >= 0)
        m_presenter.selectPipe(material);
    // The inner-diameter choice is set only when it differs from the panel's.
    if (in.byInnerDiameter != m_presenter.state().byInnerDiameter)
        m_presenter.setByInnerDiameter(in.byInnerDiameter);
    m_presenter.setInput(InputBox::Slope, in.defaultSlope);
    m_segments = std::move(file.segments);
    m_coordinates = std::move(file.coordinates);
    m_network = in.network;
    // The loaded sheet starts with no totals, results, profile, drawn branch or undo history, and
    // unmodified.
    m_grid.clear();
    fill(1, int(m_segments.size()));
    clearTotals();
    m_undo.clear(); // another sheet: its edits are not this one's
    m_redo.clear();
    m_resultsValid = false;
    m_checkSheet.reset();
    m_checks.clear();
    m_profile = {};
    m_drawnBranch = -1;
    m_modified = false;
    m_filePath = QFileInfo(path).absoluteFilePath();
    m_fileEncoding = file.encoding;
    return true;
}

// Refuses the whole file on any problem. Imported coordinates overwrite stored ones for the same
// node; an import that changes nothing takes no undo step. Unknown nodes in the file turn the
// summary into a warning.
bool DetailedLine::importCoordinates(const QString &path)
{
    const CoordinateImport import = readCoordinateFile(path, namedNodes(m_segments));
    if (!import.problem.isEmpty()) {
        m_view->showMessage(QStringLiteral("出错：") + import.problem + QStringLiteral("，没有导入坐标"), kError,
                            MessageIcon::Error);
        return false;
    }
    NodeCoordinates merged = m_coordinates;
    for (auto it = import.coordinates.constBegin(); it != import.coordinates.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    if (merged != m_coordinates) {
        rememberForUndo();
        m_coordinates = std::move(merged);
        tableChanged();
    }
    m_view->showMessage(coordinateImportSummary(import), kNotice,
                        import.unknownNodes.isEmpty() ? MessageIcon::Information : MessageIcon::Warning);
    return true;
}

// Reads and then recalculates, which leaves the loaded sheet unmodified unless an error stopped
// the read.
bool DetailedLine::loadData(const QString &path)
{
    if (!readData(path))
        return false;
    runRecalculation();
    m_view->showMessage(QStringLiteral("计算数据载入成功！"), kNotice, MessageIcon::Information);
    return true;
}

// The default name depends on today's date.
QString DetailedLine::defaultDataFileName() { return defaultDetailFileName(QDate::currentDate()); }

// Output needs at least one segment row and a filled concentration time in the last row. The
// results must also be current; for results that exist but are stale, the out-of-date message
// explains why.
QString DetailedLine::exportBlocker() const
{
    if (m_grid.rowCount() <= 1)
        return QStringLiteral("没有计算结果可以输出！");
    if (m_grid.cell(m_grid.rowCount() - 1, columnIndex(SheetColumn::ConcentrationTime)).trimmed().isEmpty())
        return QStringLiteral("请先计算，然后再输出结果！");
    // the sheet leaves the program only as the inputs on screen computed it
    if (!resultsCurrent())
        return m_resultsValid ? outOfDateMessage() : QStringLiteral("请先计算，然后再输出结果！");
    return {};
}

QString DetailedLine::defaultWorkbookName() const
{
    const CalculatorState &st = m_presenter.state();
    return QStringLiteral("%1-%2 室外详算结果.xlsx").arg(st.province.selectedText(), st.city.selectedText());
}

// Unlike saveData, the workbook is written to the name as given, and written receives the absolute
// path that writeDetailWorkbook returns.
bool DetailedLine::exportWorkbook(const QString &path, QString *written)
{
    const QString blocker = exportBlocker();
    if (!blocker.isEmpty()) {
        m_view->showMessage(blocker, kNotice, MessageIcon::Information);
        return false;
    }
    const OutputPath target = outputPath(path, QStringLiteral("xlsx"));
    if (!target.problem.isEmpty()) {
        m_view->showMessage(QStringLiteral("出错：") + target.problem + QStringLiteral("，计算表没有写入"), kError,
                            MessageIcon::Error);
        return false;
    }
    if (replacesUnnamedFile(target) && !m_view->askToReplace(target.named, unnamedFileRefusal(target)))
        return false;
    QString file;
    try {
        file = writeDetailWorkbook(target.named, sheetHeading(), sheetRows(), sheetChecks(),
                                   m_checkSheet ? &*m_checkSheet : nullptr);
    } catch (const CalcError &e) {
        m_view->showMessage(QStringLiteral("出错：") + e.message(), kError, MessageIcon::Error);
        return false;
    }
    if (target.throughLink())
        m_view->showFileNote(linkNote(target));
    if (written)
        *written = QFileInfo(file).absoluteFilePath();
    return true;
}

// The province, city, material, P and t1 come from the run's basis, so the heading matches the
// rows even after the panel changed. The network heading and profile notes appear only when
// usesNetwork.
WorkbookHeading DetailedLine::sheetHeading() const
{
    // the calculation that produced the rows, never the lists as they are now
    WorkbookHeading heading;
    heading.province = m_resultBasis.province;
    heading.city = m_resultBasis.city;
    heading.material = m_resultBasis.material;
    parseNumber(m_resultBasis.returnPeriod, heading.returnPeriod);
    parseNumber(m_resultBasis.inletTime, heading.inletTime);
    heading.formulaText = m_resultFormulaText;
    parseNumber(m_totalLength, heading.totalLength);
    parseNumber(m_totalArea, heading.totalArea);
    heading.project = m_presenter.state().project;
    if (usesNetwork()) {
        heading.network = networkHeading(m_network);
        heading.profileNotes = profileNotes();
    }
    return heading;
}

// A row outside the sheet gives empty profile cells. Profile results are used only when the
// profile has one entry per segment.
QStringList DetailedLine::profileRow(int row) const
{
    if (row < 1 || row > int(m_segments.size()))
        return profileCells(Segment{}, nullptr);
    const size_t i = size_t(row - 1);
    return profileCells(m_segments[i],
                        m_profile.segments.size() == m_segments.size() ? &m_profile.segments[i] : nullptr);
}

QStringList DetailedLine::profileNotes() const
{
    QStringList notes;
    if (!m_profile.note.isEmpty())
        notes << m_profile.note;
    if (!m_profile.segments.empty())
        notes << QStringLiteral("覆土按管内顶计算，未计管壁厚度");
    for (const SegmentDrop &drop : m_profile.drops)
        notes << drop.text;
    return notes;
}

int DetailedLine::drawnBranchStart() const { return drawnBranchStart(buildNetwork(m_segments)); }

// Uses the stored branch while it names an existing segment, and otherwise the longest branch.
int DetailedLine::drawnBranchStart(const SegmentNetwork &network) const
{
    if (m_drawnBranch >= 0 && m_drawnBranch < int(m_segments.size()))
        return m_drawnBranch;
    return longestBranchStart(m_segments, network);
}

// Refuses stale or missing results with the matching message. A span fails when any design-rule
// check names its segment; checks naming no valid segment are ignored.
BranchProfile DetailedLine::drawnBranch() const
{
    if (!resultsCurrent()) {
        BranchProfile none;
        none.missing = resultsOutOfDate() ? outOfDateMessage() : QStringLiteral("请先计算，然后再查看纵断面");
        return none;
    }
    const SegmentNetwork network = buildNetwork(m_segments);
    BranchProfile branch = branchProfile(m_segments, network, m_profile, drawnBranchStart(network));
    std::vector<bool> failing(m_segments.size(), false);
    for (const SegmentCheck &c : m_checks)
        if (c.segment >= 0 && size_t(c.segment) < failing.size() && isDesignRule(c.rule))
            failing[size_t(c.segment)] = true;
    for (ProfileSpan &span : branch.spans)
        span.fails = failing[size_t(span.segment)];
    return branch;
}

QStringList DetailedLine::sheetHeaders() const { return ::sheetHeaders(usesNetwork()); }

// Grid rows from 1 on. When the network is used, each row's profile cells are appended after the
// chain columns.
QVector<QStringList> DetailedLine::sheetRows() const
{
    const bool network = usesNetwork();
    QVector<QStringList> rows;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        rows << (network ? m_grid.row(r) + profileRow(r) : m_grid.row(r));
    return rows;
}

// With the network, the profile's headers after the chain columns and one profile row per grid row
// go alongside the grid's tab-separated text.
QString DetailedLine::copyText(const QList<int> &rows) const
{
    if (!usesNetwork())
        return m_grid.tabSeparated(rows);
    QVector<QStringList> profile{::sheetHeaders(true).mid(kChainColumnCount)};
    for (int r = 1; r < m_grid.rowCount(); ++r)
        profile << profileRow(r);
    return m_grid.tabSeparated(rows, profile);
}

SegmentChecks DetailedLine::sheetChecks() const { return m_checks; }

// An empty selection means every row. Rows are sorted and duplicates dropped, so each row is
// written once in table order, and rows outside the sheet are skipped.
QString DetailedLine::copyHtml(QList<int> rows) const
{
    if (rows.isEmpty())
        for (int r = 1; r < m_grid.rowCount(); ++r)
            rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const QStringList headers = sheetHeaders();
    const QVector<QStringList> cells = sheetRows();
    const bool marked = resultsCurrent();
    // texts stay texts ("1-2" is no date, "dn300" no number); numbers keep their shown decimals
    auto cell = [](const QString &tag, const QString &text, bool asText, bool failing) {
        QString style;
        if (asText)
            style += QStringLiteral("mso-number-format:'\\@';");
        if (failing)
            style += QStringLiteral("color:#9c0006;background:#ffc7ce;font-weight:bold;");
        return QStringLiteral("<%1%2>%3</%1>")
            .arg(tag, style.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(style), text.toHtmlEscaped());
    };
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\">\n<tr>");
    for (const QString &h : headers)
        html += cell(QStringLiteral("th"), h, true, false);
    html += QStringLiteral("</tr>\n");
    for (int r : std::as_const(rows)) {
        if (r < 1 || r > cells.size())
            continue;
        html += QStringLiteral("<tr>");
        for (int c = 0; c < headers.size(); ++c) {
            // Profile columns past the sheet's own columns and non-number columns are marked as
            // text. Failing cells are highlighted only while the results are current.
            const bool asText = c >= kSheetColumnCount || sheetColumn(c).text != ColumnText::Number;
            html += cell(QStringLiteral("td"), cells[r - 1].value(c), asText, marked && isMarked(m_checks, r - 1, c));
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table></body></html>\n");
}
