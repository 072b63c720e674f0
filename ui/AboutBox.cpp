/*
 * Builds a fixed-size, always-on-top 关于 dialog: an enlarged bold product name over four centred
 * lines and an OK button, in one column. The four lines stay empty until setDetails fills them. A
 * click on the link line is not opened here. It is re-emitted as the dialog's own linkActivated
 * signal, carrying the address as a QUrl.
 */
#include "ui/AboutBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *centredLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // The object names let the labels be found by name with findChild.
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于"));

    auto *product = centredLabel("Label_Product", this);
    product->setText(QStringLiteral("澜禾雨算"));
    QFont bold = product->font();
    bold.setBold(true);
    // the window font may be set in pixels or in points
    if (bold.pixelSize() > 0)
        bold.setPixelSize(bold.pixelSize() * 3 / 2);
    else
        bold.setPointSizeF(bold.pointSizeF() * 1.5);
    product->setFont(bold);
    m_version = centredLabel("Label_Version", this);
    m_formulaCount = centredLabel("Label_FormulaNum", this);
    m_updateDate = centredLabel("Label_LastUpdateDate", this);
    m_link = centredLabel("LinkLabel1", this);
    // Rich text renders the anchor as a link. Without the interaction flags it could not be
    // clicked or reached by keyboard.
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_link, &QLabel::linkActivated, this, [this](const QString &link) { emit linkActivated(QUrl(link)); });

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 20, 36, 16);
    layout->setSpacing(8);
    layout->addWidget(product);
    layout->addSpacing(6);
    for (QLabel *l : {m_version, m_formulaCount, m_updateDate, m_link})
        layout->addWidget(l);
    layout->addSpacing(8);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog takes its layout's size hint and cannot be resized by the user. It refits itself
    // when setDetails changes the texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::setDetails(const QString &version, const QString &formulaCount, const QString &updateDate,
                          const QUrl &webSite)
{
    m_version->setText(QStringLiteral("版本：Ver%1").arg(version));
    m_formulaCount->setText(QStringLiteral("公式总数：%1").arg(formulaCount));
    m_updateDate->setText(QStringLiteral("最后更新：%1").arg(updateDate));
    const QString address = webSite.toString();
    // The address is escaped both as the href and as the shown text, so an & or < in it cannot
    // break the markup.
    m_link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
    // An empty address hides the whole line.
    m_link->setVisible(!webSite.isEmpty());
}
