// A mutation fuzzer for what reads outside input: the expression evaluator, a custom formula line
// through to an intensity, the INI reader, the custom pipe file and the detailed data file. Built with the sanitizers,
// a crash or a sanitizer report ends the run; an input the code refuses with CalcError is fine.
//   yusuan_fuzz TARGET|all EXECUTIONS [SEED]
#include "catalogue/Catalogue.h"
#include "catalogue/CustomFormulaLines.h"
#include "catalogue/FormulaDatabase.h"
#include "common/CalcError.h"
#include "common/IniFile.h"
#include "common/TextFiles.h"
#include "detail/DetailDataFile.h"
#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"
#include "intensity/ExpressionEvaluator.h"
#include "intensity/FormulaExpression.h"
#include "tests/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// One fuzz target: `name` is matched against the TARGET argument, `seeds` are run unchanged first
// and serve as mutation bases, and `run` feeds one input, aborting on a finding and swallowing
// CalcError.
struct Target {
    const char *name;
    QList<QByteArray> seeds;
    QList<QByteArray> tokens; // pieces a mutation may insert
    std::function<void(const QByteArray &)> run;
};

// A finite result or a refusal: anything else is a finding.
void expectFinite(double v, const char *what)
{
    // std::isfinite is false for NaN and for both infinities, so an overflow or a 0/0 that slips
    // past the code's own checks ends the run here.
    if (!std::isfinite(v)) {
        std::fprintf(stderr, "finding: %s gave a non-finite value\n", what);
        std::abort();
    }
}

// Truncate matters because every execution reuses the same path, so a shorter input must not leave
// the tail of a longer one behind.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Draws every choice from one mt19937 seeded by SEED, so the same TARGET, EXECUTIONS and SEED
// replay the same inputs.
class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    // Starts from a random seed, applies one to four edits of six kinds, and cuts the result to
    // 4096 bytes.
    QByteArray mutate(const Target &t)
    {
        QByteArray s = t.seeds[pick(t.seeds.size())];
        const int rounds = 1 + pick(4);
        for (int r = 0; r < rounds; ++r) {
            // `at` runs from 0 to size inclusive, so an insertion can append at the end. Edits on
            // an existing byte use at % size, which maps that end position back to 0; for example,
            // size 10 and at 10 give index 0.
            const int at = s.isEmpty() ? 0 : pick(s.size() + 1);
            switch (pick(6)) {
            case 0: // flip a bit
                if (!s.isEmpty())
                    s[at % s.size()] = char(s[at % s.size()] ^ (1 << pick(8)));
                break;
            case 1: // a random byte
                s.insert(at, char(pick(256)));
                break;
            case 2: // cut a piece
                if (!s.isEmpty())
                    s.remove(at % s.size(), 1 + pick(8));
                break;
            case 3: // repeat a piece
                if (!s.isEmpty()) {
                    const int from = pick(s.size());
                    // mid clips at the end, so near the tail the repeated piece can be shorter
                    // than the 1 to 8 bytes drawn.
                    s.insert(at, s.mid(from, 1 + pick(8)));
                }
                break;
            case 4: // a token of the format
                s.insert(at, t.tokens[pick(t.tokens.size())]);
                break;
            default: // splice with another seed
                // Keeps the first `at` bytes and appends another seed from the same offset. If
                // that seed is shorter than `at`, mid yields nothing and s shrinks to its prefix.
                s = s.left(at) + t.seeds[pick(t.seeds.size())].mid(at);
                break;
            }
        }
        // Insertions can grow an input over the rounds; this caps every input at 4096 bytes.
        return s.left(4096);
    }

private:
    // Uniform over 0..n-1; n ≤ 0 gives 0. Indexing `seeds` and `tokens` with it relies on the
    // lists built in targets() all being non-empty, which they are.
    int pick(qsizetype n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random)); }
    std::mt19937 m_random;
};

