#pragma once
// The applicability picture of a city (适用范围图示): which of the user's picture files stands for
// it, where its window goes, and, when the user has no file, what a picture drawn from the
// catalogue shows: the areas the city's formulas hold for and, for a city that chooses its
// formula by P and t, which formula is chosen where. The painting lives with the windows.
#include "catalogue/FormulaRecord.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

class Catalogue;

// ---------------------------------------------------------------- the user's picture files

// The special name (广州, 雄安新区, 厦门, 深圳, in this order) a city entry contains and shares its
// picture by; empty for none. 广州花都区 and 广州番禺区 share 广州's picture.
QString sharedPictureName(const QString &city);

// File names in the order they are looked for in the picture folder: for each extension .jpg,
// .png, .gif, .bmp, the province, then province-special name for each special name the city
// contains, then province-city. A name that would reach outside the folder is left out.
QStringList areaPictureCandidates(const QString &province, const QString &city);

// The full path of the first candidate present in `folder`; empty when there is none.
QString findAreaPictureFile(const QString &folder, const QString &province, const QString &city);

// ---------------------------------------------------------------- the window's size and place

// A size meant for 96 dpi on a screen of `dpi`, each side by whole-number division (144 dpi
// turns 300 × 350 into 450 × 525).
QSize scaledForDpi(const QSize &size, int dpi);

// `r` itself when it lies wholly on the screens (their available areas); else moved, as little as
// may be, into the screen that `home` is mostly on (the first screen when it is on none).
QRect keptOnScreen(const QRect &r, const QRect &home, const QVector<QRect> &screens);

// Where the picture window of `size` goes beside its owner's frame: right of it with the tops level.
// When that is not wholly on the screens, left of it; when neither is, kept on the owner's
// screen as near to the right-hand place as fits.
QRect dockedPictureRect(const QRect &ownerFrame, const QSize &size, const QVector<QRect> &screens);

// ---------------------------------------------------------------- the drawn picture

// One formula of the city, as the picture names it.
struct AreaPictureFormula {
    QString entry;                   // as the formula list shows it: "公式三 P=2年分公式(…)"
    QString area;                    // 适用地区
    QString source;                  // 公式出处
    QString condition;               // as designers read it ("P≥1，P<10，t≤180"); empty without one
    bool chosenByConditions = false; // some P and t choose it (a city choosing by P and t)
};

// One entry of the city list that shares the picture (a district such as 广州花都区).
struct AreaPictureZone {
    QString city;
    QStringList areas; // its formulas' 适用地区, each once, in list order
    int formulaCount = 0;
    bool chosen = false; // the city the picture is drawn for
};

// How the city's formula is chosen.
enum class FormulaChoice {
    Single,        // one formula
    ByDesigner,    // several; the designer picks one from the list
    ByConditions,  // by P and t, drawn as a diagram
    ConditionList, // by P and t, with conditions the diagram cannot show: listed in order
    Interpolation, // by the P of the conditions, interpolated between neighbours
    TableLookup,   // tabulated intensities, else by conditions
    NotComputed,   // the catalogue names a way this program does not know
};

// One axis of the P–t diagram, cut at every number the conditions name into open stretches
// and single values, from 0 upwards.
struct PtAxis {
    struct Part {
        double lower = 0;
        double upper = 0;    // infinity for the last stretch
        bool single = false; // the value `lower` alone
    };
    QVector<Part> parts;
    QVector<double> marks; // the numbers the conditions name, ascending
};

// Which formula the conditions choose in each cell of the P–t plane, as the calculation does.
struct PtDiagram {
    PtAxis periods;      // P, years
    PtAxis durations;    // t, minutes
    QVector<int> choice; // formula index per cell, periods part major; -1: no formula fits

    int formulaAt(int periodPart, int durationPart) const
    {
        return choice[periodPart * durations.parts.size() + durationPart];
    }
    // A single value that chooses as the stretch beside it does is shown as the line between
    // stretches; one that chooses otherwise (P = 5 with its own formula) gets room of its own.
    bool periodPartShown(int part) const;
    bool durationPartShown(int part) const;
};

struct AreaPicture {
    QString province, city;                   // the city the picture is drawn for
    QString heading;                          // "北京", "广东 广州（6个分区）"
    std::vector<AreaPictureZone> zones;       // the city alone, or every entry sharing its special name
    std::vector<AreaPictureFormula> formulas; // the city's formulas in list order
    FormulaChoice choice = FormulaChoice::Single;
    QString choiceNote;               // how the formula is chosen, one sentence
    std::optional<PtDiagram> diagram; // ByConditions only
    QStringList sources;              // the formulas' sources, each once
};

// The picture of a city from the catalogue merged with the custom formula lines.
AreaPicture buildAreaPicture(const Catalogue &catalogue, const QStringList &customLines, const QString &province,
                             const QString &city);

// The P–t diagram of formulas chosen by their conditions; none when a condition is not of the
// form P or T, one of = > ≥ < ≤, a number, or names too many numbers to draw.
std::optional<PtDiagram> conditionDiagram(const std::vector<FormulaRecord> &formulas);
