/*
 * Turns the detailed line's current results and plan coordinates into one network drawing.
 */
#include "presenter/DrawingFile.h"

#include "presenter/DetailedLine.h"

NetworkDrawing drawingOf(const DetailedLine &line, const DrawingRequest &request)
{
    // Any export blocker message becomes the drawing's problem instead.
    if (const QString blocker = line.exportBlocker(); !blocker.isEmpty()) {
        NetworkDrawing refused;
        refused.problem = blocker;
        return refused;
    }
    return networkDrawing(line.segments(), buildNetwork(line.segments()), line.profile(), line.checks(), request,
                          line.coordinates());
}
