#include <QApplication>

#include "UMain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return RunLiveHost([] { return new TForm1; });
}
