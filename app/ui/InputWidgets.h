#pragma once
// Small widgets of the main window: the number box, the searchable and the centred combo box,
// and the balloon that points at a bad input.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>

class QLabel;

// An input box that takes only digits, "." and backspace from the keyboard; every other typed
// character (letters, minus, comma, the control characters of copy and paste) is dropped, and
// a paste or drop that would bring in anything else is refused.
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
