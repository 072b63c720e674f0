#pragma once
// The dialog a designer types a formula into (添加 / 修改), laid out as the fraction it becomes,
// with the fields for sharing it with the publisher.
#include "catalogue/CustomFormulaFile.h"
#include "catalogue/FormulaRecord.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QUrl;
class QPushButton;
class BalloonHint;

class FormulaDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormulaDialog(QWidget *parent = nullptr);

    // Empty fields, the first entry of each list, province and city open for typing.
    void prepareAdd();
    // The formula's texts and type in the fields; province and city fixed.
    void prepareModify(const QString &province, const QString &city, const FormulaRecord &formula);

    // Checks a formula before it is accepted: returns why it cannot be computed (naming where),
    // or empty.
    void setTrial(std::function<QString(const FormulaRecord &)> trial) { m_trial = std::move(trial); }
    // Asks before an attachment is taken off the list (a message box unless replaced).
    void setConfirm(std::function<bool(const QString &)> confirm) { m_confirm = std::move(confirm); }

    // The trimmed texts as the custom formula file takes them (no id yet).
    CustomFormulaFields fields() const;
    FormulaRecord formula() const;

    bool shareChecked() const;
    // Where a shared formula goes, as the dialog tells the user before anything is sent.
    void setShareDestination(const QUrl &address);
    QString memo() const;
    QString source() const;
    QStringList attachments() const; // full paths, in list order
    // Adds files to the attachment list; a path already listed is not added again.
    void addAttachments(const QStringList &paths);
    void removeSelectedAttachment();

    // The text of the balloon last shown (tests read it; the balloon itself hides after 1.5 s).
    QString balloonText() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void listsChanged();
    void shareToggled();
    bool checkFilled(QLineEdit *edit, const QString &name);
    bool checkFieldText(QLineEdit *edit, const QString &name);
    void showBalloon(QLineEdit *edit, const QString &text);
    QString nameOf(QLineEdit *edit) const;

    QLineEdit *m_province, *m_city;
    QComboBox *m_unit, *m_style, *m_log;
    QWidget *m_expression;
    QLabel *m_symbol, *m_leftBracket, *m_logLabel, *m_rightBracket;
    QLineEdit *m_a1, *m_c, *m_b, *m_n;
    QCheckBox *m_share;
    QPushButton *m_ok, *m_cancel;
    QGroupBox *m_shareGroup;
    QLabel *m_shareNotice;
    QLineEdit *m_memo, *m_source;
    QListWidget *m_files;
    BalloonHint *m_balloon;
    QString m_lastBalloon;
    std::function<QString(const FormulaRecord &)> m_trial;
    std::function<bool(const QString &)> m_confirm;
};
