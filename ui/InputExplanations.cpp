/*
 * Supplies the explanation pages that the input label buttons open. Each topic's page is an HTML
 * raw string sharing the kStyle block, and inputExplanationHtml wraps the page for a topic into a
 * full document. The side-slope page refers to its picture by the custom URL
 * sketch:trapezoid-ditch. explanationPicture answers that URL by drawing the sketch at the
 * requested device pixel ratio, so the picture stays sharp on high-density screens. DitchWidth and
 * DitchRoughness have pages but no tag of their own in inputTopicForTag.
 */
#include "ui/InputExplanations.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// This must equal the img src in kSideSlope, because explanationPicture compares the requested URL
// against it.
const QUrl kDitchSketch(QStringLiteral("sketch:trapezoid-ditch"));
// These are the sketch's logical size, and they agree with the width="400" height="190" of the img
// tag, so the page lays out the picture at this size whatever the ratio.
constexpr int SketchWidth = 400, SketchHeight = 190;

// Shared look of every page: QTextDocument understands this much CSS.
const char *const kStyle = R"(<style>
h3 { margin-top: 0; margin-bottom: 6px; }
p, li { margin-top: 3px; margin-bottom: 3px; }
.unit { color: #555555; }
.rule { color: #1a4d8f; }
.note { color: #555555; }
th { background-color: #e8eef5; }
</style>)";

// The pages are raw strings, so quotes and Chinese text need no escaping. Each page opens with an
// h3, which the style gives no top margin, and marks standard rules with the rule class and
// program notes with the note class.
const char *const kReturnPeriod = R"(
<h3>重现期 P <span class="unit">（年）</span></h3>
<p>设计暴雨的重现期：等于或大于该强度的暴雨平均多少年出现一次。P 越大，暴雨强度 q 越大，
设计流量和所需管径也越大。</p>
<p class="rule"><b>屋面：</b>设计重现期根据建筑物的重要程度、气候特征等因素确定，且不小于
GB 50015-2019《建筑给水排水设计标准》表5.2.4 的规定（第5.2.4条）。</p>
<p class="rule"><b>小区（场地）：</b>根据汇水区域性质、地形特点、气候特征等因素确定，且不小于该标准
表5.3.12 的规定（第5.3.12条）；下沉式广场还应根据其构造、重要程度、短期积水即能引起较严重后果等因素确定。</p>
<p class="rule"><b>市政雨水管渠：</b>按 GB 50014-2021《室外排水设计标准》的规定确定。</p>
<p class="note">本程序：切换到屋面单斗、屋面多斗重力流时填入 5，室外估算、室外详算时填入 3，只是初值，
须按上述规定填写。少数城市只给出若干固定重现期的数值，这时输入框换成下拉列表。
公式标题或条件中写明了重现期适用范围的，超出范围的结果只能作参考。</p>
)";

const char *const kStormTime = R"(
<h3>降雨历时 t <span class="unit">（分钟）</span></h3>
<p>计算暴雨强度所取的降雨历时，取设计断面的集水时间。t 越短，暴雨强度越大。</p>
<p class="rule"><b>屋面：</b>屋面雨水排水管道的设计降雨历时按 <b>5 min</b> 计算
（GB 50015-2019《建筑给水排水设计标准》的规定）。</p>
<p class="rule"><b>小区（场地）：</b>t = t<sub>1</sub> + t<sub>2</sub>（该标准的规定）。</p>
<ul>
<li>t<sub>1</sub>：地面集水时间，视距离长短、地形坡度和地面铺盖情况而定，一般取 <b>5～10 min</b>；</li>
<li>t<sub>2</sub>：排水管内雨水流行时间，t<sub>2</sub> = Σ L/(60·v)，L 为管段长度（m），v 为管内流速（m/s）。</li>
</ul>
<p class="note">本程序：屋面模式初值 5；室外估算初值 20，由设计者按 t<sub>1</sub> + t<sub>2</sub> 估计后填写；
室外详算中本框为“地面集水t1(分钟)”（初值 10），第一管段的集水时间即 t<sub>1</sub>，
以后各管段由程序逐段累加上游管段的 L/(60·v)。</p>
)";

const char *const kFlowFactor = R"(
<h3>流量校正系数 k</h3>
<p>屋面设计雨水流量 Q = k·ψ·q·F/10000 中的校正系数，无量纲。</p>
<ul>
<li>屋面坡度大于 <b>2.5%</b> 的斜屋面，或采用<b>内檐沟</b>集水时，k 取 <b>1.5</b>；</li>
<li>一般平屋面取 <b>1</b>。</li>
</ul>
<p class="rule"><b>标准的规定：</b>采用天沟集水且沟檐溢水会流入室内时，设计流量乘以 1.5，其他情况取 1.0
（CJJ 142-2014《建筑屋面雨水排水系统技术规程》第3.3.1条；另见 GB 50015-2019《建筑给水排水设计标准》）。</p>
<p class="note">本程序只在屋面单斗、屋面多斗重力流中使用 k（初值 1.0），室外模式按 k = 1 计算。</p>
)";

