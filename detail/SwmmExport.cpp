/*
 * Writes a SWMM input file for a sized network, together with what that file needs: node ids SWMM
 * can read, a map layout and each subcatchment's width. swmmModel tests its preconditions in turn
 * (segments, network, a single link into the outfall, ground elevations, profile, sections,
 * roughness, t1 and slopes) and returns the first failure with no text. It then derives node
 * inverts and link ids and writes the sections one after another. Node ids come from swmmNodeIds:
 * upstream nodes in network order, with the outfall last. Links are named by their two node ids,
 * and these are the linkIds that swmmCheck later uses to read the report.
 */
#include "detail/SwmmExport.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// SWMM input lines end in CR LF.
const QString kCrLf = QStringLiteral("\r\n");
const QString kGage = QStringLiteral("RG1"), kSeries = QStringLiteral("STORM");

// ψ of roofs and paving, and of green land
constexpr double kImperviousRunoff = 0.9, kPerviousRunoff = 0.15;

// SWMM reads at most this many bytes of a line and takes the rest for a line of its own, where a
// user's text could start a section or an object.
constexpr qsizetype kMaxLineBytes = 1023;
// Node texts longer than this get a generated id: links are named by two node ids, and SWMM's
// report tables stay readable.
constexpr qsizetype kMaxIdLength = 40;

// SWMM splits a line at white space, ends it at ';' and reads '"' as a quote; '[' opens a section.
bool isSwmmToken(const QString &text)
{
    // "MH-1" passes; "MH 1" (a blank), "井1" (not ASCII), a text starting with '[' and one longer
    // than 40 characters do not. Texts that fail get a generated id.
    if (text.isEmpty() || text.size() > kMaxIdLength || text.startsWith(QLatin1Char('[')))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char(';') && c != QLatin1Char('"');
    });
}

// `wanted`, or with "_2", "_3" … when SWMM would take it for an id already used.
QString uniqueId(const QString &wanted, QSet<QString> &taken)
{
    QString id = wanted;
    // Ids are compared in lower case, so with "a" taken, "A" becomes "A_2", and "A_3" if "a_2" is
    // taken too.
    for (int k = 2; taken.contains(id.toLower()); ++k)
        id = wanted + QStringLiteral("_%1").arg(k);
    taken.insert(id.toLower());
    return id;
}

QString number(double x, int decimals) { return formatMaxDecimals(x, decimals); }

// A comment line of the user's text: control characters (a line break would end the comment)
// become blanks, and the line is cut, between characters, within the bytes SWMM reads.
QString commentLine(const QString &text)
{
    // The leading ';' counts as the line's first byte.
    QString line = QStringLiteral(";");
    qsizetype bytes = 1;
    for (qsizetype k = 0; k < text.size(); ++k) {
        // A surrogate pair becomes one code point; a lone surrogate stays a single unit and is
        // later written as a blank.
        const char32_t c = text.at(k).isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(text.at(k), text.at(k + 1))
                               : text.at(k).unicode();
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        // This is the character's UTF-8 length: '井' (U+4E95) takes 3 bytes. Stopping before the
        // sum passes 1023 never splits a character: with 400 such characters, 340 fit (1 + 1020
        // bytes) and the 341st would make 1024.
        const qsizetype size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + size > kMaxLineBytes)
            break;
        bytes += size;
        if (c < 0x20 || c == 0x7F || QChar::isSurrogate(c))
            line += QLatin1Char(' ');
        else
            line += text.mid(k, units);
        // Skips the low half of a pair that was already copied.
        k += units - 1;
    }
    return line + kCrLf;
}

// The first line (counted from 1) longer than SWMM reads; 0 when there is none.
int firstLongLine(const QString &text)
{
    int number = 0;
    for (const QStringView line : QStringView(text).split(kCrLf)) {
        ++number;
        // A UTF-16 unit never needs more than 3 UTF-8 bytes, so a line of at most 341 units cannot
        // be too long; only longer lines are encoded and measured.
        if (line.size() * 3 > kMaxLineBytes && line.toUtf8().size() > kMaxLineBytes)
            return number;
    }
    return 0;
}

