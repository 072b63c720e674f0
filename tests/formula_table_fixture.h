#pragma once
// A table of ten formulas for the import's tests: eight good ones for 样表省's cities 一 … 八
// and two bad rows, line 5 (A1 is no number) and line 9 (t + b ≤ 0 inside its range).
#include <QString>
#include <QStringList>
#include <cmath>

inline QString tenFormulaTable(QChar separator = QLatin1Char('\t'))
{
    const QStringList rows{
        QStringLiteral("省,市,标题,单位,A1,C,b,n,条件,出处"),
        QStringLiteral("样表省,一,中心城区,L/(s·hm²),2001,0.811,8,0.711,,公报"),
        QStringLiteral("样表省,二,全市,L/s·ha,1600,0.75,10,0.7,P≤10,公报"),
        QStringLiteral("样表省,三,全市,mm/min,12.006,0.811,8,0.711,,公报"),
        QStringLiteral("样表省,坏一,全市,L/(s·hm²),2O01,0.811,8,0.711,,公报"),
        QStringLiteral("样表省,四,北区,L/(s·ha),1800,0.8,9,0.72,P≥2|T≤120,公报"),
        QStringLiteral("样表省,五,南区,L/(s·hm²),2100,0.7,12,0.75,,公报"),
        QStringLiteral("样表省,六,全市,L/(s·hm²),1900,0.9,7,0.69,,公报"),
        QStringLiteral("样表省,坏二,全市,L/(s·hm²),2001,0.811,-20,0.711,,公报"),
        QStringLiteral("样表省,七,全市,mm/min,10.5,0.6,6,0.65,,公报"),
        QStringLiteral("样表省,八,全市,L/(s·hm²),2500,0.85,11,0.74,,公报"),
    };
    QString text;
    for (const QString &row : rows) {
        QString line = row;
        // the condition P≥2|T≤120 holds no comma, so the cells split the same either way
        text += line.replace(QLatin1Char(','), separator) + QStringLiteral("\r\n");
    }
    return text;
}

// Beijing's formula q = 2001(1 + 0.811 lgP)/(t + 8)^0.711 tabulated in L/(s·hm²) as a P × t table:
// a label cell and the periods, then a row per duration, cells ten significant digits.
inline QString beijingIntensityTable(const QList<double> &periods, const QList<int> &durations,
                                     QChar separator = QLatin1Char('\t'))
{
    QString table = QStringLiteral("t");
    for (double p : periods)
        table += separator + QString::number(p);
    for (int t : durations) {
        table += QStringLiteral("\n%1").arg(t);
        for (double p : periods)
            table += separator + QString::number(2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711), 'g', 10);
    }
    return table + QLatin1Char('\n');
}