// Builds all five targets over one temporary folder and one opened database; main calls it once.
QList<Target> targets(const QTemporaryDir &dir, const FormulaDatabase &db)
{
    // Static storage lets the lambdas below use `catalogue` and `pipes` without capturing them.
    static const Catalogue catalogue(db);
    const QString iniPath = dir.filePath(QStringLiteral("options.ini"));
    const QString customPath = dir.filePath(QStringLiteral("custom.txt"));
    const QString pipePath = dir.filePath(QStringLiteral("自定义管道.ini"));
    // The catalogue stays bound to pipePath, and the pipe-file target rewrites that file before
    // each run.
    static PipeCatalogue pipes(db, pipePath);

    // The input is evaluated as UTF-8. A non-finite result is a finding; a CalcError is a refusal.
    // The tokens include a multibyte character and 1e308 to reach encoding and overflow paths.
    Target evaluator{"evaluator",
                     {"2001*(1+0.811*(10g5))/(5+8)^(0.711)", "167*(56.414+21.398*eg(5-0.509))", "(3)(4)", "0^(0-1)",
                      "10g100^2", "-5+2", "1e3+1E1", "2.*.5"},
                     {"(", ")", "^", "g", "e", "∏", "0", "-", "1e308", "*", "/", " "},
                     [](const QByteArray &bytes) {
                         try {
                             expectFinite(ExpressionEvaluator().evaluate(QString::fromUtf8(bytes)), "evaluator");
                         } catch (const CalcError &) {
                         }
                     }};

    Target customLine{
        "custom-line",
        {"50001|河北|石家庄|4369|2001|0.811||8|0.711", "50002|河北|石家庄|4386|9.686|0.887||11.23|0.658",
         "50003|河北|石家庄|8465|167*(56.414+21.398ln(P-0.509))|0||(24.898+4.496ln(P-0.836))|(0.934-0.004ln(P-0.099))",
         "50004|河北|石家庄|4369|@|2001(1+0.811lgP)|(t+8)^0.711||", "0|1|2|3", "// 注释",
         "\"50005|x\"|河北|石家庄|4369|1|0||1|1"},
        {"|", "\"", "lg", "ln", "P", "t", "(", ")", "@", "\r\n", "0", "-", "4369", "8465"},
        [](const QByteArray &bytes) {
            // Lines are split on '\n' only, so a "\r\n" token leaves a '\r' at the end of the line
            // for the checker to meet.
            const QStringList lines = decodeTextFile(bytes).split(QLatin1Char('\n'));
            const CheckedCustomLines checked = checkCustomFormulaLines(lines);
            // f is a copy, so each evaluation starts from the record as the catalogue gives it.
            for (FormulaRecord f :
                 catalogue.cityFormulas(QStringLiteral("河北"), QStringLiteral("石家庄"), checked.usable)) {
                // Twelve points per formula: a period below 1, where the log is negative, and a
                // near-zero duration probe the edges of the formulas.
                for (const double p : {0.5, 1.0, 5.0, 100.0})
                    for (const double t : {0.00001, 5.0, 1440.0}) {
                        try {
                            // scratch and report are made anew for each point, so nothing carries
                            // over from one (P, t) pair to the next.
                            FormulaRecord scratch;
                            QString report;
                            FormulaRecord *current = evaluateParameterExpressions(&f, scratch, p, t, report);
                            buildFormulaExpression(*current);
                            Intensity q;
                            setIntensityFromValue(q, current->type, evaluateFormula(*current, p, t));
                            // Only the lsha field of the intensity is checked for finiteness.
                            expectFinite(q.lsha, "custom-line");
                        } catch (const CalcError &) {
                        }
                    }
            }
        }};

    // Writes the input, loads it, reads one key in every section, then writes, erases and saves,
    // so both parsing and write-back run on each mutated file. The tokens include byte-order marks
    // and a NUL.
    Target ini{"ini",
               {"[OPTIONS]\r\n显示适用范围图示=1\r\n[LASTDATA]\r\n省=湖北\r\n市=武汉\r\n",
                "; c\r\n[A]\r\nx=\"q\"\r\n[a]\r\ny=2\r\n", "[LASTDATA]\r\n计算类型序号=3\r\n管材序号=-1\r\n"},
               {"[", "]", "=", "\r\n", ";", "\"", "'", "LASTDATA", "\xEF\xBB\xBF", "\xFF\xFE", "\0"},
               [iniPath](const QByteArray &bytes) {
                   writeFile(iniPath, bytes);
                   IniFile f(iniPath);
                   f.load();
                   for (const QString &s : f.sections())
                       f.readInteger(s, QStringLiteral("计算类型序号"), 1);
                   f.writeString(QStringLiteral("LASTDATA"), QStringLiteral("省"), QStringLiteral("北京"));
                   f.eraseSection(QStringLiteral("OPTIONS"));
                   f.save();
               }};

    Target pipeFile{
        "pipe-file",
        {"[PVC-U排水管]\r\nDiamter=50|75|110\r\nInnerDiamter=46|70.4|103.6\r\nPrefix=de\r\nCrudeRadio=0.009\r\n"
         "PipeType=塑料管\r\n",
         "[自定义管A]\r\nDiamter=100|150\r\nInnerDiamter=100|150\r\nCrudeRadio=0.011\r\nPipeType=钢管\r\n",
         "[梯形暗沟]\r\nDiamter=100\r\nInnerDiamter=100\r\nCrudeRadio=0.013\r\n"},
        {"|", "[", "]", "=", "\r\n", "Diamter=", "InnerDiamter=", "CrudeRadio=", "-", "nan", "inf", "0", "1e999"},
        [pipePath](const QByteArray &bytes) {
            // Only the file changes between runs; the same static `pipes` object reads it again
            // through the calls below.
            writeFile(pipePath, bytes);
            pipes.customFileProblems();
            for (const QString &name : pipes.materialNames()) {
                const PipeSizeResult r = findMinDiameter(pipes, name, true, 0.05, 1.0, 5);
                // capacityM3s is checked only when a size was found.
                if (r.ok)
                    expectFinite(r.capacityM3s, "pipe-file");
                pipes.readMaterialAsWritten(name);
            }
        }};
    // whatever the reader accepts, the writer saves so that the reader takes it back unchanged
    const QString detailPath = dir.filePath(QStringLiteral("detail.txt"));
    // A separate file ensures the reread comes from the writer's output, not from the fuzzed
    // input.
    const QString savedPath = dir.filePath(QStringLiteral("saved.txt"));
    // The round trip requires that whatever the reader accepts, the writer saves so the reader
    // takes it back unchanged. The seeds cover the version 1.00, 1.10, 1.20, 1.30 and 1.40
    // headers.
    Target detailFile{
        "detail-file",
        {"室外详细计算文件，版本号1.20，x\r\n省=北京\r\n市=北京\r\n重现期=3\r\n地面集水时间t1=10\r\n"
         "默认管道材质=PVC管\r\n按内径计算=-1\r\n默认坡度=2.5\r\n管段数=2\r\n"
         "1=120|1|0|3|10|1.68|355.474|0.9|0.9|319.926|0|319.93|钢筋混凝土管|0|0|0|0|d|600|600|3|1.19|336.31|0.36\r\n"
         "2=60|0.1|0|3|0|0|0|0.65|0|0|5|0|梯形明沟|0.013|0.4|0.2|1.5||0|0|10|0|0|0\r\n",
         "室外详细计算文件，版本号1.10，\r\n\r\n管段长度m,120.00\r\n本段面积ha,1.0000\r\n转输面积ha,0.0000\r\n"
         "重现期Y,3.0\r\n汇流时间min,10.00\r\n管内时间min,1.50\r\n暴雨强度L/s.ha,355.474\r\n径流系数,0.900\r\n"
         "平均径流系数,0.900\r\n单位流量L/s.ha,319.926\r\n附加流量L/s,0.00\r\n设计流量L/s,319.93\r\n"
         "管(沟)材质,\"梯形明沟 n=0.025 m=1.50\"\r\n管径|沟底宽(m),0.80\r\n内径mm|沟W×H(m),0.80×0.45\r\n"
         "坡度‰,3.00\r\n流速m/s,1.19\r\n排水能力L/s,336.31\r\n管道坡降m,0.36\r\n",
         "室外详细计算文件，版本号1.00，\r\n\r\n管段长度m,120.00\r\n本段面积ha,1.0000\r\n转输面积ha,0.0000\r\n"
         "重现期Y,3.0\r\n汇流时间min,10.00\r\n管内时间min,1.50\r\n暴雨强度L/s.ha,355.474\r\n径流系数,0.900\r\n"
         "平均径流系数,0.900\r\n单位流量L/s.ha,319.926\r\n设计流量L/s,319.93\r\n管(沟)材质,钢筋混凝土管\r\n"
         "管径|沟底宽(m),DN300\r\n内径mm|沟W×H(m),298\r\n坡度‰,3.00\r\n流速m/s,1.19\r\n排水能力L/s,336.31\r\n"
         "管道坡降m,0.36\r\n",
         "室外详细计算文件，版本号1.30，x\r\n省=北京\r\n市=北京\r\n重现期=3\r\n地面集水时间t1=10\r\n"
         "默认管道材质=PVC管\r\n按内径计算=-1\r\n默认坡度=2.5\r\n管道连接方式=管顶平接\r\n"
         "下游设计流量不小于上游=0\r\n最小覆土深度=0.7\r\n管段数=3\r\n"
         "1=120|1|0|3|0|0|0|0.9|0|0|0|0|钢筋混凝土管|0|0|0|0|d|600|600|3|0|0|0|J1|J3|10.2|9.9|1.5\r\n"
         "2=60|0.1|0|3|0|0|0|0.65|0|0|5|0|梯形明沟|0.013|0.4|0.2|1.5||0|0|10|0|0|0|J2|J3|10|9.9|\r\n"
         "3=80|0.2|0|3|0|0|0|0.5|0|0|0|0|钢筋混凝土管|0|0|0|0|d|800|800|2|0|0|0|J3|OUT|9.9|9.7|\r\n",
         "室外详细计算文件，版本号1.40，x\r\n省=北京\r\n市=北京\r\n重现期=3\r\n地面集水时间t1=10\r\n"
         "默认管道材质=PVC管\r\n按内径计算=-1\r\n默认坡度=2.5\r\n管道连接方式=管顶平接\r\n"
         "下游设计流量不小于上游=0\r\n最小覆土深度=0.7\r\n管段数=2\r\n"
         "1=120|1|0|3|0|0|0|0.9|0|0|0|0|钢筋混凝土管|0|0|0|0|d|600|600|3|0|0|0|J1|J3|10.2|9.9|1.5\r\n"
         "2=80|0.2|0|3|0|0|0|0.5|0|0|0|0|钢筋混凝土管|0|0|0|0|d|800|800|2|0|0|0|J3|OUT|9.9|9.7|\r\n"
         "检查井坐标数=2\r\n检查井坐标1=J1|3512345.12|-512345.5\r\n检查井坐标2=OUT|3512400|-512300\r\n"},
        {"|",
         "=",
         ",",
         "\"",
         "\r\n",
         "\n",
         "\r",
         "管段数=",
         "1=",
         "2=",
         "3=",
         "-",
         "0",
         "1e308",
         "1e-300",
         "1.79769313486231E308",
         "0.001",
         "矩形明沟",
         "梯形暗沟",
         "版本号1.10",
         "版本号1.00",
         "×",
         " n=",
         " m=",
         "Köln",
         "\xEF\xBB\xBF",
         "\xFF\xFE",
         "\xFE\xFF",
         QByteArray("\0", 1),
         "\x81\x30",
         "2147483647",
         "版本号1.30",
         "管道连接方式=",
         "水面平接",
         "下游设计流量不小于上游=",
         "最小覆土深度=",
         "J3",
         "||",
         "版本号1.40",
         "检查井坐标数=",
         "检查井坐标1="},
        [detailPath, savedPath](const QByteArray &bytes) {
            writeFile(detailPath, bytes);
            DetailFile read;
            try {
                // An input the reader refuses ends this execution without a finding.
                read = readDetailFile(detailPath);
            } catch (const CalcError &) {
                return;
            }
            writeDetailFile(savedPath, read);
            try {
                // The comparison is on the lines each reading yields, not on the file bytes, so
                // formatting differences alone are not a finding.
                if (detailFileLines(readDetailFile(savedPath)) == detailFileLines(read))
                    return;
                std::fputs("finding: detail-file: the saved file reads back differently\n", stderr);
            } catch (const CalcError &e) {
                std::fprintf(stderr, "finding: detail-file: the saved file is refused: %s\n",
                             e.message().toUtf8().constData());
            }
            // Hex keeps inputs with NUL or invalid UTF-8 reproducible from the log.
            std::fprintf(stderr, "input:\n%s\n", bytes.toHex().constData());
            std::abort();
        }};
    // No target uses customPath.
    Q_UNUSED(customPath);
    return {evaluator, customLine, ini, pipeFile, detailFile};
}

} // namespace