// One data line: the first field padded so that the columns stay readable.
QString row(const QStringList &fields)
{
    // The first field is padded to 16 characters and the others to 10, with a space between them.
    // Longer fields are not cut, and trimmed() drops the last field's padding.
    QString line = fields.first().leftJustified(16);
    for (qsizetype k = 1; k < fields.size(); ++k)
        line += QLatin1Char(' ') + fields[k].leftJustified(10);
    return line.trimmed() + kCrLf;
}

QString section(const QString &name, const QString &columns)
{
    // Each section opens with a blank line, then "[NAME]", then its column titles as a ";;"
    // comment.
    return kCrLf + QLatin1Char('[') + name + QLatin1Char(']') + kCrLf + QStringLiteral(";;") + columns + kCrLf;
}

// The start and end options take the date as MM/dd/yyyy and the time as HH:mm:ss.
QString dateText(const QDateTime &t) { return t.toString(QStringLiteral("MM/dd/yyyy")); }
QString timeText(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

} // namespace

// Builds a map without survey data. It walks the order backwards, so each segment's downstream
// point is placed before the segment itself. Each upstream node sits one segment length to the
// left of that downstream point. Index count is the outfall's point, and the lanes give the y
// positions.
std::vector<MapPoint> schematicLayout(const SegmentList &segments, const SegmentNetwork &network)
{
    const std::vector<int> &next = network.next;
    const size_t count = segments.size();
    double spacing = 0;
    // The lane spacing is the mean segment length; if that is zero or not a number, it is 1.
    for (const Segment &s : segments)
        spacing += s.length / double(count);
    if (!(spacing > 0))
        spacing = 1;
    auto drained = [&segments](int i) { return segments[size_t(i)].transferredArea + segments[size_t(i)].ownArea; };
    std::vector<MapPoint> at(count + 1);
    std::vector<int> lane(count, 0);
    int lanes = 0;
    for (auto it = network.order.rbegin(); it != network.order.rend(); ++it) {
        const int i = *it;
        const int j = next[size_t(i)];
        // A segment with no next one drains to the outfall's point.
        MapPoint down = at[count];
        if (j >= 0) {
            down = at[size_t(j)];
            const std::vector<int> &siblings = network.incoming[size_t(j)];
            // Among the segments joining at j, the one draining the most area (its own plus
            // transferred) is the trunk. On a tie, the first listed wins.
            const int trunk = *std::max_element(siblings.begin(), siblings.end(),
                                                [&drained](int a, int b) { return drained(a) < drained(b); });
            if (trunk == i) {
                lane[size_t(i)] = lane[size_t(j)];
            } else {
                ++lanes;
                // Each new branch takes the next lane, alternating sides: 1, -1, 2, -2 for the
                // first four branches.
                lane[size_t(i)] = lanes % 2 ? (lanes + 1) / 2 : -lanes / 2;
            }
        }
        // A 50 m segment into the outfall at x = 0 starts at x = -50.
        at[size_t(i)] = {down.x - segments[size_t(i)].length, lane[size_t(i)] * spacing};
    }
    // Shifts every point, the outfall's included, so the leftmost point is at x = 0.
    const double left = std::min_element(at.begin(), at.end(), [](MapPoint a, MapPoint b) { return a.x < b.x; })->x;
    for (MapPoint &p : at)
        p.x -= left;
    return at;
}

