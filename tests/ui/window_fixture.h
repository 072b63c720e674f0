#pragma once
// One way for the window tests to start the main window over fresh folders and find its controls.
#include "tests/ui/recording_window.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The named control of a window or dialog; a test failure when there is none.
template <class T> T *findControl(const QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

// Waits until the main window's start-up has run, with what follows its first paint; false after
// ten seconds.
inline bool waitUntilStarted(const MainWindow &window)
{
    return QTest::qWaitFor([&window] { return window.startupFinished(); }, 10000);
}

// A main window of type W (a MainWindow whose outside world the test answers) over a program
// folder and a per-user folder of its own.
template <class W = RecordingWindow> class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program.isValid() && home.isValid()); }
    void TearDown() override { window.reset(); }

    QString userFolder() const { return home.filePath(QStringLiteral("zantero/Yusuan")); }
    QString settingsFile() const { return userFolder() + QStringLiteral("/options.ini"); }

    // A new program run over the same folders, shown and past its deferred start-up;
    // `started` says whether it got there.
    W &start()
    {
        window.reset();
        window = std::make_unique<W>(program.path(), userFolder());
        window->show();
        started = waitUntilStarted(*window);
        return *window;
    }

    template <class T> T *get(const char *name) { return findControl<T>(window.get(), name); }

    QTemporaryDir program, home;
    std::unique_ptr<W> window;
    bool started = false;
};
