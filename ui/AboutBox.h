#pragma once
// 关于: product name, version, size and date of the formula catalogue, and the web site.
#include <QDialog>
#include <QUrl>

class QLabel;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    // webSite empty: no link line.
    void setDetails(const QString &version, const QString &formulaCount, const QString &updateDate,
                    const QUrl &webSite);

signals:
    // The user clicked the web-site link.
    void linkActivated(const QUrl &url);

private:
    QLabel *m_version, *m_formulaCount, *m_updateDate, *m_link;
};
