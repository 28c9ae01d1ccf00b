#include <QApplication>

#include "UMainForm.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The main window is the only window made at start; the notice box shows before it opens.
    orvanevideo::TMainForm form;
    form.show();
    return app.exec();
}
