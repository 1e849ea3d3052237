#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class TImageCache;
class TImageLoader;
class TPictureWindow;

// The loads running in the program. Each is started here, handed the download cache it uses, and
// deleted here once it has ended. StopAll drops every result at the loaders' next chance; WaitAll
// waits for them. Lives on the user-interface thread.
class TLoaderOwner : public QObject {
    Q_OBJECT
public:
    explicit TLoaderOwner(TImageCache* cache, QObject* parent = nullptr);
    // Stops the loaders and waits for them.
    ~TLoaderOwner() override;

    // Starts a loader of the item for the window; configure runs before the thread starts.
    TImageLoader* Start(TPictureWindow* window, const QString& item,
                        const std::function<void(TImageLoader&)>& configure = {});
    void StopAll();
    // Runs the event loop (the loaders ask their windows on this thread) until every loader has
    // ended and is deleted; false after the time-out.
    bool WaitAll(int timeoutMs = 60000);
    qsizetype RunningCount() const { return FRunning.size(); }
    TImageCache* Cache() const { return FCache; }

signals:
    // A loader has ended; its Result tells how. It is deleted right after.
    void LoadEnded(const TImageLoader& loader);

private:
    void Ended(TImageLoader* loader);

    TImageCache* FCache;
    QList<TImageLoader*> FRunning;
};
