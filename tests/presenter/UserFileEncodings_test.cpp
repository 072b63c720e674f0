// Every kind of user file in every encoding a user's editor may leave it in: read as written
// (UTF-8 without a byte-order mark included), and written back in the same encoding; a new file
// is GBK.
#include "catalogue/CustomFormulaFile.h"
#include "tests/file_bytes.h"
#include "common/TextFiles.h"
#include "detail/DetailDataFile.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/PipeMaterialDraft.h"
#include "presenter/SettingsFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Encoding {
    const char *name;
    QByteArray mark;
    const char *codec; // for QStringEncoder/QStringDecoder
};

const Encoding kEncodings[] = {
    {"GBK", {}, "GBK"},
    {"UTF-8 without a mark", {}, "UTF-8"},
    {"UTF-8 with a mark", "\xEF\xBB\xBF", "UTF-8"},
    {"UTF-16 LE with a mark", "\xFF\xFE", "UTF-16LE"},
};

QByteArray encoded(const QString &text, const Encoding &e)
{
    QStringEncoder encoder(e.codec);
    return e.mark + QByteArray(encoder.encode(text));
}

// The bytes are the text in the encoding: the same mark, nothing the encoding cannot decode.
QString decodedAs(const QByteArray &bytes, const Encoding &e, std::string &problem)
{
    if (!bytes.startsWith(e.mark) ||
        (e.mark.isEmpty() && (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")))) {
        problem = "byte-order mark changed: " + bytes.left(4).toHex(' ').toStdString();
        return {};
    }
    QStringDecoder decoder(e.codec, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes.mid(e.mark.size()));
    if (decoder.hasError())
        problem = "not decodable as " + std::string(e.name);
    // GBK bytes of Chinese text never pass as UTF-8, and the other way round
    if (QByteArray(e.name) == "GBK" && isUtf8WithoutMark(bytes))
        problem = "written as UTF-8";
    return text;
}

// One kind of user file: what an editor leaves (text), what the program reads from it, the change
// the program writes, and what the file must hold afterwards.
struct FileKind {
    const char *name;
    QString fileName;
    QString text;
    std::function<QString(const QString &path)> read;
    QString readBack; // what read() returns
    std::function<void(const QString &path)> change;
    QString changed; // a line the program wrote
    QString kept;    // a line of the editor's the program did not touch
};

QList<FileKind> fileKinds()
{
    const QString segment = QStringLiteral("30|0.1|0|3|0|0|0|0.65|0|0|0|0|矩形明沟|0.013|0.4|0|0||0|0|10|0|0|0");
    DetailFile data;
    data.inputs = {QStringLiteral("四川"), QStringLiteral("梯形市"), QStringLiteral("3"),
                   QStringLiteral("10"),   QStringLiteral("PVC管"),  false,
                   QStringLiteral("2.5")};
    data.segments.push_back(parseSegmentRow(segment));
    return {
        {"custom formulas", QStringLiteral("自定义暴雨强度公式.txt"),
         QStringLiteral("// 我的公式\r\n50001|四川|梯形市|4369|2001|0.811||8|0.711\r\n"),
         [](const QString &path) { return CustomFormulaFile::read(path).lines.value(1).section('|', 2, 2); },
         QStringLiteral("梯形市"),
         [](const QString &path) {
             CustomFormulaFile file = CustomFormulaFile::read(path);
             putFormulaLine(file.lines, 50002, QStringLiteral("50002|四川|新市|4369|2001|0.811||8|0.711"));
             file.write(path);
         },
         QStringLiteral("50002|四川|新市|4369|2001|0.811||8|0.711\r\n"), QStringLiteral("// 我的公式\r\n")},
        {"custom pipes", QStringLiteral("自定义管道.ini"),
         QStringLiteral(
             "[梯形暗沟]\r\nDiamter=100|200\r\nInnerDiamter=100|200\r\nCrudeRadio=0.013\r\nPipeType=塑料管\r\n"),
         [](const QString &path) { return readCustomPipeNames(path).join(','); }, QStringLiteral("梯形暗沟"),
         [](const QString &path) {
             PipeMaterialDraft draft;
             draft.name = QStringLiteral("新管材");
             draft.prefix = QStringLiteral("DN");
             draft.roughness = QStringLiteral("0.013");
             draft.pipeClass = QStringLiteral("铸铁管");
             draft.rows = {{QStringLiteral("100"), QStringLiteral("98")}};
             savePipeMaterialDraft(path, draft);
         },
         QStringLiteral("[新管材]\r\n"), QStringLiteral("[梯形暗沟]\r\n")},
        {"options.ini", QStringLiteral("options.ini"),
         QStringLiteral("; 注释\r\n[LASTDATA]\r\n省=四川\r\n市=梯形市\r\n"),
         [](const QString &path) { return SettingsFile(path).read().city; }, QStringLiteral("梯形市"),
         [](const QString &path) {
             LastSettings s = SettingsFile(path).read();
             s.city = QStringLiteral("新市");
             SettingsFile(path).write(s);
         },
         QStringLiteral("市=新市\r\n"), QStringLiteral("; 注释\r\n")},
        {"detailed data", QStringLiteral("室外详算数据.txt"),
         detailFileLines(data).join(QStringLiteral("\r\n")) + "\r\n",
         [](const QString &path) { return readDetailFile(path).inputs.city; }, QStringLiteral("梯形市"),
         [](const QString &path) {
             DetailFile file = readDetailFile(path);
             file.inputs.city = QStringLiteral("新市");
             writeDetailFile(path, file);
         },
         QStringLiteral("市=新市\r\n"), QStringLiteral("省=四川\r\n")},
    };
}

} // namespace

TEST(UserFileEncodings, EachKindIsReadInItsEncodingAndWrittenBackInIt)
{
    QTemporaryDir dir;
    for (const FileKind &kind : fileKinds()) {
        for (const Encoding &e : kEncodings) {
            SCOPED_TRACE(std::string(kind.name) + ", " + e.name);
            const QString path = dir.filePath(kind.fileName);
            writeAll(path, encoded(kind.text, e));
            EXPECT_EQ(kind.read(path), kind.readBack);
            kind.change(path);
            std::string problem;
            const QString written = decodedAs(readAll(path), e, problem);
            EXPECT_EQ(problem, "");
            EXPECT_TRUE(written.contains(kind.changed)) << written.toStdString();
            EXPECT_TRUE(written.contains(kind.kept)) << written.toStdString();
        }
        // a file the program starts is GBK
        SCOPED_TRACE(std::string(kind.name) + ", new");
        const QString path = dir.filePath(QStringLiteral("new-") + kind.fileName);
        if (kind.fileName == QStringLiteral("室外详算数据.txt")) {
            DetailFile file = readDetailFile(dir.filePath(kind.fileName));
            file.encoding = TextEncoding::Gbk;
            file.inputs.city = QStringLiteral("新市");
            writeDetailFile(path, file);
        } else {
            kind.change(path);
        }
        std::string problem;
        const QString written = decodedAs(readAll(path), kEncodings[0], problem);
        EXPECT_EQ(problem, "");
        EXPECT_TRUE(written.contains(kind.changed)) << written.toStdString();
    }
}
