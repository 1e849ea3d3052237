#pragma once

#include "ViewerFixture.h"

#include <QMouseEvent>

namespace viewertest {

// Picture windows restored from list.ini sections "1", "2", ...: each at its own place, each
// playing its own picture, loaded before the test goes on.
class PictureWindows : public ViewerProcess {
protected:
    struct TPlace {
        int Left;
        int Top;
    };
    QString Picture(const QString& name, int width = 120, int height = 90) {
        const QString path = Pictures() + "/" + name;
        if (!QFileInfo::exists(path))
            WritePicture(path, width, height, QColor(40, 90, 160));
        return path;
    }
    void StartWindows(const QList<TPlace>& places, const QByteArray& keys = "") {
        QByteArray ini;
        for (int i = 0; i < places.size(); ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            ini += "[" + id + "]\r\nLeft=" + QByteArray::number(places[i].Left) +
                   "\r\nTop=" + QByteArray::number(places[i].Top) + "\r\n" + keys;
            WritePlayListFile(id, {Picture(id + ".bmp")});
        }
        WriteListIni(ini);
        Start();
        for (TForm1* window : Program().WindowList)
            WaitForLoad(window);
    }
    // A pointer move over the control with these buttons held, as the window system reports it.
    static void MouseMove(QWidget* control, QPoint pos, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(control->mapToGlobal(pos)), Qt::NoButton,
                         held, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &move);
    }
    static int Stored(TForm1* window, const char* key) {
        return Program().ListIni->ReadInteger(window->ID, QString::fromLatin1(key), -1);
    }
};

} // namespace viewertest