// Uses the designer's coordinates only when at least one node has them and no node lacks them. In
// any other case the whole map is schematic. withoutPlaces names the nodes that lack coordinates,
// but only when some nodes did have them.
MapLayout mapLayout(const SegmentList &segments, const SegmentNetwork &network, const NodeCoordinates &coordinates)
{
    MapLayout layout;
    const size_t count = segments.size();
    std::vector<MapPoint> at(count + 1);
    QStringList missing;
    bool any = false;
    auto place = [&](const QString &node, MapPoint &p) {
        const auto it = coordinates.constFind(node);
        // A blank node name counts as missing, even though it has no key to look up.
        if (node.isEmpty() || it == coordinates.constEnd()) {
            if (!missing.contains(node))
                missing << node;
            return;
        }
        any = true;
        p = {it->x, it->y};
    };
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        // Every segment places its upstream node; only a segment with no next one also places the
        // downstream node, into the outfall's point.
        place(s.upstreamNode.trimmed(), at[size_t(i)]);
        if (network.next[size_t(i)] < 0)
            place(s.downstreamNode.trimmed(), at[count]);
    }
    if (any && missing.isEmpty()) {
        layout.at = std::move(at);
        layout.surveyed = true;
        return layout;
    }
    if (any) {
        // an unnamed node is shown as the sheet numbers it
        for (int i : network.order) {
            const Segment &s = segments[size_t(i)];
            // Lists each unplaced node once, under the name the sheet shows for it, so the
            // numbered name stands in for a blank one.
            for (const auto &[typed, shown] : {std::pair{s.upstreamNode.trimmed(), upstreamNodeOf(s, i)},
                                               std::pair{s.downstreamNode.trimmed(), downstreamNodeOf(s, i)}})
                if ((typed.isEmpty() || !coordinates.contains(typed)) && !layout.withoutPlaces.contains(shown))
                    layout.withoutPlaces << shown;
        }
    }
    layout.at = schematicLayout(segments, network);
    return layout;
}

double overlandFlowLength(double travelMinutes, double intensityMmH, double manningN, double slope)
{
    const double seconds = travelMinutes * 60, metresPerSecond = intensityMmH / 3.6e6;
    // Kinematic-wave length L = (t · i^0.4 · S^0.3)^(1/0.6) / n, with t in seconds and i converted
    // from mm/h to m/s. For example, 10 min, 100 mm/h, S = 0.003 and n = 0.013 give about 165 m.
    return std::pow(seconds * std::pow(metresPerSecond, 0.4) * std::pow(slope, 0.3), 1 / 0.6) / manningN;
}

double imperviousPercent(double runoffCoefficient)
{
    // Interpolates linearly between ψ 0.15 (0 %) and ψ 0.9 (100 %): ψ 0.6 gives 60 %, and values
    // outside that range are clamped.
    const double share = (runoffCoefficient - kPerviousRunoff) / (kImperviousRunoff - kPerviousRunoff);
    return std::clamp(share, 0.0, 1.0) * 100;
}

SwmmNodeIds swmmNodeIds(const SegmentList &segments, const SegmentNetwork &network)
{
    SwmmNodeIds out;
    // Returns empty lists when the network is unusable; swmmModel refuses the same cases before it
    // asks for ids.
    if (!network.error.isEmpty() || network.order.size() != segments.size() || segments.empty())
        return out;
    for (int i : network.order)
        out.texts << upstreamNodeOf(segments[size_t(i)], i);
    // every segment without a next one ends at the one outfall
    const std::vector<int> &next = network.next;
    // The first segment in order with no next one gives the outfall's text; swmmModel refuses a
    // network where more than one segment ends there.
    for (int i : network.order)
        if (next[size_t(i)] < 0) {
            out.texts << downstreamNodeOf(segments[size_t(i)], i);
            break;
        }
    out.ids.resize(out.texts.size());
    QSet<QString> taken;
    // The first pass keeps the texts SWMM can read as ids, made unique. The second pass shares the
    // same taken set, so a user's "J1" pushes the generated ids on to J2 and beyond.
    for (qsizetype k = 0; k < out.texts.size(); ++k)
        if (isSwmmToken(out.texts[k]))
            out.ids[k] = uniqueId(out.texts[k], taken);
    int junctions = 0, outfalls = 0;
    for (qsizetype k = 0; k < out.texts.size(); ++k) {
        if (!out.ids[k].isEmpty())
            continue;
        // The last text is always the outfall; it is named O1, O2… and the junctions J1, J2….
        const bool outfall = k + 1 == out.texts.size();
        QString id;
        do
            id = outfall ? QStringLiteral("O%1").arg(++outfalls) : QStringLiteral("J%1").arg(++junctions);
        while (taken.contains(id.toLower()));
        taken.insert(id.toLower());
        out.ids[k] = id;
    }
    return out;
}

