#pragma once
// 海绵城市与调蓄计算: what the window's five tabs hold and do. The window lays the tabs out and
// forwards; the command-line tool runs the same computations of sponge/.
#include "sponge/CaptureCurve.h"
#include "sponge/SpongeVolumes.h"
#include "sponge/SurfaceCoefficients.h"
#include "common/ReportText.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

enum class SpongeTab { RunoffCoefficient, CaptureDepth, CaptureVolume, StorageTank, RunoffControl };
constexpr int kSpongeTabCount = 5;

// The tab of a volume kind.
SpongeTab volumeTab(VolumeKind kind);

// One surface of the coefficient table with the area typed for the site.
struct SiteRow {
    QString name;
    QString volumeText; // ψc as shown and edited
    QString flowText;   // ψm
    QString areaText;   // m², empty: the site has none of it
    QString source;     // empty: the program's default
};
enum class SiteColumn { VolumeCoefficient, FlowCoefficient, Area };

struct SpongeState {
    // 综合径流系数
    QList<SiteRow> site;
    QString tablePath;      // where 保存系数表 writes
    QStringList tableNotes; // the table's skipped lines, as read
    std::optional<WeightedCoefficients> weighted;
    // 设计降雨量
    QString rainfallPath;
    bool publishedTable = false;
    CaptureCurve curve;
    QStringList rainfallNotices;
    QString rateText = QStringLiteral("75"); // 年径流总量控制率, %
    QString depthText;                       // a depth whose control rate is asked, mm
    std::optional<double> designDepth;       // mm, of the rate
    // the volumes, by kind, one text per input of volumeInputs
    std::array<QStringList, 3> volumeTexts;
    std::array<std::optional<VolumeResult>, 3> volumes;

    std::array<QString, kSpongeTabCount> reports;
    QString problem;       // the last refusal, for a message box or a balloon; empty after a success
    int refusedInput = -1; // the input it names, by position in its tab (volume tabs)
    QStringList warnings;  // of the last calculation
};

class SpongePresenter {
public:
    explicit SpongePresenter(TextWidth textWidth = approxTextWidth);

    // The user's table, else the program folder's, else the program's own. A table that cannot be
    // read leaves the program's own in place and says why in problem.
    void openSurfaceTable(const QString &programFolder, const QString &userDataFolder);
    void setSiteCell(int row, SiteColumn column, const QString &text);
    // Weighs the site; puts ψc into the volume tabs that take it.
    bool weighSite();
    // Writes the coefficients as shown back to the table file.
    bool saveSurfaceTable();

    // Reads a daily series, or a published table of control rate and depth; then finds the depth.
    bool loadRainfall(const QString &path, bool publishedTable);
    void setRateText(const QString &text) { m_state.rateText = text; }
    void setDepthText(const QString &text) { m_state.depthText = text; }
    // The design rainfall of the rate; puts it into the volume tabs that take it.
    bool findDesignDepth();

    void setVolumeInput(VolumeKind kind, int index, const QString &text);
    bool computeVolume(VolumeKind kind);

    const SpongeState &state() const { return m_state; }
    // The weighted flow coefficient as the main window's ψ box takes it; empty before a weighing.
    QString flowCoefficientText() const;

private:
    bool refuse(const QString &problem, int input = -1);
    void succeed(SpongeTab tab, const QString &report, const QStringList &warnings = {});

    SpongeState m_state;
    TextWidth m_textWidth;
};
