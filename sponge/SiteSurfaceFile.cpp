/*
 * Reads a site's surfaces from a table file, one line per surface with its area. A line with two
 * fields takes its coefficients from the given table by exact name, while a line with four fields
 * carries its own. The first line that does not read ends the reading with a problem and no
 * surfaces. surfaceTablePath picks which coefficient table file to use.
 */
#include "sponge/SiteSurfaceFile.h"

#include "common/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

SiteSurfaces readSiteSurfaces(const QStringList &lines, const QList<SurfaceType> &table)
{
    static const QRegularExpression separators(QStringLiteral("[,\\t;，]"));
    SiteSurfaces site;
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QStringList f = lines[i].split(separators);
        for (QString &s : f)
            s = s.trimmed();
        SiteSurface s;
        s.row = i + 1;
        s.name = f.value(0);
        const bool areaRead = parseNumber(f.value(1), s.area);
        // a first line whose area is no number is the heading
        if (std::exchange(first, false) && !areaRead)
            continue;
        const bool own = f.size() == 4;
        if (!areaRead || (f.size() != 2 && !own) || s.name.isEmpty() ||
            (own && (!parseNumber(f[2], s.volumeCoefficient) || !parseNumber(f[3], s.flowCoefficient)))) {
            site.problem = QStringLiteral("第 %1 行无法读取（应为“下垫面,面积m²”或“下垫面,面积m²,ψc,ψm”）").arg(i + 1);
            site.surfaces.clear();
            return site;
        }
        if (!own) {
            // The lookup uses the trimmed name as written and takes the first entry whose name
            // matches exactly.
            const auto known =
                std::find_if(table.begin(), table.end(), [&s](const SurfaceType &t) { return t.name == s.name; });
            if (known == table.end()) {
                site.problem =
                    QStringLiteral("第 %1 行：径流系数表中没有“%2”，请在行中写出 ψc 与 ψm").arg(i + 1).arg(s.name);
                site.surfaces.clear();
                return site;
            }
            s.volumeCoefficient = known->volumeCoefficient;
            s.flowCoefficient = known->flowCoefficient;
        }
        site.surfaces << s;
    }
    return site;
}

QString surfaceTablePath(const QString &programFolder, const QString &userDataFolder)
{
    const QString user = userDataFolder.isEmpty() ? QString() : QDir(userDataFolder).filePath(surfaceTableFileName());
    const QString program = QDir(programFolder).filePath(surfaceTableFileName());
    // An existing user table wins over the program folder's table.
    if (!user.isEmpty() && QFileInfo::exists(user))
        return user;
    if (QFileInfo::exists(program))
        return program;
    // When neither file exists, the user path is returned when a user folder is given, otherwise
    // the program folder's path.
    return user.isEmpty() ? program : user;
}
