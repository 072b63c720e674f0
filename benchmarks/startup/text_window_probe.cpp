// A second yardstick: a bare window showing one label with the main window's own Chinese texts in
// its font. What it costs above the bare window is the text alone (fonts found, Chinese glyphs
// drawn), with no control and no program behind it.
#include "font/ReportFont.h"
#include "benchmarks/startup/PaintProbe.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(mainWindowFont());
    QLabel label(QStringLiteral("文件(F)　编辑(E)　工具(T)　帮助(H)\n"
                                "省/直辖市：北京　市/地：北京　添加　修改\n"
                                "公式一 总公式(设计手册第二版)　总公式优先，取消自动选择\n"
                                "暴雨强度：　我有新公式　[北京-北京] 共包括1个公式\n"
                                "屋面单斗重力流　屋面多斗重力流　室外估算　室外详算\n"
                                "重现期P(年)：5　降雨历时t(分钟)：5\n"
                                "汇水面积F(m²)：500　综合径流系数ψ：1.00\n"
                                "排出管坡度(‰)：10.0　管道数量n：1\n"
                                "管道材质：PVC-U排水管　按内径计算\n"
                                "流量校正系数k：1.0\n"
                                "计算类型：屋面单斗重力流\n"
                                "计算过程：\n"
                                "暴雨强度公式：\n"
                                "公式出处：《给水排水设计手册》第5册《城镇排水》（第二版）\n"
                                "适用地区：北京市区（手册公式）\n"
                                "其中：重现期 P = 5年　降雨历时 t = 5分钟\n"
                                "汇水面积 F = 500 m²　综合径流系数 ψ = 1\n"
                                "流量校正系数 k = 1　管道数量 n = 1\n"
                                "管道材质 = PVC-U排水管　排出管坡度 = 10‰\n"
                                "[流量计算]\n"
                                "暴雨强度 q = 506.133 L/(s·hm²) = 3.03680 mm/min"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.show();
    PaintProbe probe(label, true);
    return app.exec();
}
