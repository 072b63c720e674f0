#pragma once
// What each input of the main window means, as a rich-text page: unit, typical values and what
// the design standards say about it. The label buttons open these pages.
#include <QImage>
#include <QString>
#include <QUrl>

enum class InputTopic {
    None,
    ReturnPeriod,      // 重现期 P
    StormTime,         // 降雨历时 t
    FlowFactor,        // 流量校正系数 k
    Area,              // 汇水面积 F
    RunoffCoefficient, // 综合径流系数 ψ
    PipeCount,         // 管道数量 n
    Slope,             // 坡度
    Material,          // 管道材质
    SideSlope,         // 边坡系数 m
    DitchWidth,        // 沟渠底宽
    DitchRoughness,    // 沟渠粗糙系数
};

// The page of a label button's tag (1 to 9); None for any other tag. The ditch width and
// roughness buttons share tag 9 with the side slope and are told apart by the caller.
InputTopic inputTopicForTag(int tag);

// The page as HTML for QTextDocument; empty for None. Pictures are referenced by URLs that
// explanationPicture() draws.
QString inputExplanationHtml(InputTopic topic);

// A picture the pages refer to, drawn at the given device pixel ratio; null for an unknown URL.
QImage explanationPicture(const QUrl &url, qreal devicePixelRatio = 1);
