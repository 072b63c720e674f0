#pragma once
// The main window for tests: messages are recorded instead of shown, so no modal box stops a test.
#include "ui/MainWindow.h"
#include "intensity/DesignStorm.h"

#include <QComboBox>
#include <QStringList>

class RecordingWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    using MainWindow::SaveAnswer;
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    // The save question is answered by the test; the file dialogs return what the test set.
    SaveAnswer askSaveChanges() override
    {
        ++saveQuestions;
        return saveAnswer;
    }
    QString askDataSavePath(const QString &) override { return dataSavePath; }
    QString askDataOpenPath() override { return dataOpenPath; }
    QString askCoordinatePath() override { return coordinatePath; }
    bool askSwmmStorm(StormShape &shape) override
    {
        shape = swmmStorm;
        return true;
    }
    QString askSwmmModelPath(const QString &) override { return swmmModelPath; }
    QString askWorkbookPath(const QString &) override { return workbookPath; }
    std::optional<DrawingRequest> askDrawingOptions(const DetailedLine &) override
    {
        ++drawingQuestions;
        return drawingRequest;
    }
    QString askDrawingPath(const QString &) override { return drawingPath; }
    bool confirm(const QString &text, const QString &) override
    {
        questions << text;
        return confirmAnswer;
    }
    // files handed to the desktop are recorded; hasLauncher false is a desktop without one
    bool launchDefaultProgram(const QString &path) override
    {
        launched << path;
        return hasLauncher;
    }

    QStringList messages;
    SaveAnswer saveAnswer = SaveAnswer::Discard;
    int saveQuestions = 0;
    QString dataSavePath, dataOpenPath, coordinatePath;
    StormShape swmmStorm{120, 1, 0.4};
    QString swmmModelPath, workbookPath;
    std::optional<DrawingRequest> drawingRequest = DrawingRequest{};
    QString drawingPath;
    int drawingQuestions = 0;
    QStringList questions, launched;
    bool confirmAnswer = true, hasLauncher = true;
};

inline QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
