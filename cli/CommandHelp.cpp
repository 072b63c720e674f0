/*
 * Builds, once, the list of command descriptions that the command-line program prints as help and
 * that argumentProblem uses to check arguments. Each entry holds the command name, the placeholder
 * and count of the names it reads, a usage line, a summary, a description, its options, notes and
 * examples. Each option carries a kind that decides how its value is checked. Defaults quoted in
 * option texts come from the program's own constants and box initial values, so the help follows
 * them. usageText and commandHelpText lay out two columns measured in terminal display width, so
 * Chinese text lines up.
 */
#include "cli/CommandHelp.h"

#include "cli/ExitCode.h"
#include "common/NumberText.h"
#include "detail/NetworkDrawing.h"
#include "intensity/DesignStorm.h"
#include "presenter/CalculatorPresenter.h"
#include "sponge/SpongeVolumes.h"

#include <QPair>

#include <algorithm>

namespace {

const QString kProgram = QStringLiteral("yusuan-cli");

// Number kind: argumentProblem accepts only digits and one decimal point for it, as an input box
// does.
OptionHelp number(const char *name, const char *meaning)
{
    return {QString::fromUtf8(name), QStringLiteral("数值"), OptionKind::Number, QString::fromUtf8(meaning)};
}

// Text kind: argumentProblem does not check the value, so lists such as "1,2,5" or ranges such as
// "5-180" can be given.
OptionHelp text(const char *name, const char *value, const char *meaning)
{
    return {QString::fromUtf8(name), QString::fromUtf8(value), OptionKind::Text, QString::fromUtf8(meaning)};
}

// An option whose default is the program's own constant.
OptionHelp numberWithDefault(const char *name, const char *meaning, double value)
{
    return {QString::fromUtf8(name), QStringLiteral("数值"), OptionKind::Number,
            QString::fromUtf8(meaning) + QStringLiteral("；默认 ") + generalNumberText(value)};
}

// An option whose default is the window's initial value of a box.
OptionHelp initialNumber(const char *name, const char *meaning, InputBox box)
{
    // The default shown is the box's initial text from initialInput, the same text the window
    // starts with.
    return {QString::fromUtf8(name), QStringLiteral("数值"), OptionKind::Number,
            QString::fromUtf8(meaning) + QStringLiteral("；默认 ") + initialInput(box)};
}

OptionHelp minutesWithDefault(const char *name, const char *meaning, int value)
{
    // Text kind, so argumentProblem does not check the minutes as a number; the default is the
    // integer passed in.
    return {QString::fromUtf8(name), QStringLiteral("分钟"), OptionKind::Text,
            QString::fromUtf8(meaning) + QStringLiteral("；默认 ") + QString::number(value)};
}

OptionHelp scaleWithDefault(const char *name, const char *meaning, int denominator)
{
    // A scale is given by its denominator, so 500 means 1:500. The kind is Text, like the minutes
    // options.
    return {QString::fromUtf8(name), QStringLiteral("分母"), OptionKind::Text,
            QString::fromUtf8(meaning) + QStringLiteral("；默认 ") + QString::number(denominator)};
}

OptionHelp onOff(const char *name, const char *meaning)
{
    // Switch kind: argumentProblem accepts only "0" or "1".
    return {QString::fromUtf8(name), QStringLiteral("0|1"), OptionKind::Switch, QString::fromUtf8(meaning)};
}

// These options are shared by several commands, so their wording is the same wherever they appear.
const OptionHelp kProvince = text("province", "省", "省/直辖市：全名或拼音首字母；必需");
const OptionHelp kCity = text("city", "市", "市/地：全名或拼音首字母；必需");
const OptionHelp kFormula = text("formula", "K", "公式列表的序号，从 0 起（见 formulas）；默认 0");
const OptionHelp kMainOnly = onOff("main-only", "1 = 总公式优先，取消自动选择；默认 0");
const QString kPlaceNote = QStringLiteral("拼音首字母对应多个名称时，请写全名；写全名总是按全名选取。");

// Declared here because buildCommands calls it before its definition further down.
void appendSpongeCommands(QList<CommandHelp> &c);

QList<CommandHelp> buildCommands()
{
    QList<CommandHelp> c;
    // The entries follow the aggregate's field order: name, names placeholder, number of names,
    // usage, summary, description, options, notes, examples. With no names, usageText shows the
    // command name alone.
    c.append({QStringLiteral("provinces"),
              {},
              0,
              QStringLiteral("provinces"),
              QStringLiteral("省/直辖市列表"),
              QStringLiteral("按省份框的顺序列出省/直辖市（内置目录与“自定义暴雨强度公式.txt”中的）。"),
              {},
              {},
              {QStringLiteral("provinces")}});
    // Reads one name, so argumentProblem reports "缺少名称" for "cities" alone and reports any second
    // word as extra.
    c.append({QStringLiteral("cities"),
              QStringLiteral("省"),
              1,
              QStringLiteral("cities 省"),
              QStringLiteral("某省/直辖市的市/地"),
              QStringLiteral("按城市框的顺序列出一个省/直辖市的市/地。省可写全名或拼音首字母。"),
              {},
              {kPlaceNote},
              {QStringLiteral("cities 广东"), QStringLiteral("cities gd")}});
    // Reads two names, the province and the city; --main-only is its only option.
    c.append({QStringLiteral("formulas"),
              QStringLiteral("省 市"),
              2,
              QStringLiteral("formulas 省 市 [--main-only 0|1]"),
              QStringLiteral("城市的提示行与公式列表"),
              QStringLiteral("输出城市的提示行与公式列表；列表中第 K 行（从 0 起）即其他命令 --formula K 所选的公式。"
                             "省、市可写全名或拼音首字母。"),
              {kMainOnly},
              {kPlaceNote},
              {QStringLiteral("formulas 广东 广州中心城区"), QStringLiteral("formulas bj bj")}});
    c.append({QStringLiteral("initials"),
              QStringLiteral("文字"),
              1,
              QStringLiteral("initials 文字"),
              QStringLiteral("文字的拼音首字母"),
              QStringLiteral("输出文字的拼音首字母（大写），与省、市框搜索所用的相同；拉丁字母与数字保持原样。"),
              {},
              {},
              {QStringLiteral("initials 呼和浩特")}});
    c.append(
        {QStringLiteral("pipes"),
         {},
         0,
         QStringLiteral("pipes"),
         QStringLiteral("屋面计算的管材列表"),
         QStringLiteral(
             "列出屋面计算可选的管材（内置管材与“自定义管道.ini”中的），即 calc 与 pipe-tool 的 --pipe 可写的名称；"
             "室外估算另可选 矩形明沟、梯形明沟、矩形暗沟、梯形暗沟。"),
         {},
         {},
         {QStringLiteral("pipes")}});
    // calc reads no names and takes every input as an option, so a word after "calc" is reported
    // as extra. --mode is Text, so its value is not checked by argumentProblem; the number options
    // are.
    c.append(
        {QStringLiteral("calc"),
         {},
         0,
         QStringLiteral("calc --province 省 --city 市 [选项]"),
         QStringLiteral("计算书：屋面单斗、屋面多斗重力流或室外估算"),
         QStringLiteral("按所选计算类型计算，输出与窗口相同的计算书；未给出的输入取该计算类型切换时填入的默认值。"),
         {text("mode", "1|2|3", "计算类型：1 屋面单斗重力流，2 屋面多斗重力流，3 室外估算；默认 1"),
          kProvince,
          kCity,
          kFormula,
          kMainOnly,
          number("P", "重现期 P（年）；默认 5，室外估算 3"),
          number("t", "降雨历时 t（分钟）；默认 5，室外估算 20"),
          number("F", "汇水面积 F（m²）；默认 500"),
          number("psi", "综合径流系数 ψ；默认 1.00，室外估算 0.65"),
          number("k", "流量校正系数 k（屋面计算；室外估算不用，给出时提示并忽略）；默认 1.0"),
          number("n", "管道数量 n（室外估算选沟渠时为沟渠数量）；默认 1"),
          number("slope", "排出管坡度（‰），室外估算为管道或沟渠坡度；默认 10.0，室外估算 5.0"),
          number("suspended-slope", "悬吊管坡度（‰，屋面多斗）；默认 10.0"),
          text("pipe", "管材", "管材名（见 pipes；室外估算另可选四种沟渠）；默认 PVC-U排水管，室外估算 钢筋混凝土管"),
          onOff("inner", "1 = 按内径计算，0 = 按公称管径；默认 1"),
          initialNumber("ditch-width", "沟渠底宽（m）", InputBox::DitchWidth),
          initialNumber("ditch-n", "沟渠粗糙系数", InputBox::DitchRoughness),
          initialNumber("side-slope", "边坡系数 m（梯形沟）", InputBox::SideSlope),
          text("pdf", "文件", "另把计算书写成 A4 PDF（与“文件 > 导出PDF…”相同的页面）"),
          text("project", "名称", "计算书抬头的工程名称；默认不写"),
          text("designer", "姓名", "计算书抬头的设计人"),
          text("checker", "姓名", "计算书抬头的校对人"),
          text("date", "日期", "计算书抬头的日期，照写；不写时 PDF 写当天")},
         {QStringLiteral("数值只写数字和小数点，与输入框相同。"), kPlaceNote},
         {QStringLiteral("calc --province 北京 --city 北京 --P 5 --t 5 --F 500 --psi 0.65"),
          QStringLiteral("calc --mode 3 --province gd --city 广州中心城区 --pipe 矩形明沟 --F 5000 --slope 3"),
          QStringLiteral("calc --mode 2 --province bj --city bj --F 1200 --pdf 计算书.pdf")}});
    // --plain is Flag kind. argumentProblem checks only Number and Switch values, so a flag is
    // accepted whatever follows it.
    c.append({QStringLiteral("intensity"),
              {},
              0,
              QStringLiteral(
                  "intensity --province 省 --city 市 [--formula K] [--P 数值] [--t 数值] [--main-only 0|1] [--plain]"),
              QStringLiteral("暴雨强度 q(L/s·ha)、i(mm/min)、i(mm/h)"),
              QStringLiteral("按所选公式（自动选择公式的城市按 P、t 选用的公式）计算暴雨强度，分三行输出 "
                             "“q = 数值 L/s·ha”“i = 数值 mm/min”“i = 数值 mm/h”。"),
              {kProvince,
               kCity,
               kFormula,
               kMainOnly,
               number("P", "重现期 P（年）；默认 5"),
               number("t", "降雨历时 t（分钟）；默认 5"),
               {QStringLiteral("plain"), {}, OptionKind::Flag, QStringLiteral("只输出三个数值，每行一个，次序同上")}},
              {QStringLiteral("数值只写数字和小数点，与输入框相同。"), kPlaceNote},
              {QStringLiteral("intensity --province 北京 --city 北京 --P 5 --t 5")}});
    // --P and --t are Text here, not Number, because a list like "1,2,5" or a range like "5-180"
    // holds characters a number box refuses.
    c.append({QStringLiteral("curve"),
              {},
              0,
              QStringLiteral(
                  "curve --province 省 --city 市 [--formula K] [--P 列表] [--t 列表] [--unit 单位] [--main-only 0|1]"),
              QStringLiteral("暴雨强度—降雨历时表"),
              QStringLiteral(
                  "输出暴雨强度曲线背后的表（以制表符分隔）：每行一个 t，每列一个 P，表头写明单位，"
                  "如“t(min)”“P=5 (L/s·ha)”；每个值都与一次计算相同地求得（保留 3 位小数）；没有适用公式处为“-”。"),
              {kProvince, kCity, kFormula, kMainOnly,
               text("P", "列表", "重现期（年），如 1,2,5 或 1-10；默认 1,2,3,5,10,20,50,100"),
               text("t", "列表", "降雨历时（分钟），如 5,10,30 或 5-180；默认 5-180"),
               text("unit", "单位", "L/s·ha、mm/min 或 mm/h；默认 L/s·ha")},
              {kPlaceNote},
              {QStringLiteral("curve --province 广东 --city 深圳西部流域 --P 1,2,5 --t 5-180 --unit mm/h")}});
    // The defaults for --duration, --step and --r come from a default-constructed StormShape, so
    // the help shows that struct's initial values.
    c.append(
        {QStringLiteral("storm"),
         {},
         0,
         QStringLiteral(
             "storm --province 省 --city 市 [--formula K] [--P 数值] [--duration 分钟] [--step 分钟] [--r 数值] "
             "[--csv 文件] [--swmm 文件] [--main-only 0|1]"),
         QStringLiteral("设计暴雨雨型（芝加哥法）"),
         QStringLiteral(
             "用所选公式（按城市规则在该 P 与降雨历时下选取的公式）按芝加哥法生成雨型：每个以雨峰为界、"
             "峰前占 r 的时间窗内的雨量都等于公式在该历时的雨量，时段雨量由此逐段求得，总雨量等于公式在降雨历时的雨量。"
             "先输出说明（公式、总雨量与公式雨量、雨峰位置），空一行后输出以制表符分隔的表："
             "开始、结束（min），强度（mm/min、mm/h），时段雨量与累计雨量（mm）。"),
         {kProvince, kCity, kFormula, kMainOnly, number("P", "重现期 P（年）；默认 5"),
          minutesWithDefault("duration", "降雨历时（整数分钟）", StormShape{}.duration),
          minutesWithDefault("step", "时段（整数分钟，须整除降雨历时）", StormShape{}.step),
          numberWithDefault("r", "雨峰位置系数 r，大于 0 且小于 1", StormShape{}.peakRatio),
          text("csv", "文件", "另把表写成 CSV（UTF-8，带 BOM，Excel 可直接打开）"),
          text("swmm", "文件", "另写 EPA SWMM 5 的 [RAINGAGES] 与 [TIMESERIES] 段（强度 mm/h，雨量计间隔等于时段）")},
         {QStringLiteral("按强度表取值的城市（不是由公式算出）不能生成雨型；P "
                         "或历时超出公式适用范围时照常生成，并在标准错误输出警告。"),
          kPlaceNote},
         {QStringLiteral("storm --province 北京 --city 北京 --P 5 --duration 120 --step 5 --r 0.4 --csv 雨型.csv")}});
    // The table file is the one name; --single-p and --save are flags, and the province and city
    // options are Text.
    c.append(
        {QStringLiteral("fit"),
         QStringLiteral("文件"),
         1,
         QStringLiteral("fit 文件 [--unit 单位] [--single-p] [--save --province 省 --city 市]"),
         QStringLiteral("由暴雨强度表拟合公式"),
         QStringLiteral("读入 P × t 暴雨强度表（CSV 或以制表符分隔；第 1 "
                        "行为一个标签格和各重现期（年），其后每行为降雨历时（分钟）"
                        "和各重现期的强度），按最小二乘（Levenberg–Marquardt）拟合 q = A1(1 + C·lgP)/(t + b)^n，"
                        "输出 A1、C、b、n，平均绝对均方差（mm/min）与平均相对均方差（%），以及表列值与拟合值对照表。"),
         {text("unit", "单位", "表中强度的单位：L/(s·hm²)（也可写 L/s·ha、L/(s·ha)）或 mm/min；默认 L/(s·hm²)"),
          {QStringLiteral("single-p"), {}, OptionKind::Flag, QStringLiteral("每个重现期分别拟合 A/(t + b)^n")},
          {QStringLiteral("save"),
           {},
           OptionKind::Flag,
           QStringLiteral("把拟合的公式保存为自定义公式（与“添加新公式”相同的检查；需要 --province 与 --city）")},
          text("province", "省", "--save 时公式所属的省"),
          text("city", "市", "--save 时公式所属的市")},
         {QStringLiteral("均方差按每个重现期求各历时拟合值与表列值之差的均方根，相对均方差再除以该重现期强度的平均值，"
                         "然后对各重现期取平均。两项精度只给出数值，不判断是否合格。"),
          QStringLiteral(
              "--save 保存的公式标题为写明范围的“拟合公式”，条件为表中 P 与 t 的范围（如 P≥1|P≤100|T≥5|T≤180），"
              "出处写明“拟合”、表的文件名和两项精度。")},
         {QStringLiteral("fit 强度表.csv --unit mm/min"),
          QStringLiteral("fit 强度表.csv --save --province 某省 --city 某市")}});
    // --dry-run is the only option; the notes give exit code 3 for faulty rows or tables.
    c.append({QStringLiteral("formulas-import"),
              QStringLiteral("文件"),
              1,
              QStringLiteral("formulas-import 文件 [--dry-run]"),
              QStringLiteral("由公式表导入自定义公式"),
              QStringLiteral(
                  "读入公式表（CSV 或以制表符分隔，UTF-8 或 GBK；第 1 行为表头，列的次序不限：省、市、标题、单位、"
                  "A1、C、b、n，可另有 条件、出处；单位为 L/(s·hm²)（也可写 L/s·ha、L/(s·ha)）或 mm/min），"
                  "每行一个 A1(1 + C·lgP)/(t + b)^n 公式，与“添加新公式”相同地在公式的整个适用范围内检查，"
                  "把无误的行一次写入自定义公式文件（编号接在文件中最大的编号之后）。"),
              {{QStringLiteral("dry-run"), {}, OptionKind::Flag, QStringLiteral("只检查并列出结果，不写入")}},
              {QStringLiteral("标准输出逐行列出可保存或已保存的公式及其 P=5、t=10 时的 q；有误的行在标准错误输出写明"
                              "行号、列与原因，不保存。有误的行或表时退出码为 3（无误的行照样保存）。")},
              {QStringLiteral("formulas-import 公式表.csv --dry-run")}});
    // Takes no names and no options; any option given is reported as unknown.
    c.append({QStringLiteral("sweep"),
              {},
              0,
              QStringLiteral("sweep"),
              QStringLiteral("全部城市全部公式的全面测试"),
              QStringLiteral("对每个城市的每个公式，在 P = 1…20、25…50 年与 t = 1…120 分钟下各计算一次，"
                             "输出出错的组合与计算、出错的次数。"),
              {},
              {},
              {QStringLiteral("sweep")}});
    // --flow, --slope and --size are Text, so argumentProblem leaves their values unchecked.
    // --slope is in per mille, unlike ditch-tool's fraction.
    c.append(
        {QStringLiteral("pipe-tool"),
         {},
         0,
         QStringLiteral("pipe-tool --pipe 管材 --flow 数值 [--unit 单位] [--inner 0|1] (--slope 数值 | --size 数值)"),
         QStringLiteral("雨水管优化计算：已知坡度求管径，或已知管径求坡度"),
         QStringLiteral("与“工具 > 雨水管优化计算”相同：给出 --slope 时求能排出该流量的最小管径，给出 --size 时求最小的"
                        "整千分坡度。流速上限：塑料管 5 m/s，金属管 10 m/s。"),
         {text("pipe", "管材", "管材名，见 pipes（沟渠除外）；必需"),
          text("flow", "数值", "雨水流量，单位见 --unit；必需"),
          text("unit", "单位", "流量单位 L/s、m3/s 或 m3/h；默认 L/s"),
          onOff("inner", "1 = 按内径计算，0 = 按公称管径；默认 1"), text("slope", "数值", "管道坡度（‰）：求管径"),
          text("size", "数值", "管径（mm），须是该管材列出的管径，如 110：求坡度")},
         {QStringLiteral("--slope 与 --size 须给出其中一个。")},
         {QStringLiteral("pipe-tool --pipe PVC-U排水管 --flow 36 --unit m3/h --slope 10"),
          QStringLiteral("pipe-tool --pipe PVC-U排水管 --flow 10 --size 110")}});
    // --slope here is a plain fraction such as 0.005, not per mille as in calc and pipe-tool; the
    // option text says so.
    c.append(
        {QStringLiteral("ditch-tool"),
         {},
         0,
         QStringLiteral("ditch-tool --kind 沟型 --width 数值 --n 数值 --slope 数值 [--side-slope 数值] "
                        "(--depth 数值 | --flow 数值 [--unit 单位])"),
         QStringLiteral("矩形(梯形)明沟计算：已知水深求流量，或已知流量求水深"),
         QStringLiteral("与“工具 > 矩形(梯形)明沟计算”相同：给出 --depth 时求流量与流速，给出 --flow 时求有效水深。"),
         {text("kind", "沟型", "矩形明沟、梯形明沟、矩形暗沟 或 梯形暗沟；必需"),
          text("width", "数值", "沟底宽（m）；必需"), text("n", "数值", "粗糙系数 n，如 0.013；必需"),
          text("slope", "数值", "水力坡降，写小数（如 0.005），不是千分数；必需"),
          text("side-slope", "数值", "边坡系数 m（梯形沟）；默认 2.00"), text("depth", "数值", "有效水深（m）：求流量"),
          text("flow", "数值", "流量，单位见 --unit：求有效水深"),
          text("unit", "单位", "流量单位 L/s、m3/s 或 m3/h；默认 L/s")},
         {QStringLiteral("--depth 与 --flow 须给出其中一个。")},
         {QStringLiteral("ditch-tool --kind 矩形明沟 --width 0.40 --n 0.013 --slope 0.005 --depth 0.20"),
          QStringLiteral("ditch-tool --kind 梯形明沟 --width 0.40 --n 0.013 --slope 0.005 --side-slope 2 --flow 20")}});
    // Storm defaults come from kSwmmStorm and scale defaults from kDefaultHorizontalScale and
    // kDefaultVerticalScale, so the help follows those constants. The notes state which options go
    // together; this entry only describes that.
    c.append(
        {QStringLiteral("detail"),
         QStringLiteral("文件"),
         1,
         QStringLiteral(
             "detail 文件 [--initial] [--province 省 [--city 市]] [--coordinates 文件] [--save 文件] [--xlsx 文件] "
             "[--pdf 文件] "
             "[--project 名称] [--designer 姓名] [--checker 姓名] [--date 日期] "
             "[--swmm 文件 [--storm-r 数值] [--storm-duration 分钟] [--storm-step 分钟]] "
             "[--swmm-check [--storm-P 数值] [--storm-duration 分钟] [--storm-r 数值]] "
             "[--dxf 文件 [--branch 管段 | --all-branches] [--horizontal-scale 分母] [--vertical-scale 分母]]"),
         QStringLiteral("室外详算：载入数据文件，计算并输出管段表"),
         QStringLiteral("与“载入数据”相同地载入室外详细计算数据文件，复算（给出 --initial 时初算），"
                        "输出管段表、管(沟)总长度与区域总面积；数据文件（1.30 版）写有检查井号、地面标高、"
                        "起点埋深或管网选项时，在表后加纵断面各列（地面标高、管内底标高、埋深、覆土、充满度），"
                        "并输出管网选项与需设跌水井的节点。"),
         {{QStringLiteral("initial"), {}, OptionKind::Flag, QStringLiteral("初算；默认复算")},
          text("province", "省", "计算所用的省/直辖市，全名或拼音首字母；默认为数据文件中记录的"),
          text("city", "市", "计算所用的市/地，须同时给出 --province；未给出时取该省的第一个"),
          text("coordinates", "文件",
               "计算前读入检查井坐标（CSV：井号,X,Y，X 向东、Y 向北，m；可有标题行；UTF-8 或 GBK），"
               "用于平面示意、SWMM 模型的 [COORDINATES] 与管段长度校核；表中没有的井号列出，不导入"),
          text("save", "文件", "计算后另存为数据文件；文件名没有扩展名时加 .txt，不替换已有的同名文件"),
          text("xlsx", "文件", "计算后导出 Excel 计算表；文件名没有扩展名时加 .xlsx，不替换已有的同名文件"),
          text("pdf", "文件", "计算后把管段表写成 A4 横向 PDF（与“文件 > 导出PDF…”相同的页面）"),
          text("project", "名称", "PDF 与 Excel 计算表抬头的工程名称；默认不写"),
          text("designer", "姓名", "PDF 与 Excel 计算表抬头的设计人"),
          text("checker", "姓名", "PDF 与 Excel 计算表抬头的校对人"),
          text("date", "日期", "PDF 与 Excel 计算表抬头的日期，照写；不写时 PDF 写当天"),
          text("swmm", "文件",
               "计算后把管网导出为 EPA SWMM 5 模型（与“文件 > 导出 SWMM 模型”相同）：每个管段一个汇水区，"
               "降雨为出水口管段重现期 P 的芝加哥雨型；须有各节点的地面标高"),
          numberWithDefault("storm-r", "雨峰位置系数 r，大于 0 且小于 1", kSwmmStorm.peakRatio),
          minutesWithDefault("storm-duration", "降雨历时（整数分钟）", kSwmmStorm.duration),
          minutesWithDefault("storm-step", "时段（整数分钟，须整除降雨历时）", kSwmmStorm.step),
          {QStringLiteral("swmm-check"),
           {},
           OptionKind::Flag,
           QStringLiteral("计算后用 SWMM 计算程序做动态校核（选项、环境变量 YUSUAN_SWMM_ENGINE 或 PATH 中的 "
                          "runswmm、swmm5），输出各管段的最大流量、满管比、超载与检查井溢流，以及排水能力重现期")},
          number("storm-P", "内涝校核的重现期 P（年），检查井允许积水；默认为出水口管段的设计重现期"),
          text("dxf", "文件",
               "计算后把纵断面图与平面示意写成 DXF（与“文件 > 导出纵断面图 DXF…”相同）；"
               "没有地面标高时只绘平面示意"),
          text("branch", "管段", "纵断面从这个管段（表中第一列的编号，或行号）画到出水口；默认最长的一条"),
          {QStringLiteral("all-branches"),
           {},
           OptionKind::Flag,
           QStringLiteral("每条支线各画一张纵断面，画到它汇入的检查井")},
          scaleWithDefault("horizontal-scale", "纵断面横向比例 1:分母，也是平面示意的比例", kDefaultHorizontalScale),
          scaleWithDefault("vertical-scale", "纵断面竖向比例 1:分母", kDefaultVerticalScale)},
         {QStringLiteral("--storm-r、--storm-duration 与 --storm-step 只与 --swmm 或 --swmm-check 一起使用，"
                         "--storm-P 只与 --swmm-check 一起使用；--swmm-check 的降雨历时不短于出水口汇流时间的 2 倍。"),
          QStringLiteral("--branch、--all-branches、--horizontal-scale 与 --vertical-scale 只与 --dxf 一起使用；"
                         "--branch 与 --all-branches 只能给出一个。"),
          QStringLiteral("--project、--designer、--checker 与 --date 只与 --pdf 或 --xlsx 一起使用。"), kPlaceNote},
         {QStringLiteral("detail 管网.txt --initial --province gd --city 广州中心城区 --xlsx 管网.xlsx"),
          QStringLiteral("detail 管网.txt --swmm 管网.inp --storm-r 0.4 --storm-duration 120 --storm-step 1"),
          QStringLiteral("detail 管网.txt --swmm-check --storm-P 50"),
          QStringLiteral("detail 管网.txt --coordinates 井坐标.csv --save 管网-坐标.txt --dxf 管网.dxf"),
          QStringLiteral(
              "detail 管网.txt --initial --dxf 管网.dxf --all-branches --horizontal-scale 500 --vertical-scale 50")}});
    // Appended last, so the sponge commands come after all others in usageText.
    appendSpongeCommands(c);
    return c;
}

// The options of a volume command, from the inputs its tab reads.
QList<OptionHelp> volumeOptions(VolumeKind kind)
{
    // One Number option per input the tab reads, named by the input's key. The text is the label,
    // then the unit in full-width brackets when there is one, then required or optional: label X
    // with unit Y, not optional, reads "X（Y）；必需".
    QList<OptionHelp> options;
    for (const VolumeInput &in : volumeInputs(kind))
        options << OptionHelp{in.key, QStringLiteral("数值"), OptionKind::Number,
                              in.label + (in.unit.isEmpty() ? QString() : QStringLiteral("（%1）").arg(in.unit)) +
                                  (in.optional ? QStringLiteral("；可选") : QStringLiteral("；必需"))};
    return options;
}

void appendSpongeCommands(QList<CommandHelp> &c)
{
    // Its one name may be "-": argumentProblem lets a lone "-" through as standard input, not as
    // an option.
    c.append({QStringLiteral("runoff-coefficient"),
              QStringLiteral("文件"),
              1,
              QStringLiteral("runoff-coefficient 文件|- [--table 文件]"),
              QStringLiteral("综合径流系数：各下垫面按面积加权"),
              QStringLiteral("与“工具 > 海绵城市与调蓄计算”的“综合径流系数”页相同：读入场地的下垫面表（“-”为标准输入；"
                             "每行“下垫面,面积m²”，系数取径流系数表，或“下垫面,面积m²,ψc,ψm”，写明本行的系数；"
                             "可有表头行；UTF-8 或 GBK），按面积加权求综合雨量径流系数 ψc 与综合流量径流系数 ψm。"),
              {text("table", "文件",
                    "径流系数表（每行“名称|雨量径流系数|流量径流系数|出处”）；默认为用户数据目录或程序目录中的"
                    "“下垫面径流系数.txt”，都没有时用程序自带的表")},
              {QStringLiteral("系数不在 0～1 之间、面积为负的行被拒绝，并写明行号。")},
              {QStringLiteral("runoff-coefficient 场地.csv")}});
    c.append(
        {QStringLiteral("capture-depth"),
         QStringLiteral("文件"),
         1,
         QStringLiteral("capture-depth 文件|- [--rate 数值] [--depth 数值] [--pairs]"),
         QStringLiteral("年径流总量控制率对应的设计降雨量"),
         QStringLiteral("读入日降雨资料（每行“日期,降雨量mm”，可加第三列“雪”标出降雪日；可有表头行；UTF-8 或 GBK；"
                        "宜有 30 年以上），不计日降雨量不大于 2 mm 的日子与降雪日，求 α(X) = (不大于 X 的日雨量之和 + "
                        "X × 大于 X 的天数) / 全部日雨量之和，输出常用控制率的设计降雨量，及所给控制率的设计降雨量"
                        "（在资料的日雨量之间线性插值，保留 1 位小数）。"),
         {number("rate", "年径流总量控制率（%），大于 0 且小于 100"),
          number("depth", "设计降雨量（mm）：反求其控制率"),
          {QStringLiteral("pairs"),
           {},
           OptionKind::Flag,
           QStringLiteral("文件是当地公布的“控制率%,设计降雨量mm”表，在表中线性插值")}},
         {QStringLiteral("无法读取的行、负的或不可信的日雨量、重复的日期：拒绝计算并写明行号；资料不足一年时警告；"
                         "大于 2 mm 的雨天少于 10 天时拒绝。")},
         {QStringLiteral("capture-depth 日降雨.csv --rate 75"),
          QStringLiteral("capture-depth 控制率表.csv --pairs --rate 80")}});
    // Its options are built from the capture tab's inputs, so adding an input there adds an option
    // here.
    c.append({QStringLiteral("capture-volume"),
              {},
              0,
              QStringLiteral("capture-volume --H 数值 --psi-c 数值 --F 数值"),
              QStringLiteral("容积法：V = 10·H·ψc·F"),
              QStringLiteral("容积法求调蓄设施的设计调蓄容积 V（m³，保留 2 位小数）。"),
              volumeOptions(VolumeKind::Capture),
              {},
              {QStringLiteral("capture-volume --H 25.3 --psi-c 0.75 --F 2")}});
    c.append({QStringLiteral("storage-tank"),
              {},
              0,
              QStringLiteral("storage-tank --D 数值 --F 数值 --psi 数值 --beta 数值 [--outflow 数值 --eta 数值]"),
              QStringLiteral("调蓄池：V = 10·D·F·Ψ·β 与放空时间 t = V / (3.6·Q′·η)"),
              QStringLiteral("分流制初期雨水调蓄池的有效容积 V（m³）；给出下游排水能力与排放效率时另求放空时间 t（h），"
                             "都保留 2 位小数。D、β、η 超出常用范围（4～8 mm、1.1～1.5、0.3～0.9）时照常计算并警告。"),
              volumeOptions(VolumeKind::StorageTank),
              {QStringLiteral("--outflow 与 --eta 须同时给出。")},
              {QStringLiteral("storage-tank --D 6 --F 2 --psi 0.9 --beta 1.2 --outflow 20 --eta 0.5")}});
    c.append({QStringLiteral("runoff-control"),
              {},
              0,
              QStringLiteral("runoff-control --psi-c 数值 --psi-0 数值 --h 数值 --F 数值"),
              QStringLiteral("径流控制容积：W = 10·(ψc − ψ0)·h·F"),
              QStringLiteral("场地开发后径流不超过开发前径流系数 ψ0 所需的控制容积 W（m³，保留 1 位小数）。"),
              volumeOptions(VolumeKind::RunoffControl),
              {},
              {QStringLiteral("runoff-control --psi-c 0.75 --psi-0 0.45 --h 30 --F 2")}});
}

// Columns a terminal gives a character: two for Chinese characters and full-width punctuation.
int displayWidth(const QString &text)
{
    // Characters from U+2E80 upward count two columns and others one. A low surrogate adds nothing
    // and its high surrogate counts two, so a supplementary-plane character counts two in all. For
    // example, "--P 列表" is 4 + 2 + 2 = 8.
    int width = 0;
    for (const QChar c : text)
        width += c.isLowSurrogate() ? 0 : c.unicode() >= 0x2e80 ? 2 : 1;
    return width;
}

// Two columns, the second starting where the widest first one ends plus two spaces.
QString columns(const QList<QPair<QString, QString>> &rows)
{
    // first is the widest first cell. Each row gets first − width + 2 spaces: with widths 4 and 8,
    // first is 8 and the narrower row gets 6 spaces, so both second cells start at the same
    // column.
    int first = 0;
    for (const auto &r : rows)
        first = std::max(first, displayWidth(r.first));
    QString out;
    for (const auto &r : rows)
        out += QStringLiteral("  ") + r.first + QString(first - displayWidth(r.first) + 2, QLatin1Char(' ')) +
               r.second + QLatin1Char('\n');
    return out;
}

} // namespace

