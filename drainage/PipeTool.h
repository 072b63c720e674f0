#pragma once
// The rain-pipe tool: for one rain pipe flowing full, the smallest size of a material that carries a
// flow at a known slope, or the smallest whole-‰ slope at which a known size carries it.
#include "common/Units.h"
#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/ToolInputs.h"

#include <QString>
#include <QStringList>

struct PipeToolRequest {
    bool byInner = true;    // 按内径计算
    QString flowText;       // 雨水流量, in the unit below
    int flowUnit = 0;       // position in flowUnitNames()
    bool slopeKnown = true; // 已知管道坡度; otherwise 已知雨水管径
    QString slopeText;      // 管道坡度, ‰
    int sizeIndex = -1;     // 雨水管径: position in the size list; -1 for none, which takes the largest size
};

enum class PipeToolInput { Flow, Slope };

struct PipeToolResult {
    ToolOutcome outcome = ToolOutcome::Result;
    PipeToolInput refusedInput = PipeToolInput::Flow;
    QString message;    // balloon text of a refused box, or why nothing was found
    QString resultLine; // the new result line
    int sizeIndex = -1; // the size found or searched, as a position in the size list
    QString slopeText;  // size known: the slope found, for the slope box
    Flow flow;          // the design flow
    PipeSizeResult sizing;
};

// One material of the tool. The size list and both searches read the same merged catalogue
// (custom pipe file first, then the catalogue row), so a size found is always one the list
// offers and a size the user removed is never computed.
class PipeTool {
public:
    PipeTool(const PipeCatalogue &pipes, QString material);

    const QString &materialName() const { return m_name; }
    const PipeMaterial &material() const { return m_material; }
    // Why the material's pipe data could not be read; empty when it was.
    const QString &readError() const { return m_readError; }

    // Prefix followed by the size text, one item per nominal size.
    QStringList sizeItems() const;
    // Position of a nominal size in the list, -1 when the list does not hold it.
    int sizeIndex(double nominal) const;

    PipeToolResult calculate(const PipeToolRequest &request) const;

private:
    PipeToolResult slopeKnown(const PipeToolRequest &request, PipeToolResult r) const;
    PipeToolResult sizeKnown(const PipeToolRequest &request, PipeToolResult r) const;

    const PipeCatalogue &m_pipes;
    QString m_name;
    PipeMaterial m_material;
    QString m_readError;
};
