#pragma once
#include "catalogue/FormulaDatabase.h"

#include <QString>
#include <QTemporaryDir>

// Creates an enciphered catalogue (the program's key unless told) at dir/name from an SQL script.
QString makeTestCatalogue(const QTemporaryDir &dir, const QString &sqlScript,
                          const QString &name = QStringLiteral("catalogue.db"), const QByteArray &key = catalogueKey());

// Writes the catalogue embedded in the program to dir and returns its path.
QString extractEmbeddedCatalogue(const QTemporaryDir &dir);

// The minimal schema the program reads, for building small fixtures.
QString catalogueSchemaSql();

#include "presenter/CalculatorPresenter.h"
#include "common/ReportText.h"

#include <QStringList>

// A view that records what the presenter would show.
class RecordingView : public CalculatorView {
public:
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    void showBalloon(InputBox box, const QString &text) override
    {
        balloonBox = box;
        balloons << text;
    }
    int reportTextWidth(const QString &text) override { return approxTextWidth(text); }
    void showAreaPicture(const QString &province, const QString &city) override
    {
        areaPictures << province + QLatin1Char('-') + city;
    }
    QStringList messages;
    QStringList areaPictures; // every applicability picture asked for, in order
    QStringList balloons;
    InputBox balloonBox = InputBox::ReturnPeriod;
};

// Starts a presenter on a catalogue file, as the window's two start-up phases would, without settings.
void startPresenter(CalculatorPresenter &presenter, const QTemporaryDir &dir, const QString &cataloguePath);
// The same with the program folder dir/program and the user's folders as given.
void startPresenter(CalculatorPresenter &presenter, const QTemporaryDir &dir, const QString &cataloguePath,
                    const UserFolders &user);

// GBK bytes of a text, for checking what the program wrote to disk.
QByteArray gbkBytes(const QString &text);

// Selects a province and a city as a pick from the two boxes would; false when either is unknown.
bool selectCity(CalculatorPresenter &presenter, const QString &province, const QString &city);

// q in L/s·ha of one formula at P and t, evaluated as the driver does for a chosen formula.
double evaluateFormula(const FormulaRecord &formula, double p, double t);
