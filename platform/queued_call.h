#pragma once

#include <utility>

#include <QMetaObject>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace quorvane {

// Runs `call` on the thread of `receiver`, for the programs with windows: how a worker hands its results over.
//
// Qt passes a queued call on under the lock of the receiving thread's event queue, which lies inside Qt. The thread
// sanitizer cannot see that lock in a Qt built without it, and would take all that the worker wrote for the call as
// unsynchronised, so its builds are told of the hand-over, both ways for a blocking call. Elsewhere this is
// QMetaObject::invokeMethod alone.
template <typename Call>
void QueueCall(QObject* receiver, Call call, Qt::ConnectionType type = Qt::QueuedConnection) {
#if defined(__SANITIZE_THREAD__)
    static char hand_over;
    auto handed_over = [call = std::move(call)]() mutable {
        __tsan_acquire(&hand_over);
        call();
        __tsan_release(&hand_over);
    };
    __tsan_release(&hand_over);
    QMetaObject::invokeMethod(receiver, std::move(handed_over), type);
    if (type == Qt::BlockingQueuedConnection) __tsan_acquire(&hand_over);
#else
    QMetaObject::invokeMethod(receiver, std::move(call), type);
#endif
}

}  // namespace quorvane