const char *const kArea = R"(
<h3>汇水面积 F <span class="unit">（m²）</span></h3>
<p>雨水汇入所计算的雨水斗、立管、管道或沟渠的面积。室外详算的管段表中以公顷计
（1 ha = 10000 m²）。</p>
<ul>
<li class="rule">屋面与小区的汇水面积均按<b>水平投影面积</b>计算
（GB 50015-2019《建筑给水排水设计标准》的规定；CJJ 142-2014 第3.3.3条）；</li>
<li class="rule">高出屋面的毗邻侧墙，附加其最大受雨面正投影的<b>一半</b>作为有效汇水面积；</li>
<li class="rule">球形、抛物线形或斜坡较大的汇水面，附加其竖向投影面积的 <b>50%</b>（CJJ 142-2014 第3.3.3条）。</li>
</ul>
<p class="note">几根管道分担同一块面积时，F 填整块面积，在“管道数量n”中填根数，程序按 Q/n 计算单根流量。</p>
)";

const char *const kRunoffCoefficient = R"(
<h3>综合径流系数 ψ</h3>
<p>径流量与降雨量之比，0～1。汇水面由几种地面组成时按面积加权平均：
ψ = Σ(ψ<sub>i</sub>·F<sub>i</sub>) / ΣF<sub>i</sub>。</p>
<p class="rule">屋面与小区各种地面的径流系数按 GB 50015-2019《建筑给水排水设计标准》的规定取值。</p>
<p><b>常用下垫面径流系数参考值</b>（计算流量用流量径流系数 ψ<sub>m</sub>）：</p>
<table border="1" cellspacing="0" cellpadding="3" style="border-collapse: collapse; border-color: #999999;">
<tr><th>下垫面</th><th>流量径流系数 ψ<sub>m</sub></th><th>雨量径流系数 ψ<sub>c</sub></th></tr>
<tr><td>硬屋面、未铺石子的平屋面、沥青屋面</td><td align="center">1.0</td><td align="center">0.8～0.9</td></tr>
<tr><td>铺石子的平屋面</td><td align="center">0.8</td><td align="center">0.6～0.7</td></tr>
<tr><td>绿化屋面</td><td align="center">0.4</td><td align="center">0.3～0.4</td></tr>
<tr><td>混凝土和沥青路面</td><td align="center">0.9</td><td align="center">0.8～0.9</td></tr>
<tr><td>块石等铺砌路面</td><td align="center">0.7</td><td align="center">0.5～0.6</td></tr>
<tr><td>干砌砖、石及碎石路面</td><td align="center">0.5</td><td align="center">0.4</td></tr>
<tr><td>非铺砌的土路面</td><td align="center">0.4</td><td align="center">0.3</td></tr>
<tr><td>绿地</td><td align="center">0.25</td><td align="center">0.15</td></tr>
<tr><td>水面</td><td align="center">1.0</td><td align="center">1.0</td></tr>
<tr><td>地下建筑覆土绿地（覆土厚度 ≥ 500 mm）</td><td align="center">0.25</td><td align="center">0.15</td></tr>
<tr><td>地下建筑覆土绿地（覆土厚度 &lt; 500 mm）</td><td align="center">0.4</td><td align="center">0.3～0.4</td></tr>
</table>
<p class="note">本程序：屋面模式初值 1.00，室外模式初值 0.65。ψ 大于 1 没有物理意义。</p>
)";

