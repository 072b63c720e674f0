#pragma once
// Draws a branch's longitudinal profile (纵断面示意) into a rectangle: ground line, pipe crown
// and invert, manholes, and under it a band with each manhole's name, ground and invert. The
// window and the printed sheet share it, so paper shows what the screen shows.
#include "detail/BranchProfile.h"

#include <QFont>
#include <QRectF>

class QPainter;

// `font` sets the size of every text; lines scale with it, so a printer's resolution needs no care.
void paintBranchProfile(QPainter &painter, const QRectF &area, const BranchProfile &branch, const QFont &font);