SwmmModel swmmModel(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                    const SwmmModelRequest &request)
{
    SwmmModel model;
    const size_t count = segments.size();
    if (count == 0) {
        model.problem = QStringLiteral("没有管段，不能导出 SWMM 模型");
        return model;
    }
    if (!network.error.isEmpty() || network.order.size() != count) {
        model.problem = network.error + QStringLiteral("，不能导出 SWMM 模型");
        return model;
    }
    // SWMM takes one link into an outfall: a node that joins several is no outfall there
    if (const auto into = std::count(network.next.begin(), network.next.end(), -1); into > 1) {
        const int last = network.order.back();
        model.problem = QStringLiteral("出水口“%1”接有%2个管段，SWMM 的出水口只能接一个管段："
                                       "请在出水口前加一段出水管后再导出")
                            .arg(downstreamNodeOf(segments[size_t(last)], last))
                            .arg(into);
        return model;
    }
    QStringList missing;
    for (size_t i = 0; i < count; ++i) {
        const Segment &s = segments[i];
        // Both ends of every segment need a ground elevation; each node missing one is listed
        // once.
        for (const auto &[ground, node] : {std::pair{s.upstreamGround, upstreamNodeOf(s, int(i))},
                                           std::pair{s.downstreamGround, downstreamNodeOf(s, int(i))}})
            if (!ground && !missing.contains(node))
                missing << node;
    }
    if (!missing.isEmpty()) {
        model.problem = QStringLiteral("节点%1缺少地面标高，不能导出 SWMM 模型").arg(quotedList(missing));
        return model;
    }
    // The profile must have one entry per segment; its note explains why it is missing.
    if (profile.segments.size() != count) {
        model.problem = QStringLiteral("纵断面未计算，不能导出 SWMM 模型") +
                        (profile.note.isEmpty() ? QString() : QStringLiteral("：") + profile.note);
        return model;
    }
    // the sections and roughness of every segment, or the first that has none
    std::vector<QStringList> sections(count);
    std::vector<double> roughness(count);
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        const QString material = s.material.trimmed();
        const QString name = segmentLabel(s, i);
        // Geom1 is depth and Geom2 is bottom width. A trapezoid puts its side slope in both Geom3
        // and Geom4; a rectangle puts 0 there. Barrels is 1.
        if (isDitch(material)) {
            roughness[size_t(i)] = s.roughness;
            const QString shape = isTrapezoidDitch(material) ? QStringLiteral("TRAPEZOIDAL")
                                  : isOpenDitch(material)    ? QStringLiteral("RECT_OPEN")
                                                             : QStringLiteral("RECT_CLOSED");
            const QString side = isTrapezoidDitch(material) ? number(s.sideSlope, 4) : QStringLiteral("0");
            sections[size_t(i)] = {shape,
                                   number(s.ditchDepth, 4),
                                   number(s.ditchWidth, 4),
                                   side,
                                   isTrapezoidDitch(material) ? side : QStringLiteral("0"),
                                   QStringLiteral("1")};
            if (!(s.ditchDepth > 0 && s.ditchWidth > 0)) {
                model.problem = QStringLiteral("管段“%1”没有沟深与沟底宽，请先计算").arg(name);
                return model;
            }
        } else {
            // Without a roughness callback the value is 0, which the check below refuses.
            roughness[size_t(i)] = request.pipeRoughness ? request.pipeRoughness(material) : 0;
            // The inner diameter is in mm and is written in m: 600 gives 0.6.
            sections[size_t(i)] = {QStringLiteral("CIRCULAR"), number(s.innerDiameter / 1000, 4),
                                   QStringLiteral("0"),        QStringLiteral("0"),
                                   QStringLiteral("0"),        QStringLiteral("1")};
            if (!(s.innerDiameter > 0)) {
                model.problem = QStringLiteral("管段“%1”没有管径，请先计算").arg(name);
                return model;
            }
        }
        // Zero, negative, NaN and infinite roughness are all refused.
        if (!(roughness[size_t(i)] > 0 && std::isfinite(roughness[size_t(i)]))) {
            model.problem = QStringLiteral("管段“%1”的管材“%2”没有粗糙系数 n").arg(name, material);
            return model;
        }
    }

    const SwmmSurfaceDefaults &d = request.surface;
    // The subcatchment width needs a positive t1, its intensity and the impervious n.
    if (!(request.inletTime > 0 && request.inletIntensity > 0 && d.impervN > 0)) {
        model.problem = QStringLiteral("没有地面集水时间 t1 及其暴雨强度，不能确定子汇水区宽度");
        return model;
    }
    // Only segments that have their own area need a slope, S = fall / length, for the width.
    for (int i : network.order)
        if (const Segment &s = segments[size_t(i)]; s.ownArea > 0 && !(s.fall > 0 && s.length > 0)) {
            model.problem = QStringLiteral("管段“%1”的坡度为 0，不能确定子汇水区宽度").arg(segmentLabel(s, i));
            return model;
        }

    const std::vector<int> &next = network.next;
    const SwmmNodeIds ids = swmmNodeIds(segments, network);
    QHash<QString, QString> idOf; // looked up for every segment: a list search would make large networks slow
    for (qsizetype k = 0; k < ids.texts.size(); ++k)
        idOf.insert(ids.texts[k], ids.ids[k]);
    // a node's invert is the lowest end of a segment there, so that every offset is a height above it
    QHash<QString, double> invert, ground;
    auto lowest = [&invert](const QString &node, double z) {
        // Keeps the lowest end at each node. Ends at 10.20, 10.05 and 10.00 give an invert of
        // 10.00, and offsets of 0.20, 0.05 and 0.
        invert.insert(node, invert.contains(node) ? std::min(invert.value(node), z) : z);
    };
    for (size_t i = 0; i < count; ++i) {
        const Segment &s = segments[i];
        lowest(upstreamNodeOf(s, int(i)), *profile.segments[i].upstreamInvert);
        lowest(downstreamNodeOf(s, int(i)), *profile.segments[i].downstreamInvert);
        // Ground is recorded for upstream nodes and for the outfall; a junction's max depth is
        // ground minus invert.
        ground.insert(upstreamNodeOf(s, int(i)), *s.upstreamGround);
        if (next[i] < 0)
            ground.insert(downstreamNodeOf(s, int(i)), *s.downstreamGround);
    }
    // links and subcatchments are named by their nodes' ids
    QSet<QString> takenLinks;
    std::vector<QString> linkId(count);
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        // Links are named like "J1-J2"; a second link between the same pair becomes "J1-J2_2".
        linkId[size_t(i)] = uniqueId(
            idOf.value(upstreamNodeOf(s, i)) + QLatin1Char('-') + idOf.value(downstreamNodeOf(s, i)), takenLinks);
    }
    // A node whose id differs from its text is renamed. Its objects then get the sheet's name as a
    // description line.
    auto renamed = [&idOf](const QString &text) { return idOf.value(text) != text; };
    // SWMM keeps a comment line right above an object as its description
    auto described = [](bool shown, const QString &text) { return shown ? commentLine(text) : QString(); };

    const Hyetograph &storm = request.storm;
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // The run lasts the storm plus the tail: 120 + 60 min ends 180 min after the start.
    const QDateTime end = start.addSecs(qint64(storm.shape.duration + request.tailMinutes) * 60);
    QString &t = model.text;
    const QString t1 = formatG(request.inletTime), i1 = number(request.inletIntensity, 3);
    t += QStringLiteral("[TITLE]") + kCrLf + QStringLiteral(";;Project Title/Notes") + kCrLf + request.title + kCrLf;
    t += QStringLiteral("Width = area / L: on the impervious surface L drains in t1 = %1 min at %2 mm/h, as the "
                        "rational design assumed")
             .arg(t1, i1) +
         kCrLf;
    t += QStringLiteral("Editable: t1 (on the sheet, then export again), surface n and depression storage in "
                        "[SUBAREAS], infiltration in [INFILTRATION]") +
         kCrLf;
    const MapLayout layout = mapLayout(segments, network, request.coordinates);
    if (layout.surveyed)
        t += QStringLiteral("Map: the designer's node coordinates (X east, Y north, m)") + kCrLf;
    else if (!layout.withoutPlaces.isEmpty())
        t += QStringLiteral("Map: schematic layout for every node, no true positions: %1 of %2 nodes have no "
                            "coordinates")
                 .arg(layout.withoutPlaces.size())
                 .arg(ids.texts.size()) +
             kCrLf;
    t += section(QStringLiteral("OPTIONS"), QStringLiteral("Option             Value"));
    const std::pair<const char *, QString> options[] = {
        {"FLOW_UNITS", QStringLiteral("LPS")},
        {"INFILTRATION", QStringLiteral("HORTON")},
        {"FLOW_ROUTING", QStringLiteral("DYNWAVE")},
        {"LINK_OFFSETS", QStringLiteral("DEPTH")},
        {"ALLOW_PONDING", request.pondedArea > 0 ? QStringLiteral("YES") : QStringLiteral("NO")},
        {"START_DATE", dateText(start)},
        {"START_TIME", timeText(start)},
        {"REPORT_START_DATE", dateText(start)},
        {"REPORT_START_TIME", timeText(start)},
        {"END_DATE", dateText(end)},
        {"END_TIME", timeText(end)},
        {"REPORT_STEP", QStringLiteral("00:01:00")},
        {"WET_STEP", QStringLiteral("00:01:00")},
        {"DRY_STEP", QStringLiteral("00:05:00")},
        {"ROUTING_STEP", QStringLiteral("5")},
    };
    for (const auto &[key, value] : options)
        t += QString::fromLatin1(key).leftJustified(20) + value + kCrLf;
    // The rain gage and the time series are written by swmmRainfall, under the names RG1 and
    // STORM.
    t += kCrLf + swmmRainfall(storm, kGage, kSeries);

    QString subcatchments, subareas, infiltration;
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        if (!(s.ownArea > 0)) // a segment that only carries what comes from upstream
            continue;
        // Each subcatchment takes its link's name and drains to the segment's upstream node.
        const QString name = linkId[size_t(i)];
        const QString description =
            described(renamed(upstreamNodeOf(s, i)) || renamed(downstreamNodeOf(s, i)), segmentLabel(s, i));
        subcatchments +=
            description +
            row({name, kGage, idOf.value(upstreamNodeOf(s, i)), number(s.ownArea, 4),
                 number(imperviousPercent(s.runoffCoefficient), 2),
                 number(s.ownArea * 10000 /
                            overlandFlowLength(request.inletTime, request.inletIntensity, d.impervN, s.fall / s.length),
                        3),
                 number(s.fall / s.length * 100, 3), QStringLiteral("0")});
        subareas += row({name, number(d.impervN, 4), number(d.pervN, 4), number(d.impervStorage, 3),
                         number(d.pervStorage, 3), number(d.zeroStoragePercent, 2), QStringLiteral("OUTLET")});
        infiltration += row({name, number(d.maxInfiltration, 3), number(d.minInfiltration, 3), number(d.decay, 3),
                             number(d.dryTime, 3), QStringLiteral("0")});
    }
    t += section(QStringLiteral("SUBCATCHMENTS"),
                 QStringLiteral("Name           Rain Gage        Outlet           Area(ha)   %Imperv    Width(m)   "
                                "%Slope     CurbLen") +
                     kCrLf +
                     QStringLiteral(";;Width = Area / L, kinematic wave: L = (t1*i^0.4*S^0.3)^(5/3) / N-Imperv, t1 = "
                                    "%1 min in s, i = %2 mm/h in m/s, S = %Slope / 100")
                         .arg(t1, i1)) +
         subcatchments;
    t += section(QStringLiteral("SUBAREAS"),
                 QStringLiteral("Subcatchment   N-Imperv   N-Perv     S-Imperv   S-Perv     PctZero    RouteTo")) +
         subareas;
    t += section(QStringLiteral("INFILTRATION"),
                 QStringLiteral("Subcatchment   MaxRate    MinRate    Decay      DryTime    MaxInfil")) +
         infiltration;

    t += section(QStringLiteral("JUNCTIONS"),
                 QStringLiteral("Name           Elevation  MaxDepth   InitDepth  SurDepth   Aponded"));
    // Every node but the last is a junction; SurDepth and InitDepth are 0.
    for (qsizetype k = 0; k + 1 < ids.texts.size(); ++k) {
        const QString &node = ids.texts[k];
        t += described(renamed(node), node) +
             row({ids.ids[k], number(invert.value(node), 3), number(ground.value(node) - invert.value(node), 3),
                  QStringLiteral("0"), QStringLiteral("0"), number(std::max(request.pondedArea, 0.0), 3)});
    }
    const QString &outfall = ids.texts.last();
    t += section(QStringLiteral("OUTFALLS"), QStringLiteral("Name           Elevation  Type       Stage Data Gated"));
    // The outfall is FREE, at its invert, with no gate.
    t += described(renamed(outfall), outfall) +
         row({ids.ids.last(), number(invert.value(outfall), 3), QStringLiteral("FREE"), QStringLiteral("NO")});

    QString conduits, xsections;
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        const SegmentProfile &p = profile.segments[size_t(i)];
        const QString up = upstreamNodeOf(s, i), down = downstreamNodeOf(s, i);
        // Inlet and outlet offsets are heights above the node invert, as LINK_OFFSETS DEPTH reads
        // them.
        conduits +=
            described(renamed(up) || renamed(down), segmentLabel(s, i)) +
            row({linkId[size_t(i)], idOf.value(up), idOf.value(down), number(s.length, 3),
                 formatG(roughness[size_t(i)]), number(*p.upstreamInvert - invert.value(up), 3),
                 number(*p.downstreamInvert - invert.value(down), 3), QStringLiteral("0"), QStringLiteral("0")});
        xsections += row(QStringList{linkId[size_t(i)]} + sections[size_t(i)]);
    }
    t += section(QStringLiteral("CONDUITS"), QStringLiteral("Name           From Node        To Node          Length  "
                                                            "   Roughness  InOffset   OutOffset  InitFlow   MaxFlow")) +
         conduits;
    t += section(QStringLiteral("XSECTIONS"),
                 QStringLiteral("Link           Shape      Geom1      Geom2      Geom3      Geom4      Barrels")) +
         xsections;

    t += section(QStringLiteral("REPORT"), QStringLiteral("Reporting Options"));
    for (const char *line :
         {"INPUT NO", "CONTINUITY YES", "FLOWSTATS YES", "CONTROLS NO", "SUBCATCHMENTS ALL", "NODES ALL", "LINKS ALL"})
        t += QString::fromLatin1(line) + kCrLf;

    const std::vector<MapPoint> &at = layout.at;
    // The map box is widened on each side by a twentieth of its larger extent, and by at least 1
    // m.
    double minX = at.front().x, minY = at.front().y, maxX = minX, maxY = minY;
    for (const MapPoint &p : at) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const double margin = std::max({(maxX - minX) / 20, (maxY - minY) / 20, 1.0});
    t += section(QStringLiteral("MAP"), QStringLiteral("Dimensions and units"));
    t += QStringLiteral("DIMENSIONS %1 %2 %3 %4")
             .arg(number(minX - margin, 2), number(minY - margin, 2), number(maxX + margin, 2),
                  number(maxY + margin, 2)) +
         kCrLf + QStringLiteral("Units      Meters") + kCrLf;
    t += section(QStringLiteral("COORDINATES"), QStringLiteral("Node           X-Coord    Y-Coord"));
    // Coordinates are written in the same order as the node ids: upstream nodes by network order,
    // then the outfall.
    for (int i : network.order)
        t += row({idOf.value(upstreamNodeOf(segments[size_t(i)], i)), number(at[size_t(i)].x, 2),
                  number(at[size_t(i)].y, 2)});
    t += row({ids.ids.last(), number(at[count].x, 2), number(at[count].y, 2)});
    // names and comments are within the limit: only numbers beyond any design value get here
    if (const int line = firstLongLine(t)) {
        model.text.clear();
        model.problem = QStringLiteral("模型第 %1 行超过 SWMM 能读的 %2 个字节（数值过大），不能导出 SWMM 模型")
                            .arg(line)
                            .arg(kMaxLineBytes);
    }
    // Link ids are stored by segment index, the form swmmCheck takes to find each segment's
    // conduit in the report.
    model.linkIds = linkId;
    return model;
}
