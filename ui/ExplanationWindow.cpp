/*
 * Shows one explanation page from inputExplanationHtml in a modal dialog, with its pictures drawn
 * by explanationPicture. showTopic loads the topic's HTML, and fitToPage sizes the window to the
 * text: at most 560 px wide and at most 85% of the screen's height. The window is then centred on
 * its parent and opened. A mouse release on the page or on the dialog accepts it.
 */
#include "ui/ExplanationWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Pages wrap at this width; narrower pages keep their own width.
constexpr int PageWidth = 560, PageMargin = 14;
// A page taller than this share of the screen scrolls.
constexpr double MaxScreenShare = 0.85;

// Draws the pictures the pages refer to, sharp at the screen's pixel ratio.
class ExplanationPage : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    // Image requests go first to explanationPicture at the widget's device pixel ratio. A null
    // picture falls back to QTextBrowser's own resource lookup.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::ImageResource) {
            const QImage picture = explanationPicture(name, devicePixelRatioF());
            if (!picture.isNull())
                return picture;
        }
        return QTextBrowser::loadResource(type, name);
    }
};

} // namespace

ExplanationWindow::ExplanationWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormMyHint"));
    m_page = new ExplanationPage(this);
    m_page->setObjectName(QStringLiteral("HintPage"));
    m_page->setFrameShape(QFrame::NoFrame);
    m_page->document()->setDocumentMargin(PageMargin);
    // Links are not followed and text cannot be selected, so a click on the page does nothing but
    // close it.
    m_page->setOpenLinks(false);
    m_page->setTextInteractionFlags(Qt::NoTextInteraction);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->setFocusPolicy(Qt::NoFocus);
    // The filter sits on the viewport because the text browser's viewport receives the mouse
    // events, not the dialog.
    m_page->viewport()->installEventFilter(this);
    m_page->viewport()->setCursor(Qt::PointingHandCursor);
    m_page->setToolTip(QStringLiteral("单击关闭"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}

void ExplanationWindow::showTopic(InputTopic topic, const QString &caption)
{
    m_topic = topic;
    setWindowTitle(caption);
    m_page->setHtml(inputExplanationHtml(topic));
    fitToPage();
    // Must follow fitToPage, since it centres by the new width and height. With no parent the
    // window keeps its position.
    if (const QWidget *main = parentWidget())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
    open();
}

void ExplanationWindow::fitToPage()
{
    // measured on a copy: the page's own document follows the widget's width as it changes
    QTextDocument probe;
    probe.setDefaultFont(m_page->document()->defaultFont());
    probe.setDocumentMargin(m_page->document()->documentMargin());
    probe.setHtml(inputExplanationHtml(m_topic));
    // The copy is first laid out at 560 so that idealWidth reports its widest wrapped line. A
    // narrower page shrinks to that width, for example 412.3 becomes 413, and is laid out again
    // there to measure its height.
    probe.setTextWidth(PageWidth);
    const int width = qMin(PageWidth, int(std::ceil(probe.idealWidth())));
    probe.setTextWidth(width);
    const int pageHeight = int(std::ceil(probe.size().height()));
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a screen the height is left unlimited: maxHeight equals the page height, so the page
    // never scrolls.
    const int maxHeight = screen ? int(screen->availableGeometry().height() * MaxScreenShare) : pageHeight;
    const bool scrolls = pageHeight > maxHeight;
    // When the page scrolls, the window grows by the scroll bar's width so the text keeps the
    // wrapping it was measured with.
    const int scrollBar = scrolls ? m_page->verticalScrollBar()->sizeHint().width() : 0;
    m_page->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFixedSize(width + scrollBar, qMin(pageHeight, maxHeight));
}

bool ExplanationWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Returning true consumes the release, so the browser does not handle it too.
    if (watched == m_page->viewport() && e->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void ExplanationWindow::mouseReleaseEvent(QMouseEvent *e)
{
    // A release on the dialog itself, outside the page, also closes it.
    QDialog::mouseReleaseEvent(e);
    accept();
}
