#include <QApplication>

#include <exception>
#include <memory>

#include "UMain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (const std::exception& e) {
        // The control could not be created: there is no window to run.
        ShowErrorMessage(nullptr, QString::fromUtf8(e.what()));
        return 1;
    }
    form->show();
    const int code = app.exec();
    // Destroyed while the application still runs, so the settings are saved and a failure to do
    // so can still be shown.
    form.reset();
    return code;
}
