// A drag source for the real-desktop tests: a small window at the place given that starts a drag of
// the given files when pressed, as a file manager does, and says how the drag ended.
//   desktop_drag_source X Y PATH...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FUrls(std::move(urls)) {
        setWindowTitle(QStringLiteral("DragSource"));
        resize(80, 60);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 160, 40)); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls(FUrls);
        // Qt keeps the drag, and its data, until the target has fetched the files: not on the stack.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // What the target under the pointer would take, so the test lets go only over one that takes it.
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("drag action %s\n", action == Qt::CopyAction ? "copy" : "none");
            std::fflush(stdout);
        });
        // Said from inside the drag's own loop, which runs once the drag holds the pointer: the test
        // moves the pointer only then.
        QTimer::singleShot(0, this, [] {
            std::printf("drag started\n");
            std::fflush(stdout);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        const char* name = action == Qt::CopyAction ? "copy" : action == Qt::MoveAction ? "move" : "ignore";
        std::printf("drag ended %s\n", name);
        std::fflush(stdout);
    }

private:
    QList<QUrl> FUrls;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: desktop_drag_source X Y PATH...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& path : args.mid(3))
        urls << QUrl::fromLocalFile(path);
    Source source(urls);
    source.move(args.at(1).toInt(), args.at(2).toInt());
    source.show();
    return QApplication::exec();
}
