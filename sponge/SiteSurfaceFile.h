#pragma once
// A site's surfaces as a table file (the command line's runoff-coefficient): one line a surface,
// "下垫面,面积m²" with the coefficients of the table, or "下垫面,面积m²,ψc,ψm" with its own; comma,
// tab or semicolon between, an optional heading line first.
#include "sponge/SurfaceCoefficients.h"

struct SiteSurfaces {
    QList<SiteSurface> surfaces; // each with the file line it came from as its row
    QString problem;             // the first line that does not read, by number
};

SiteSurfaces readSiteSurfaces(const QStringList &lines, const QList<SurfaceType> &table);

// The table the program reads: the user's, else the program folder's; when neither exists, the
// user's (or, without a user folder, the program folder's) path, which a save creates.
QString surfaceTablePath(const QString &programFolder, const QString &userDataFolder);