const char *const kPipeCount = R"(
<h3>管道数量 n</h3>
<p>分担这块汇水面积雨水流量的管道（立管、排出管）或沟渠的根数。程序先求总流量 Q，
再按 <b>Q/n</b> 作为单根管道（沟渠）的流量选管；只有一根时取 <b>1</b>。</p>
<p>例：2000 m² 的屋面设两根立管，F 填 2000，n 填 2，每根立管按一半流量计算。</p>
<p class="note">各根管道实际分担的面积相差较大时，应按各自的汇水面积分别计算，不宜平均分配。
选择沟渠时本框名为“沟渠数量n”；室外详算逐段计算，不用本框。</p>
)";

const char *const kSlope = R"(
<h3>坡度 <span class="unit">（‰）</span></h3>
<p>管道或沟渠的设计坡度，以千分数填写：10‰ = 0.01 = 1%。坡度越大，同一管径的排水能力越大。</p>
<ul>
<li>屋面模式：“排出管坡度”是立管下部排出管的坡度，按满流（充满度 1.0）计算；
“悬吊管坡度”是多斗系统悬吊管的坡度，按充满度 0.8 计算。</li>
<li>室外估算：管道或沟渠的坡度；室外详算：“默认坡度”用于管段表中坡度为 0 的管段。</li>
</ul>
<p class="rule"><b>标准的规定：</b></p>
<ul>
<li class="rule">建筑雨水管道与小区雨水管道的最小管径和最小设计坡度见 GB 50015-2019《建筑给水排水设计标准》；</li>
<li class="rule">重力流悬吊管按非满流设计，充满度不大于 0.8，管内流速不小于 0.75 m/s；
天沟坡度不宜小于 0.003（GB 50015《建筑给水排水设计标准》的规定，以现行 2019 年版为准）；</li>
<li class="rule">室外雨水管道按满流设计（GB 50014-2021 第5.2.4条）；最小设计流速：满流雨水管
<b>0.75 m/s</b>，明渠 <b>0.4 m/s</b>，达不到时应采取防止淤积的措施（第5.2.7条）；</li>
<li class="rule">最大设计流速：金属管 <b>10.0 m/s</b>，非金属管 <b>5.0 m/s</b>（第5.2.5条）。</li>
</ul>
<p class="note">计算书给出所选管径的流速，请对照上述流速范围检查坡度是否合适。</p>
)";

const char *const kMaterial = R"(
<h3>管道材质</h3>
<p>所选管材决定管径系列（标注尺寸与计算内径）、粗糙系数 n 和管道类别（塑料管、铸铁管、钢管）。</p>
<ul>
<li>管径符号：DN 为公称直径，dn 为公称外径（建筑排水塑料管），D 为外径（无缝钢管），d 为内径（混凝土管）。</li>
<li>勾选“按内径计算”时按管材的计算内径求排水能力，否则按标注尺寸计算。</li>
<li>屋面模式的立管排水能力按管道类别查重力流雨水立管的泄流量表。</li>
<li>室外模式的列表末尾另有矩形明沟、梯形明沟、矩形暗沟、梯形暗沟，选中后输入沟渠底宽、
粗糙系数，梯形沟渠还要输入边坡系数。</li>
</ul>
<p class="rule"><b>标准的规定：</b></p>
<ul>
<li class="rule">建筑屋面雨水管道与小区室外雨水管道的管材按 GB 50015-2019《建筑给水排水设计标准》的规定选用；</li>
<li class="rule">排水管道最大设计流速：金属管 <b>10.0 m/s</b>，非金属管 <b>5.0 m/s</b>
（GB 50014-2021 第5.2.5条）。“雨水管优化计算”按管道类别取此上限，本程序把混凝土管、
钢筋混凝土管列为非金属的“塑料管”类别。</li>
</ul>
<p class="note">“文件 > 编辑管道参数”可增加或修改管材（管径表、计算内径、粗糙系数、类别），
保存在程序目录的“自定义管道.ini”中。</p>
)";

