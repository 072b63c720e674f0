/*
 * Converts flows and storm intensities between their units. Each function takes the first non-zero
 * field in a fixed order and overwrites the other two from it; when all fields are zero, nothing
 * changes.
 */
#include "common/Units.h"

void fillFlowUnits(Flow &f)
{
    if (f.ls != 0) {
        // 1 L/s gives 3.6 m³/h and 0.001 m³/s.
        f.m3h = f.ls * 3600 / 1000;
        f.m3s = f.ls / 1000;
    } else if (f.m3h != 0) {
        f.ls = f.m3h * 1000 / 3600;
        f.m3s = f.m3h / 3600;
    } else if (f.m3s != 0) {
        f.ls = f.m3s * 1000;
        f.m3h = f.m3s * 3600;
    }
}

Flow flowFromM3s(double m3s)
{
    Flow f;
    f.m3s = m3s;
    fillFlowUnits(f);
    return f;
}

void fillIntensityUnits(Intensity &q)
{
    if (q.lsha != 0) {
        // 100 L/s·ha gives 0.6 mm/min and then 36 mm/h.
        q.mmMin = q.lsha / 10000 * 60;
        q.mmH = q.mmMin * 60;
    } else if (q.mmMin != 0) {
        q.lsha = q.mmMin / 60 * 10000;
        q.mmH = q.mmMin * 60;
    } else if (q.mmH != 0) {
        q.lsha = q.mmH / 60 / 60 * 10000;
        q.mmMin = q.mmH / 60;
    }
}
