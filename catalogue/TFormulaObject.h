#pragma once
#include <QString>
#include <cstdint>

// Formula_Type bits.
namespace FormulaBits {
constexpr int32_t SymbolQ = 0x1;
constexpr int32_t SymbolI = 0x2;
constexpr int32_t UnitShift = 4; // two-bit unit field: 1 L/s·ha, 2 mm/min, 3 mm/h
constexpr int32_t Style1 = 0x100;
constexpr int32_t Style2 = 0x200;
constexpr int32_t Lg = 0x1000;
constexpr int32_t Ln = 0x2000;
} // namespace FormulaBits

inline int FormulaUnitField(int32_t type) { return (type >> FormulaBits::UnitShift) & 0x3; }

// One storm-intensity formula as the catalogue or the custom formula file holds it.
class TFormulaObject {
public:
    QString id;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
    int32_t Formula_Type = 0;
    QString A_Area;
    QString A_source;
    QString A_title;
    QString A_condition;
    QString A_显示公式;
    QString A_计算公式;
};
