#pragma once
// Ends the process once a window is ready and a paint of it has reached the screen, printing the
// wall-clock time of that moment (nanoseconds since the epoch) for benchmarks/startup.sh.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

class PaintProbe : public QObject {
public:
    // Call after show(); `ready` false: the window still fills itself, markReady() says when done.
    PaintProbe(QWidget &window, bool ready) : m_window(window), m_ready(ready) { m_window.installEventFilter(this); }
    void markReady()
    {
        m_ready = true;
        m_window.update(); // a paint of the filled window follows, whether or not one came before
    }

protected:
    // The first paint of the ready window. A forced repaint on top of it would measure a second paint,
    // which costs a large window more than a small one.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && m_ready && !m_done) {
            m_done = true;
            // after the paint has been flushed to the screen
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("%lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget &m_window;
    bool m_ready;
    bool m_done = false;
};