// This is the one page with a picture; it is loaded through explanationPicture and not from a
// file.
const char *const kSideSlope = R"(
<h3>边坡系数 m</h3>
<p>梯形沟渠侧坡的水平投影长度与垂直高度之比：<b>m = B/H</b>。边坡常写作 1:m，
m 即坡比 H:B 的倒数，例如 1:1.5 的边坡 m = 1.5；m = 0 即矩形断面。</p>
<p align="center"><img src="sketch:trapezoid-ditch" width="400" height="190"></p>
<ul>
<li class="rule">用砖石或混凝土块铺砌的明渠可采用 1:0.75～1:1 的边坡，即 m = 0.75～1；
无铺砌的明渠边坡按不同土质由标准的表格确定（GB 50014-2021 第5.13.2条）；</li>
<li class="rule">植草沟的边坡坡度不宜大于 1:3（m ≥ 3），纵向坡度不应大于 4%，最大流速应小于 0.8 m/s
（第5.13.6条）。</li>
</ul>
<p class="note">本程序只在梯形明沟、梯形暗沟时使用边坡系数，初值 2.0。</p>
)";

const char *const kDitchWidth = R"(
<h3>沟渠底宽 <span class="unit">（m）</span></h3>
<p>矩形或梯形沟渠的沟底宽度 b。程序按此底宽、坡度和粗糙系数求通过设计流量所需的有效水深，
并给出流速和排水能力。</p>
<ul>
<li class="rule">明渠和盖板渠的底宽不宜小于 <b>0.3 m</b>（GB 50014-2021 第5.13.2条）；</li>
<li class="rule">明渠超高不得小于 <b>0.2 m</b>，沟深 = 有效水深 + 超高（第5.2.4条）；</li>
<li class="rule">明渠最小设计流速 <b>0.4 m/s</b>（第5.2.7条）；最大设计流速按铺砌材料由第5.2.6条的表确定
（水深 0.4～1.0 m），水深小于 0.4 m 时乘以 0.85，1.0～2.0 m 时乘以 1.25，2.0 m 及以上时乘以 1.40；</li>
<li class="rule">明渠转弯处中心线的弯曲半径不宜小于设计水面宽度的 5 倍，盖板渠和铺砌明渠不宜小于 2.5 倍
（第5.13.5条）。</li>
</ul>
<p class="note">本程序初值 0.40 m。水深过大时可加大底宽或坡度。</p>
)";

const char *const kDitchRoughness = R"(
<h3>沟渠粗糙系数 n</h3>
<p>曼宁公式 v = (1/n)·R<sup>2/3</sup>·I<sup>1/2</sup> 中的粗糙系数，表示沟渠内壁的粗糙程度，无量纲。
n 越大，同样断面和坡度下的流速和排水能力越小。</p>
<p><b>管渠粗糙系数常用值</b>（GB 50014《室外排水设计标准》）：</p>
<table border="1" cellspacing="0" cellpadding="3" style="border-collapse: collapse; border-color: #999999;">
<tr><th>管渠类别</th><th>粗糙系数 n</th></tr>
<tr><td>UPVC 管、PE 管、玻璃钢管</td><td align="center">0.009～0.011</td></tr>
<tr><td>石棉水泥管、钢管</td><td align="center">0.012</td></tr>
<tr><td>陶土管、铸铁管</td><td align="center">0.013</td></tr>
<tr><td>混凝土管、钢筋混凝土管、水泥砂浆抹面渠道</td><td align="center">0.013～0.014</td></tr>
<tr><td>浆砌砖渠道</td><td align="center">0.015</td></tr>
<tr><td>浆砌块石渠道</td><td align="center">0.017</td></tr>
<tr><td>干砌块石渠道</td><td align="center">0.020～0.025</td></tr>
<tr><td>土明渠（包括带草皮）</td><td align="center">0.025～0.030</td></tr>
</table>
<p class="note">本程序初值 0.013（水泥砂浆抹面或混凝土沟渠）。管道的粗糙系数随管材确定，不用本框。</p>
)";

