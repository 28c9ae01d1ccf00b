// The reference for bench/probe/run: OrvaneVideo's main window (offscreen) searching a server,
// one source after the other on its UI thread, as the user's "Search for video sources" does.
//   probe_search_bench HOST PORT
// prints "seconds=<search time>" and the number of sources in each state, in the order and
// spelling of orvane-probe's JSON counts, so that the run can check both found the same.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>

#include <array>
#include <cstdio>
#include <map>

#include "UMainForm.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: probe_search_bench HOST PORT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvanevideo::TMainForm form(false);
    form.findChild<QLineEdit*>(QStringLiteral("HostIPEdit"))->setText(QString::fromLocal8Bit(argv[1]));
    form.findChild<QLineEdit*>(QStringLiteral("HostPortEdit"))->setText(QString::fromLocal8Bit(argv[2]));

    QElapsedTimer clock;
    clock.start();
    form.StartButtonClick();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    const auto* list = form.findChild<QTreeWidget*>(QStringLiteral("SourcesListView"));
    std::map<QString, int> counts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ++counts[list->topLevelItem(i)->text(1)];
    std::printf("seconds=%.3f\n", seconds);
    const std::array<const char*, 5> states = {"Realtime", "Archive", "No signal", "Not video source", "Error"};
    for (const char* state : states)
        std::printf("\"%s\": %d\n", state, counts[QString::fromLatin1(state)]);
    return 0;
}
