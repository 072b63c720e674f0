/*
 * Reads and writes options.ini through IniFile in the sections OPTIONS, LASTDATA, RECENTFILES and
 * PROJECT. The input boxes are listed in TextKey tables, so readTexts and writeTexts handle each
 * group alike. read refuses the whole file with a CalcError when IniFile reports a load problem.
 * Otherwise it fills LastSettings, with a default for each absent key. write loads the file before
 * it sets any key and saves it once at the end.
 */
#include "presenter/SettingsFile.h"

#include "presenter/CalculatorPresenter.h"

#include "common/CalcError.h"
#include "common/IniFile.h"

#include <QDir>

#include <utility>

namespace {
const QString kOptions = QStringLiteral("OPTIONS");
const QString kLast = QStringLiteral("LASTDATA");
const QString kRecent = QStringLiteral("RECENTFILES"); // 室外详算 data files
const QString kProject = QStringLiteral("PROJECT");    // the report's heading

// Pointers to the heading's members let one loop read and write all four fields; a key missing on
// read gives an empty field.
const std::pair<const char *, QString ProjectHeading::*> kProjectKeys[] = {
    {"工程名称", &ProjectHeading::name},
    {"设计", &ProjectHeading::designer},
    {"校对", &ProjectHeading::checker},
    {"日期", &ProjectHeading::date},
};

// The identity keys name the index they were saved with: an older version that rewrites the
// index keeps the identity, which then no longer describes the user's last choice.
const QString kFormulaId = QStringLiteral("公式ID");
const QString kFormulaIdIndex = QStringLiteral("公式ID对应编号");
const QString kMaterialName = QStringLiteral("管材名称");
const QString kMaterialNameIndex = QStringLiteral("管材名称对应序号");

struct TextKey {
    const char *key;
    InputBox box;
    bool initialWhenMissing; // a missing key gives the box's initial value; else the box keeps its text
};
// in the order they are written
const TextKey kLeadingTexts[] = {
    {"重现期", InputBox::ReturnPeriod, false},
    {"降雨历时", InputBox::StormTime, false},
    {"流量校正系数", InputBox::FlowFactor, false},
    {"汇水面积", InputBox::Area, false},
    {"综合径流系数", InputBox::RunoffCoefficient, false},
};
// Written after the leading texts, with the display options between them, but read straight after
// them.
const TextKey kTrailingSlopes[] = {
    {"横管坡度", InputBox::Slope, false},
    {"悬吊管坡度", InputBox::SuspendedSlope, false},
    {"管道数量", InputBox::PipeCount, false},
};
const TextKey kDitchTexts[] = {
    {"明沟宽", InputBox::DitchWidth, true},
    {"明沟粗糙系数", InputBox::DitchRoughness, true},
};

template <size_t N> void readTexts(const IniFile &ini, const TextKey (&keys)[N], LastSettings &s)
{
    for (const TextKey &k : keys) {
        const QString key = QString::fromUtf8(k.key);
        // Only a missing key gets the initial value; a key that is present but blank is taken as
        // blank text.
        if (k.initialWhenMissing) {
            s.inputs[int(k.box)] = ini.readString(kLast, key, initialInput(k.box));
            continue;
        }
        // a blank value leaves the box as it is
        const QString v = ini.readString(kLast, key, QString());
        if (!v.trimmed().isEmpty())
            s.inputs[int(k.box)] = v;
    }
}

template <size_t N> void writeTexts(IniFile &ini, const TextKey (&keys)[N], const LastSettings &s)
{
    // A box without a value is written as an empty string, which readTexts takes as no value for
    // the keys that keep the box's text.
    for (const TextKey &k : keys)
        ini.writeString(kLast, QString::fromUtf8(k.key), s.inputs[int(k.box)].value_or(QString()));
}

// The identity stored beside an index, when the index is still the one it was saved with.
QString identityFor(const IniFile &ini, const QString &key, const QString &indexKey, int index)
{
    const QString identity = ini.readString(kLast, key, QString());
    bool ok = false;
    // Example: 公式ID saved beside 公式ID对应编号 3 gives that identity while 公式编号 is still 3. If 公式编号
    // became 5, or the index key is missing or not a number, the identity is empty and the choice
    // goes by index.
    const int savedIndex = ini.readString(kLast, indexKey, QString()).trimmed().toInt(&ok);
    return ok && savedIndex == index ? identity : QString();
}
} // namespace