// Runs the named target, or all five in order, first on its seeds and then on EXECUTIONS mutated
// inputs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: yusuan_fuzz evaluator|custom-line|ini|pipe-file|detail-file|all EXECUTIONS [SEED]\n",
                   stderr);
        return 2;
    }
    const QString which = args[1];
    // toLong gives 0 for a non-number, and then only the seeds run.
    const long executions = args[2].toLong();
    const unsigned seed = args.size() > 3 ? args[3].toUInt() : 1u;
    // files are rewritten at every execution: memory-backed when the system has it
    QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                          ? QStringLiteral("/dev/shm/yusuan_fuzz-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/yusuan_fuzz-XXXXXX"));
    FormulaDatabase db;
    // The catalogue is extracted into the same temporary folder the targets write into.
    db.open(extractEmbeddedCatalogue(dir), catalogueKey());
    int ran = 0;
    // The targets, and so their statics, are built only once even when all run.
    for (const Target &t : targets(dir, db)) {
        if (which != QLatin1String("all") && which != QLatin1String(t.name))
            continue;
        // Each target gets a fresh Mutator with the same seed, so its inputs do not depend on
        // which targets ran before it.
        Mutator m(seed);
        for (const QByteArray &s : t.seeds)
            t.run(s);
        for (long i = 0; i < executions; ++i) {
            t.run(m.mutate(t));
            if ((i + 1) % 100000 == 0) {
                std::printf("%s: %ld executions so far\n", t.name, i + 1);
                std::fflush(stdout);
            }
        }
        // The count adds the seeds to the mutated executions; for example, 1000 with 8 seeds
        // prints 1008.
        std::printf("%s: %ld executions, no finding\n", t.name, executions + long(t.seeds.size()));
        ++ran;
    }
    // A TARGET that matched no name ran nothing and exits 2, as usage errors do.
    return ran > 0 ? 0 : 2;
}
