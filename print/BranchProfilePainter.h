#pragma once
// Draws a branch's longitudinal profile (纵断面示意) into a rectangle: ground line, pipe crown
// and invert, manholes, each segment's length, slope and size above it, and under it a band with
// each manhole's name, chainage, ground, invert and depth. The window, its saved pictures and the
// printed sheet share it, so paper shows what the screen shows.
#include "detail/BranchProfile.h"

#include <QFont>
#include <QRectF>

#include <vector>

class QPainter;

// Where the texts went: every manhole has its column of the band and every segment its label,
// however short its segment; a text that has no room at its place moves aside, joined to it by a
// leader, and never overlaps another of its kind while the drawing has room for them all.
struct ProfileTexts {
    std::vector<QRectF> manholes; // each manhole's column of the band, upstream first
    std::vector<QRectF> spans;    // each segment's label
};

// `font` sets the size of every text; lines scale with it, so a printer's resolution needs no care.
ProfileTexts paintBranchProfile(QPainter &painter, const QRectF &area, const BranchProfile &branch, const QFont &font);
