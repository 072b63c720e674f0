/*
 * Draws the formula fraction as an image and handles the file names used when saving it.
 * drawFormulaPicture measures the five panel texts at 20 pt and 16 pt, sizes a white image from
 * those widths, and paints the left text, the centred numerator, the bar, the base with its
 * smaller exponent, and the right text. saveFormulaPicture picks the image format from the path's
 * extension and turns a rejected extension or a failed write into a CalcError. kExtensions is
 * indexed by proposedPictureName's 1-based tag and by withPictureExtension's 0-based filter index,
 * so its order must stay the same as formulaPictureFilters().
 */
#include "ui/FormulaPicture.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <cerrno>

namespace {

// The order .bmp, .jpg, .png matches the filter list and the menu tags 1 to 3.
const char *const kExtensions[3] = {".bmp", ".jpg", ".png"};

// The families form a fallback list, and text uses the first of them present on the system.
QFont pictureFont(int pointSize)
{
    QFont font;
    // the picture's own font, with the CJK faces of other systems behind it
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(pointSize);
    return font;
}

} // namespace

QImage drawFormulaPicture(const FormulaPanel &panel)
{
    // measured on an image of the same resolution as the picture
    QImage probe(1, 1, QImage::Format_RGB888);
    const QFont big = pictureFont(20), small = pictureFont(16);
    const QFontMetrics fm20(big, &probe), fm16(small, &probe);
    const QString left = panel.left + QLatin1Char(' '), right = QLatin1Char(' ') + panel.right;
    const int wT = fm20.horizontalAdvance(panel.top), wB = fm20.horizontalAdvance(panel.bottom1);
    const int wE = fm16.horizontalAdvance(panel.bottom2);
    // The fraction is as wide as the wider of the numerator and the base plus exponent. For
    // example, wT 120, wB 80 and wE 30 give W 120, and the base group is then indented (120 − 110)
    // / 2 = 5 px.
    const int W = std::max(wT, wB + wE);
    const int wL = fm20.horizontalAdvance(left), wR = fm20.horizontalAdvance(right);
    const int h20 = fm20.height();
    // There are two text lines and 8 px of gap; the bar lies on H / 2 between them.
    const int H = h20 + h20 + 8;

    // The width is the left text, the fraction and the right text, plus a 4 px margin on each
    // side.
    QImage image(wL + W + wR + 8, H, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    // text drawn by its top-left corner, as the layout counts
    auto text = [&p](const QFont &font, int x, int y, const QString &s) {
        p.setFont(font);
        p.drawText(QPoint(x, y + QFontMetrics(font, p.device()).ascent()), s);
    };
    // The left and right texts are centred vertically on the whole height, which puts them level
    // with the bar.
    text(big, 4, (H - h20) / 2, left);
    // The numerator is centred vertically in the upper half. With h20 = 30, H = 68 and its top is
    // at (34 − 30) / 2 = 2.
    text(big, wL + 4 + (W - wT) / 2, (H / 2 - h20) / 2, panel.top);
    // The base starts just below the bar. With h20 = 30, y1 = (34 + 30) / 2 + 2 = 34.
    const int x1 = wL + 4 + (W - (wB + wE)) / 2, y1 = (H / 2 + h20) / 2 + 2;
    text(big, x1, y1, panel.bottom1);
    // The exponent shares the base's top edge, so its 16 pt glyphs end higher than the base's and
    // look raised.
    text(small, x1 + wB, y1, panel.bottom2);
    text(big, wL + 4 + W, (H - h20) / 2, right);
    QPen bar(Qt::black, 2);
    // A flat cap ends the 2 px bar exactly at both edges of the fraction instead of extending it
    // by half the pen width.
    bar.setCapStyle(Qt::FlatCap);
    p.setPen(bar);
    p.drawLine(QPoint(wL + 4, H / 2), QPoint(wL + 4 + W, H / 2));
    p.end();
    return image;
}

void saveFormulaPicture(const QString &path, const FormulaPanel &panel)
{
    // The suffix is compared in upper case, so "a.Png" is accepted as PNG.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    QByteArray format;
    if (suffix == QLatin1String("BMP"))
        format = "BMP";
    else if (suffix == QLatin1String("JPG"))
        format = "JPG";
    else if (suffix == QLatin1String("PNG"))
        format = "PNG";
    else
        throw CalcError(QStringLiteral("不支持的图片类型“%1”，请保存为BMP、JPG或PNG").arg(QFileInfo(path).suffix()));
    QImageWriter writer(path, format);
    if (!writer.write(drawFormulaPicture(panel))) {
        // errno is read at once, before any later call can overwrite it.
        const int errorNumber = errno;
        // A device error is reported with the file's own reason, and any other failure is reported
        // as the encoder being unable to produce the format.
        const QString reason = writer.error() == QImageWriter::DeviceError
                                   ? fileErrorReason(path, QFileDevice::WriteError, errorNumber)
                                   : QStringLiteral("无法生成%1格式的图片").arg(QString::fromLatin1(format));
        throw CalcError(QStringLiteral("无法保存图片：%1").arg(reason));
    }
}

QStringList formulaPictureFilters()
{
    return {QStringLiteral("位图文件 (*.bmp)"), QStringLiteral("JPG文件 (*.jpg)"), QStringLiteral("PNG文件 (*.png)")};
}

// For example, 广东, 广州, entry X and tag 3 give "暴雨强度公式(广东-广州-X).png".
QString proposedPictureName(const QString &province, const QString &city, const QString &formulaEntry, int tag)
{
    QString name = QStringLiteral("暴雨强度公式(%1-%2-%3)").arg(province, city, formulaEntry);
    // Backslash, slash, colon, *, ?, the double quote, <, >, | and control characters become "_".
    // The expression is static, so it is built only once.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(forbidden, QStringLiteral("_"));
    // The tag is clamped to 1–3, so tag 0 gives .bmp and tag 7 gives .png.
    return name + QLatin1String(kExtensions[qBound(1, tag, 3) - 1]);
}

QString withPictureExtension(const QString &path, int filterIndex)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    // Requiring dot > 0 keeps a name that starts with a dot whole, so ".png" with JPG becomes
    // ".png.jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    name += QLatin1String(kExtensions[qBound(0, filterIndex, 2)]);
    // The folder part is cut from the original string rather than rebuilt, so its separators stay
    // as typed. For example, "C:/a/b.png" with index 1 gives "C:/a/b.jpg".
    return path.left(path.size() - info.fileName().size()) + name;
}
