#pragma once
#include <QString>

// The eleven input boxes of the input panel.
enum class InputBox {
    ReturnPeriod,      // 重现期 P
    StormTime,         // 降雨历时 t, or inlet time t1 in the detailed mode
    FlowFactor,        // 流量校正系数 k
    Area,              // 汇水面积 F
    RunoffCoefficient, // 综合径流系数 ψ
    Slope,             // 排出管 / 管道 / 沟渠坡度
    SuspendedSlope,    // 悬吊管坡度
    PipeCount,         // 管道数量 n
    DitchWidth,        // 沟渠底宽
    DitchRoughness,    // 沟渠粗糙系数
    SideSlope,         // 边坡系数
};
constexpr int InputBoxCount = 11;

enum class MessageIcon { Information, Warning, Error, None };

// What the presenter needs from the screen. The window shows these; the command-line tool
// prints them.
class CalculatorView {
public:
    virtual ~CalculatorView() = default;
    virtual void showMessage(const QString &text, const QString &caption, MessageIcon icon) = 0;
    virtual void showBalloon(InputBox box, const QString &text) = 0;
    // A calculation that failed on the current inputs; the report ends with the same text.
    // The window, recalculating on every keystroke, must not answer it with a box each time.
    virtual void showCalculationError(const QString &text)
    {
        showMessage(text, QStringLiteral("错误"), MessageIcon::Error);
    }
    virtual void hideBalloon() {}
    // Width of a report text in the main window's font, in pixels.
    virtual int reportTextWidth(const QString &text) = 0;
    // The applicability picture of a city (shown beside the window when the menu option is on).
    virtual void showAreaPicture(const QString &, const QString &) {}
    // The report should scroll to its end after this calculation.
    virtual void scrollReportToEnd() {}
    // Focus moved to the main-formula check box before it is unchecked by the program.
    virtual void focusMainFormulaOption() {}
    // A short confirmation that needs no answer (the window's status bar).
    virtual void showStatus(const QString &) {}
    // A file went elsewhere than its name says (written through a symbolic link): the path written.
    virtual void showFileNote(const QString &text) { showStatus(text); }
    // Whether to replace `path`, a file the user did not name (the program completed the name).
    // A view that cannot ask refuses, with `refusal` as the reason.
    virtual bool askToReplace(const QString &path, const QString &refusal)
    {
        (void)path;
        showMessage(QStringLiteral("出错：") + refusal, QStringLiteral("错误"), MessageIcon::Error);
        return false;
    }
    // Lets the window paint while a long run goes on; the caption shows its progress.
    virtual void processEvents() {}
};
