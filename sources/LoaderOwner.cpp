/*
 * Starts each loader thread and lists it in FRunning. Its finished signal arrives queued on this
 * object's thread, where Ended takes it off the list, waits for it, reports it and deletes it.
 * WaitAll keeps the event loop running so that those queued ends can arrive.
 */
#include "LoaderOwner.h"

#include "ImageLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

TLoaderOwner::TLoaderOwner(TImageCache* cache, QObject* parent) : QObject(parent), FCache(cache) {}

TLoaderOwner::~TLoaderOwner() {
    StopAll();
    WaitAll();
}

TImageLoader* TLoaderOwner::Start(TPictureWindow* window, const QString& item,
                                  const std::function<void(TImageLoader&)>& configure) {
    auto* loader = new TImageLoader(FCache);
    loader->SetSourceForm(window);
    loader->ImagePath = item;
    if (configure)
        configure(*loader);
    FRunning.append(loader);
    connect(
        loader, &QThread::finished, this, [this, loader] { Ended(loader); }, Qt::QueuedConnection);
    loader->start(QThread::LowPriority);
    return loader;
}

void TLoaderOwner::Ended(TImageLoader* loader) {
    // Only a loader still listed is handled, so each loader is reported and deleted once.
    if (!FRunning.removeOne(loader))
        return;
    loader->wait(); // finished comes just before the thread is done
    emit LoadEnded(*loader);
    delete loader;
}

void TLoaderOwner::StopAll() {
    for (TImageLoader* loader : std::as_const(FRunning))
        loader->DontUpdate = true;
}

bool TLoaderOwner::WaitAll(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!FRunning.isEmpty()) {
        if (deadline.hasExpired() || !QCoreApplication::instance())
            return false;
        QEventLoop pass;
        // Quits the nested loop after 5 ms so that the list and the deadline are checked again.
        // While it runs, queued finished signals call Ended.
        QTimer::singleShot(5, &pass, &QEventLoop::quit);
        pass.exec();
    }
    return true;
}