// The cross-section of a trapezoidal ditch with the side slope's run B and rise H.
QImage drawDitchSketch(qreal ratio)
{
    // The pixel size is the logical size times the ratio, for example 600 × 285 at 1.5. With the
    // device pixel ratio set, every coordinate below stays in logical 400 × 190 units.
    QImage image(QSize(SketchWidth, SketchHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage's pixels are uninitialised, so the background is filled before anything is
    // drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The depth is 140 − 40 = 100, each slope runs 80 across, and the bed is 140 wide.
    const qreal top = 40, bottom = 140, run = 80, bed = 140;
    // This centres the section: (400 − 140 − 160) / 2 = 50. That gives a(50,40), b(130,140),
    // c(270,140) and d(350,40).
    const qreal left = (SketchWidth - bed - 2 * run) / 2;
    const QPointF a(left, top), b(left + run, bottom), c(left + run + bed, bottom), d(left + 2 * run + bed, top);
    // water up to 70 % of the depth
    const qreal level = bottom - 0.7 * (bottom - top);
    // The water surface at y 70 lies 30 % of the depth below the top, and at that height the slope
    // has come 0.3 × 80 = 24 px in from a. This puts the surface ends exactly on the side walls.
    const qreal inset = run * 0.3;
    const QPolygonF water{QPointF(a.x() + inset, level), b, c, QPointF(d.x() - inset, level)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xcc, 0xe4, 0xf7));
    // The water is filled without an outline, and only its surface gets a blue line.
    p.drawPolygon(water);
    p.setPen(QPen(QColor(0x3a, 0x7c, 0xc0), 1.2));
    p.drawLine(water[0], water[3]);

    // ground and the section's outline
    QPen outline(Qt::black, 2);
    outline.setJoinStyle(Qt::MiterJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    // The outline extends 30 px of ground at the top level on each side of the section, and the
    // mitre join keeps the four corners sharp.
    p.drawPolyline(QPolygonF{QPointF(a.x() - 30, top), a, b, c, d, QPointF(d.x() + 30, top)});

    // dimensions of the right-hand slope: B along the top, H down its outer side
    QPen dim(QColor(0xb0, 0x30, 0x30), 1);
    p.setPen(dim);
    // The B line runs 14 px above the ground at y 26, and the H line runs 16 px right of d at x
    // 366.
    const qreal dimY = top - 14, dimX = d.x() + 16;
    // B spans c.x to d.x, from 270 to 350, which is the right slope's run of 80.
    p.drawLine(QPointF(c.x(), dimY), QPointF(d.x(), dimY));
    // Extension lines run from the B line down to the bed at c and down to just above the ground
    // at d.
    p.drawLine(QPointF(c.x(), dimY - 4), QPointF(c.x(), bottom));
    p.drawLine(QPointF(d.x(), dimY - 4), QPointF(d.x(), top - 2));
    // H runs from top to bottom, covering the depth of 100. The two horizontal extension lines
    // reach it from the ground at d and from the bed at c.
    p.drawLine(QPointF(dimX, top), QPointF(dimX, bottom));
    p.drawLine(QPointF(d.x() + 2, top), QPointF(dimX + 4, top));
    p.drawLine(QPointF(c.x() + 2, bottom), QPointF(dimX + 4, bottom));
    // A short 45° slash marks each of the four ends of the two dimensions.
    for (const QPointF &tick : {QPointF(c.x(), dimY), QPointF(d.x(), dimY), QPointF(dimX, top), QPointF(dimX, bottom)})
        p.drawLine(tick + QPointF(-3, 3), tick + QPointF(3, -3));

    QFont font;
    font.setPixelSize(14);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0xb0, 0x30, 0x30));
    // B is centred above its line and H is placed just right of its line, both in the dimension
    // colour. The bed label b is centred under the bed in black.
    p.drawText(QRectF(c.x(), dimY - 20, d.x() - c.x(), 18), Qt::AlignCenter, QStringLiteral("B"));
    p.drawText(QRectF(dimX + 4, top, 24, bottom - top), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("H"));
    p.setPen(Qt::black);
    p.drawText(QRectF(b.x(), bottom + 4, bed, 18), Qt::AlignCenter, QStringLiteral("b"));

    font.setItalic(false);
    p.setFont(font);
    // The caption line sits 24 px below the bed, across the full sketch width.
    p.drawText(QRectF(0, bottom + 24, SketchWidth, 20), Qt::AlignCenter,
               QStringLiteral("m = B / H    （边坡 1 : m，b 为沟底宽）"));
    return image;
}

} // namespace

