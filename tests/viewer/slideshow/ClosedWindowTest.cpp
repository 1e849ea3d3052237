// A picture window destroyed while its load runs, as a new window that could not be made whole is
// taken away again or as the program ends: the load ends without reaching it, and the other
// windows go on.
#include "ImageLoader.h"
#include "JpegEncoder.h"
#include "TestHttpServer.h"
#include "ViewerFixture.h"

#include <QPointer>
#include <functional>
#include <ostream>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

class ClosedWindow;

struct ClosedCase {
    const char* name;
    // The item the window loads, and when its load is where the window is to go.
    std::function<QString(ClosedWindow& f)> item;
    std::function<bool(ClosedWindow& f, TForm1* window)> ready;
    int fadeValue = 200; // of the closed window's load: fast fades
};
void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedWindow : public ViewerProcess, public ::testing::WithParamInterface<ClosedCase> {
public:
    QString Picture(const QString& name) {
        const QString path = Pictures() + "/" + name;
        WritePicture(path, 160, 120, Qt::darkYellow);
        return path;
    }
    QString Script(const QString& page) {
        const QString path = Pictures() + "/slow.script";
        testsupport::WriteBytes(path, ("unit S; procedure main; begin DownloadHTML('" + page +
                                       "'); SetImageURL('" + Picture("s.bmp") + "', '', 'S'); end; end.")
                                          .toUtf8());
        return path;
    }

    testsupport::TestHttpServer server;
};

TEST_P(ClosedWindow, DuringItsLoadIsNotReachedAndTheOthersGoOn) {
    WriteListIni("[1]\r\n[2]\r\n");
    WritePlayListFile("1", {Picture("1.bmp")});
    WritePlayListFile("2", {Picture("2.bmp")});
    Start();
    ASSERT_EQ(Program().WindowList.size(), 2);
    for (TForm1* window : Program().WindowList)
        WaitForLoad(window);
    QPointer<TForm1> closed = Program().WindowList.at(1);
    Program().FadeValue = GetParam().fadeValue; // as the options set it
    closed->SetSource(GetParam().item(*this));
    ASSERT_TRUE(WaitFor([&] { return GetParam().ready(*this, closed); }));
    delete closed.data();
    Program().FadeValue = 200;
    ASSERT_TRUE(Program().Loaders->WaitAll());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    const QString next = Picture("next.bmp");
    Program().Form1->SetSource(next);
    WaitForLoad(Program().Form1);
    EXPECT_EQ(Program().Form1->ImageURL, next);
}

const ClosedCase closedCases[] = {
    {"WhileItsPictureDownloads",
     [](ClosedWindow& f) {
         QImage picture(64, 48, QImage::Format_RGB32);
         picture.fill(Qt::red);
         f.server.Hold("/p.jpg", testsupport::ImageToJpeg(picture, 90), "image/jpeg");
         return f.server.Url("/p.jpg");
     },
     [](ClosedWindow& f, TForm1*) {
         return f.server.RequestCount("/p.jpg") > 0;
     }},
    {"WhileItsScriptRuns",
     [](ClosedWindow& f) {
         f.server.Hold("/page", "<html></html>");
         return f.Script(f.server.Url("/page"));
     },
     [](ClosedWindow& f, TForm1*) {
         return f.server.RequestCount("/page") > 0;
     }},
    {"InItsFade", [](ClosedWindow& f) { return f.Picture("fade.bmp"); },
     [](ClosedWindow&, TForm1* window) { return window->Fading; }, 1}, // a fade of about a second
};
INSTANTIATE_TEST_SUITE_P(Load, ClosedWindow, ::testing::ValuesIn(closedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
