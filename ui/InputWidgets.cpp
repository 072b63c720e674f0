#include "ui/InputWidgets.h"

#include "font/ReportFont.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>

// ---- NumberEdit

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    // Paste goes around the key filter; the validator turns away a pasted text with other
    // characters. It lets a box that already holds such a text (from the settings) be edited.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));
}

bool NumberEdit::acceptsCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('\b');
}

void NumberEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // says returnPressed, and goes no further: a dialog's default button is not pressed by it
        QLineEdit::keyPressEvent(e);
        e->accept();
        return;
    }
    // Keys without a character (arrows, Home, Delete, shift) keep their editing meaning; a key
    // with a character gets through only when the character is one of ours.
    const QString t = e->text();
    if (!t.isEmpty() && e->key() != Qt::Key_Delete && (t.size() != 1 || !acceptsCharacter(t[0]))) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void NumberEdit::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    emit keyReleased();
}

void NumberEdit::focusInEvent(QFocusEvent *e)
{
    // a press gives the focus before it arrives itself
    m_focusedByPress = e->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(e);
}

void NumberEdit::focusOutEvent(QFocusEvent *e)
{
    m_focusedByPress = false;
    QLineEdit::focusOutEvent(e);
}

void NumberEdit::mousePressEvent(QMouseEvent *e)
{
    const bool selectWhole =
        hasFocus() && !m_focusedByPress && e->button() == Qt::LeftButton && selectedText() != text();
    m_focusedByPress = false;
    emit mousePressed();
    QLineEdit::mousePressEvent(e);
    if (selectWhole)
        selectAll();
}

// ---- SearchComboBox

SearchComboBox::SearchComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // the owner narrows the list itself
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void SearchComboBox::showPopup()
{
    emit aboutToDropDown();
    QComboBox::showPopup();
}

// ---- WideListComboBox

WideListComboBox::WideListComboBox(QWidget *parent) : QComboBox(parent) {}

void WideListComboBox::showPopup()
{
    // the widest entry as the list draws it, its frame and room for a scroll bar
    int wanted = view()->sizeHintForColumn(0) + 2 * view()->frameWidth() +
                 style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    if (const QScreen *s = screen())
        wanted = qMin(wanted, s->availableGeometry().width());
    view()->setMinimumWidth(qMax(width(), wanted));
    QComboBox::showPopup();
}

// ---- CenteredComboBox

namespace {
class CentredItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};
} // namespace

CenteredComboBox::CenteredComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new CentredItemDelegate(this));
}

void CenteredComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QString text = opt.currentText;
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    p.drawText(field, Qt::AlignCenter, text);
}

// ---- BalloonHint

BalloonHint::BalloonHint(QWidget *parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 8, 4);
    layout->setSpacing(6);
    m_icon = new QLabel(this); // its picture comes with the first hint: it is looked up in the icon theme
    m_text = new QLabel(this);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void BalloonHint::showUnder(QWidget *anchor, const QString &text, int hideAfterMs)
{
    if (m_icon->pixmap().isNull())
        m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    m_text->setText(text);
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    m_timer.start(hideAfterMs);
}

QString BalloonHint::text() const { return m_text->text(); }

// ---- tool window pieces

void setUpToolWindow(QDialog &window, const char *name, const QString &title, const QSize &size)
{
    window.setObjectName(QLatin1String(name));
    window.setWindowTitle(title);
    window.setFont(mainWindowFont());
    window.setFixedSize(size);
}

QComboBox *placeComboBox(const char *name, const QRect &r, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(r);
    return box;
}

QLabel *placeFieldLabel(const char *name, const QString &caption, const QRect &r, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(r);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

NumberEdit *placeNumberBox(const char *name, const QString &text, const QRect &r, QWidget *parent)
{
    auto *e = new NumberEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(r);
    e->setText(text);
    return e;
}

BalloonHint *makeToolBalloon(QWidget *window, std::initializer_list<NumberEdit *> boxes)
{
    auto *balloon = new BalloonHint(window);
    balloon->setObjectName(QStringLiteral("BalloonHint1"));
    for (NumberEdit *e : boxes)
        QObject::connect(e, &NumberEdit::mousePressed, balloon, &QWidget::hide);
    return balloon;
}
