// orvane-screens-host HOST PORT OUTDIR: LiveHost's window with the live-video control playing four
// of its windows from the server.
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "Screens.h"
#include "TandrilLiveVideoAx.h"
#include "UMain.h"
#include "orvane/com/ClassRegistry.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/Variant.h"

using namespace screens;

namespace {

void hostWindow(const Target& target)
{
    using namespace orvane::com;
    QTemporaryDir settings;
    TForm1 form(settings.filePath(QStringLiteral("settings.ini")), ClassRegistry::programControlsDir());
    form.show();
    ComPtr<ILiveVideoAx> ax;
    form.control()->OleObject()->QueryInterface(IID_ILiveVideoAx, ax.receive());
    require(static_cast<bool>(ax), "live-video control");
    const std::u16string server = QString(target.host + QLatin1Char(':') + target.port).toStdU16String();
    require(ax->SetServer(UniqueVariant::fromText(server).get()) == S_OK, "control's server");
    auto* combo = control<QComboBox>(&form, "ComboBox1");
    auto* open = control<QPushButton>(&form, "Button1");
    for (int index : {0, 1, 2, 3}) {
        combo->setCurrentIndex(index);
        QTest::mouseClick(open, Qt::LeftButton);
    }
    QTest::qWait(3000); // the control shows its frames on its own; give it a few dozen
    shoot(&form, target, "livehost");
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv, "LiveHost", hostWindow);
}
