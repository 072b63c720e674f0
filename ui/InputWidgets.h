#pragma once
// Small widgets of the main window: the number box, the searchable and the centred combo box,
// and the balloon that points at a bad input.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <initializer_list>

class QDialog;
class QLabel;

// An input box that takes only digits, "." and backspace from the keyboard; every other typed
// character (letters, minus, comma, the control character of paste) is dropped, and a paste or
// drop that would bring in anything else is refused. Select-all and copy work as usual; Enter
// says returnPressed and goes no further. A click into the box while it has the focus selects
// its whole text, so typing replaces the value; the next click places the caret.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);
    static bool acceptsCharacter(QChar c);

signals:
    void keyReleased();
    void mousePressed();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool m_focusedByPress = false;
};

// An editable combo box that says when its own list is about to open, so the owner can refill
// it with every name first.
class SearchComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SearchComboBox(QWidget *parent = nullptr);
    void showPopup() override;

signals:
    void aboutToDropDown();
};

// A drop-down list whose open list is as wide as its longest entry (within the screen), so long
// names are read whole even where the box is narrow.
class WideListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit WideListComboBox(QWidget *parent = nullptr);
    void showPopup() override;
};

// A drop-down list whose entries and shown text are centred.
class CenteredComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CenteredComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};

// A tip with an error sign under an input box; it hides itself after a while.
class BalloonHint : public QFrame {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget *parent);
    void showUnder(QWidget *anchor, const QString &text, int hideAfterMs);
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_text;
    QTimer m_timer;
};

// The pieces a tool window is built of, placed where its window design puts them.
// A fixed-size dialog with a title bar and a close button only.
inline constexpr Qt::WindowFlags kToolWindowFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Names and titles the window, in the main window's font, at the design's size.
void setUpToolWindow(QDialog &window, const char *name, const QString &title, const QSize &size);
// A drop-down list.
QComboBox *placeComboBox(const char *name, const QRect &r, QWidget *parent);
// A right-aligned caption of an input.
QLabel *placeFieldLabel(const char *name, const QString &caption, const QRect &r, QWidget *parent);
// A number box with its first text.
NumberEdit *placeNumberBox(const char *name, const QString &text, const QRect &r, QWidget *parent);
// The window's balloon ("BalloonHint1"), hidden again when one of the boxes is clicked.
BalloonHint *makeToolBalloon(QWidget *window, std::initializer_list<NumberEdit *> boxes);