LastSettings SettingsFile::read() const
{
    IniFile ini(m_path);
    ini.load();
    // Nothing is parsed from a file with a load problem; the message carries the native path and
    // IniFile's problem.
    if (!ini.loadProblem().isEmpty())
        throw CalcError(QStringLiteral("设置文件%1%2，本次使用默认设置，退出时也不改写它。")
                            .arg(QDir::toNativeSeparators(m_path), ini.loadProblem()));
    LastSettings s;
    s.showAreaPicture = ini.readBool(kOptions, QStringLiteral("显示适用范围图示"), true);
    s.scrollReportToEnd = ini.readBool(kOptions, QStringLiteral("计算书滚动至末尾"), false);
    s.swmmEngine = ini.readString(kOptions, QStringLiteral("SWMM计算程序"), QString());
    // Only non-empty slots become entries, so a gap among 文件1…文件5 closes up and at most
    // kRecentDataFiles paths come back.
    for (int i = 1; i <= SettingsFile::kRecentDataFiles; ++i) {
        const QString path = ini.readString(kRecent, QStringLiteral("文件%1").arg(i), QString());
        if (!path.isEmpty())
            s.recentDataFiles << path;
    }
    s.mode = ini.readInteger(kLast, QStringLiteral("计算类型序号"), 1);
    s.mainFormulaOnly = ini.readBool(kLast, QStringLiteral("只显示总公式"), false);
    s.byInnerDiameter = ini.readBool(kLast, QStringLiteral("按内径计算"), true);
    readTexts(ini, kLeadingTexts, s);
    readTexts(ini, kTrailingSlopes, s);
    readTexts(ini, kDitchTexts, s);
    s.province = ini.readString(kLast, QStringLiteral("省"), QString());
    s.city = ini.readString(kLast, QStringLiteral("市"), QString());
    s.formulaIndex = ini.readInteger(kLast, QStringLiteral("公式编号"), 0);
    // The identity check uses the index just read, so each pair must be read after 公式编号 and 管材序号.
    s.formulaId = identityFor(ini, kFormulaId, kFormulaIdIndex, s.formulaIndex);
    s.materialIndex = ini.readInteger(kLast, QStringLiteral("管材序号"), -1);
    s.materialName = identityFor(ini, kMaterialName, kMaterialNameIndex, s.materialIndex);
    for (const auto &[key, field] : kProjectKeys)
        s.project.*field = ini.readString(kProject, QString::fromUtf8(key), QString());
    return s;
}

void SettingsFile::write(const LastSettings &s) const
{
    IniFile ini(m_path);
    ini.load(); // keeps keys of other versions
    // the order older versions wrote, then what they did not know
    ini.writeBool(kLast, QStringLiteral("只显示总公式"), s.mainFormulaOnly);
    ini.writeBool(kLast, QStringLiteral("按内径计算"), s.byInnerDiameter);
    ini.writeString(kLast, QStringLiteral("省"), s.province);
    ini.writeString(kLast, QStringLiteral("市"), s.city);
    ini.writeInteger(kLast, QStringLiteral("公式编号"), s.formulaIndex);
    writeTexts(ini, kLeadingTexts, s);
    ini.writeBool(kOptions, QStringLiteral("显示适用范围图示"), s.showAreaPicture);
    ini.writeBool(kOptions, QStringLiteral("计算书滚动至末尾"), s.scrollReportToEnd);
    // a file that never named an engine stays as it was
    if (!s.swmmEngine.isEmpty() || !ini.readString(kOptions, QStringLiteral("SWMM计算程序"), QString()).isEmpty())
        ini.writeString(kOptions, QStringLiteral("SWMM计算程序"), s.swmmEngine);
    writeTexts(ini, kTrailingSlopes, s);
    ini.writeInteger(kLast, QStringLiteral("管材序号"), s.materialIndex);
    writeTexts(ini, kDitchTexts, s);
    ini.writeInteger(kLast, QStringLiteral("计算类型序号"), s.mode);
    ini.writeString(kLast, kFormulaId, s.formulaId);
    ini.writeInteger(kLast, kFormulaIdIndex, s.formulaIndex);
    ini.writeString(kLast, kMaterialName, s.materialName);
    ini.writeInteger(kLast, kMaterialNameIndex, s.materialIndex);
    // Each save stamps kVersion into OPTIONS, whatever version the file had before.
    ini.writeInteger(kOptions, QStringLiteral("版本"), kVersion);
    for (int i = 1; i <= SettingsFile::kRecentDataFiles; ++i)
        ini.writeString(kRecent, QStringLiteral("文件%1").arg(i), s.recentDataFiles.value(i - 1));
    for (const auto &[key, field] : kProjectKeys)
        ini.writeString(kProject, QString::fromUtf8(key), s.project.*field);
    ini.save();
}
