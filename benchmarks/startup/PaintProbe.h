#pragma once
// Ends the process once a window is on screen, ready and painted, printing the wall-clock time
// of that moment (nanoseconds since the epoch) for benchmarks/startup.sh.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

class PaintProbe : public QObject {
public:
    // Call after show(); `ready` false: the window still fills itself, markReady() says when done.
    PaintProbe(QWidget &window, bool ready) : m_window(window), m_ready(ready)
    {
        m_window.windowHandle()->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { check(); });
    }
    void markReady()
    {
        m_ready = true;
        check();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this] { check(); });
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_ready || !m_window.windowHandle()->isExposed())
            return;
        m_done = true;
        m_window.repaint(); // paints now, into what the screen shows
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    QWidget &m_window;
    bool m_ready;
    bool m_done = false;
};
