#include <QApplication>

#include "UMainForm.h"

int main(int argc, char* argv[])
{
    // The embedded browsers need contexts shared before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneDemo"));
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
