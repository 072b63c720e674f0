#pragma once
// The detailed line's results as drawings for CAD (纵断面图 and 平面示意 in one DXF), for
// 文件 > 导出纵断面图 DXF… and `yusuan-cli detail FILE --dxf OUT`.
#include "detail/NetworkDrawing.h"

class DetailedLine;

// The drawing of the line's current results; refused while they are missing or out of date.
NetworkDrawing drawingOf(const DetailedLine &line, const DrawingRequest &request);
