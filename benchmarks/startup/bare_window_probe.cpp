// The yardstick of start-up: a bare Qt window showing one label.
#include "benchmarks/startup/PaintProbe.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("label"));
    label.show();
    PaintProbe probe(label, true);
    return app.exec();
}