const QList<CommandHelp> &commandHelps()
{
    // Built on the first call and kept for the life of the program. The list never changes, so
    // pointers handed out by findCommand stay valid.
    static const QList<CommandHelp> commands = buildCommands();
    return commands;
}

const CommandHelp *findCommand(const QString &name)
{
    // An exact, case-sensitive match on the name; "help" finds nothing, since it is not an entry.
    for (const CommandHelp &c : commandHelps())
        if (c.name == name)
            return &c;
    return nullptr;
}

QString usageText()
{
    QList<QPair<QString, QString>> rows;
    for (const CommandHelp &c : commandHelps())
        rows.append({c.names.isEmpty() ? c.name : c.name + QLatin1Char(' ') + c.names, c.summary});
    // help is listed after the commands but is not an entry, so findCommand("help") returns null.
    rows.append({QStringLiteral("help [命令]"), QStringLiteral("本说明，或一个命令的选项、单位、默认值与示例")});
    // The exit codes are printed from exitStatus, so the numbers in the text follow ExitCode.
    return QStringLiteral("用法：%1 [--program-folder 目录] 命令 [名称] [选项]\n").arg(kProgram) +
           QStringLiteral("      %1 --version\n").arg(kProgram) + QStringLiteral("\n命令：\n") + columns(rows) +
           QStringLiteral("\n一个命令的说明：%1 help 命令，或 %1 命令 --help。\n").arg(kProgram) +
           QStringLiteral(
               "省、市可写全名或拼音首字母（如 --province bj）；首字母对应多个名称时请写全名。\n"
               "--program-folder 目录：读取“自定义暴雨强度公式.txt”与“自定义管道.ini”的程序目录，"
               "默认为本程序所在目录；另读用户数据目录（$XDG_DATA_HOME/yusuan，通常为 ~/.local/share/yusuan）"
               "中的同名文件，编号相同的公式、名称相同的管材以用户的为准。\n"
               "--script 文件：逐行执行文件（“-”为标准输入）中的命令，每个命令如单独运行；一行写一个命令，"
               "写法同命令行（不写 yusuan-cli），含空格的名称用 \"…\" 或 '…' 引起；空行与 # 开头的行略过。"
               "写在 --script 之前的选项用于每一行，行中写了的以行中为准。每个命令之前，标准输出与标准错误输出"
               "各写一行“\\x1e$ 命令”，命令之后标准输出写一行“\\x1e[exit 退出码]”（\\x1e 为记录分隔符，"
               "命令的输出中没有它：名称等文字中的 \\x1e 写作 ␞）；脚本的退出码为各命令退出码中最大的。"
               "脚本文件与其他数据文件一样可用 UTF-8 或 GBK，带 BOM 时也可用 UTF-16。\n"
               "写出的文件（--save、--xlsx、--pdf、--swmm、--csv）经符号链接时写入链接指向的文件，"
               "并在标准错误输出写明。\n"
               "“自定义暴雨强度公式.txt”或“自定义管道."
               "ini”中有误的行或节略过不用，说明写在标准错误输出，命令照常执行。\n") +
           QStringLiteral("退出码：%1 成功；%2 命令行有误；%3 没有找到、输入或数据有误、拒绝计算或没有结果；"
                          "%4 已算出但有管段不满足设计要求（detail）。出错说明写在标准错误输出。\n")
               .arg(exitStatus(ExitCode::Ok))
               .arg(exitStatus(ExitCode::Usage))
               .arg(exitStatus(ExitCode::NoResult))
               .arg(exitStatus(ExitCode::DesignChecksFailed));
}

// argumentProblem also uses this line when names are missing, so the error and the help show the
// same usage.
QString usageLine(const CommandHelp &command) { return QStringLiteral("用法：%1 %2").arg(kProgram, command.usage); }

QString commandHelpText(const CommandHelp &command)
{
    // The options block is left out when a command has none, but the examples heading is always
    // written.
    QString out = usageLine(command) + QLatin1Char('\n') + command.description + QLatin1Char('\n');
    if (!command.options.isEmpty()) {
        QList<QPair<QString, QString>> rows;
        for (const OptionHelp &o : command.options)
            rows.append(
                {QStringLiteral("--") + o.name + (o.value.isEmpty() ? QString() : QLatin1Char(' ') + o.value), o.text});
        out += QStringLiteral("\n选项：\n") + columns(rows);
    }
    if (!command.notes.isEmpty())
        out += QLatin1Char('\n') + command.notes.join(QLatin1Char('\n')) + QLatin1Char('\n');
    out += QStringLiteral("\n示例：\n");
    for (const QString &e : command.examples)
        out += QStringLiteral("  %1 %2\n").arg(kProgram, e);
    return out;
}
