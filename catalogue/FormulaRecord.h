#pragma once
#include "catalogue/FormulaRange.h"

#include <QString>
#include <cstdint>

// Bits of a formula's type word.
namespace FormulaBits {
constexpr int32_t SymbolQ = 0x1;
constexpr int32_t SymbolI = 0x2;
constexpr int32_t UnitShift = 4; // two-bit unit field: 1 L/s·ha, 2 mm/min, 3 mm/h
constexpr int32_t Style1 = 0x100;
constexpr int32_t Style2 = 0x200;
constexpr int32_t Lg = 0x1000;
constexpr int32_t Ln = 0x2000;
} // namespace FormulaBits

inline int formulaUnitField(int32_t type) { return (type >> FormulaBits::UnitShift) & 0x3; }

// One storm-intensity formula as the catalogue or the custom formula file holds it. The parameter
// texts are numbers, or for interval formulas expressions of P and t.
struct FormulaRecord {
    QString id;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
    int32_t type = 0;               // FormulaBits
    QString area;                   // 适用地区
    QString source;                 // 公式出处
    QString title;                  // list title
    QString condition;              // P–t condition items such as P≥2|T≤120, "|"-separated
    QString displayText;            // the formula as people read it
    QString evaluationText;         // the formula in evaluator notation
    ApplicabilityRange range;       // applicabilityRange(title, condition), set wherever a record is made
    int customFileLine = 0;         // its line in 自定义暴雨强度公式.txt, from 1; 0 for a catalogue formula
    bool inUsersCustomFile = false; // that file is the user's, not the program folder's
};