// Tags 1 to 9 map to the first nine topics in order, and any other tag, such as 0 or 10, gives
// None.
InputTopic inputTopicForTag(int tag)
{
    switch (tag) {
    case 1:
        return InputTopic::ReturnPeriod;
    case 2:
        return InputTopic::StormTime;
    case 3:
        return InputTopic::FlowFactor;
    case 4:
        return InputTopic::Area;
    case 5:
        return InputTopic::RunoffCoefficient;
    case 6:
        return InputTopic::PipeCount;
    case 7:
        return InputTopic::Slope;
    case 8:
        return InputTopic::Material;
    case 9:
        return InputTopic::SideSlope;
    default:
        return InputTopic::None;
    }
}

QString inputExplanationHtml(InputTopic topic)
{
    // Every enumerator has its own case, and None returns early with an empty string, so every
    // other topic reaches the wrapping below with its page set.
    const char *page = nullptr;
    switch (topic) {
    case InputTopic::None:
        return {};
    case InputTopic::ReturnPeriod:
        page = kReturnPeriod;
        break;
    case InputTopic::StormTime:
        page = kStormTime;
        break;
    case InputTopic::FlowFactor:
        page = kFlowFactor;
        break;
    case InputTopic::Area:
        page = kArea;
        break;
    case InputTopic::RunoffCoefficient:
        page = kRunoffCoefficient;
        break;
    case InputTopic::PipeCount:
        page = kPipeCount;
        break;
    case InputTopic::Slope:
        page = kSlope;
        break;
    case InputTopic::Material:
        page = kMaterial;
        break;
    case InputTopic::SideSlope:
        page = kSideSlope;
        break;
    case InputTopic::DitchWidth:
        page = kDitchWidth;
        break;
    case InputTopic::DitchRoughness:
        page = kDitchRoughness;
        break;
    }
    // the sources break lines for reading; in a page a line break between Chinese characters
    // would show as a space
    QString html = QStringLiteral("<html><head>") + QString::fromUtf8(kStyle) + QStringLiteral("</head><body>") +
                   QString::fromUtf8(page) + QStringLiteral("</body></html>");
    // This also removes the newlines inside kStyle, which the CSS does not need because its rules
    // are delimited by braces.
    return html.remove(QLatin1Char('\n'));
}

QImage explanationPicture(const QUrl &url, qreal devicePixelRatio)
{
    // Only the ditch sketch's URL is known here; any other URL gives a null image.
    if (url == kDitchSketch)
        return drawDitchSketch(devicePixelRatio);
    return {};
}
