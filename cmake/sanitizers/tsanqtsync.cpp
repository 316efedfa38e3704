// Linked into every executable of a ThreadSanitizer build. Qt itself is not
// instrumented, so ThreadSanitizer cannot see that QMutex, QReadWriteLock,
// QWaitCondition, QThread::wait and posted events (queued signals, also
// those dropped undelivered when their receiver dies) order memory
// accesses, and reports every access they guard as a race; nor that a
// functor queued with invokeMethod is made before it runs. These
// definitions take the place of Qt's for the calls our code makes (and of
// glib's for the wake-up Qt makes when it posts an event), call the real
// function, and tell ThreadSanitizer about the acquire or release.

#include <QCoreApplication>
#include <QMutex>
#include <QReadWriteLock>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <atomic>
#include <memory>

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Fn>
Fn QtFunction(const char *pSymbol)
{
    void *pFunc = dlsym(RTLD_NEXT, pSymbol);
    if (!pFunc) {
        std::fprintf(stderr, "tsanqtsync: %s not found in Qt\n", pSymbol);
        std::abort();
    }
    return reinterpret_cast<Fn>(pFunc);
}

#define KORVANT_QT_FUNCTION(name, symbol, type) \
    static const auto name = QtFunction<type>(symbol)

struct GMainContextTag;

// Posting an event wakes the receiving thread's glib context after the event
// is queued (the release below); the receiving thread acquires its own
// context before it delivers each event.
GMainContextTag *CurrentThreadContext()
{
    KORVANT_QT_FUNCTION(pThreadDefault, "g_main_context_get_thread_default", GMainContextTag *(*)());
    KORVANT_QT_FUNCTION(pDefault, "g_main_context_default", GMainContextTag *(*)());
    GMainContextTag *pContext = pThreadDefault();
    return pContext ? pContext : pDefault();
}

// The sender of a queued signal, kept by Qt's call event right behind the
// QEvent part (Qt 5.15's QAbstractMetaCallEvent::sender_); null for a
// functor queued with invokeMethod.
const QObject *QueuedSignalSender(const QEvent *pEvent)
{
    if (pEvent->type() != QEvent::MetaCall)
        return nullptr;
    return *reinterpret_cast<const QObject *const *>(reinterpret_cast<const char *>(pEvent) + sizeof(QEvent));
}

// The receiver (pData[0]) is acquired too: see invokeMethodImpl below; and
// the sender of a queued signal: see QMetaObject::activate below.
bool AcquireBeforeDelivery(void **pData)
{
    __tsan_acquire(CurrentThreadContext());
    __tsan_acquire(pData[0]);
    if (const QObject *pSender = QueuedSignalSender(static_cast<const QEvent *>(pData[1])))
        __tsan_acquire(const_cast<QObject *>(pSender));
    return false;
}

const bool s_bDeliveryHooked = QInternal::registerCallback(QInternal::EventNotifyCallback,
                                                           AcquireBeforeDelivery);

} // namespace

extern "C" void g_main_context_wakeup(GMainContextTag *pContext)
{
    KORVANT_QT_FUNCTION(pReal, "g_main_context_wakeup", void (*)(GMainContextTag *));
    __tsan_release(pContext);
    pReal(pContext);
}

// A functor queued to another thread's object with invokeMethod is made by
// the caller and queued inside Qt; a receiving thread busy with its queue
// may run it before the wake-up that follows. Releasing on the receiving
// object before the functor is queued, and acquiring it before each event
// delivered to that object, orders what the functor captured before its call.
bool QMetaObject::invokeMethodImpl(QObject *pObject, QtPrivate::QSlotObjectBase *pSlot,
                                   Qt::ConnectionType enType, void *pRet)
{
    KORVANT_QT_FUNCTION(pReal,
                        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv",
                        bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *));
    __tsan_release(pObject);
    return pReal(pObject, pSlot, enType, pRet);
}

// A signal our code emits to an object of another thread is queued inside
// Qt, and a receiving thread busy with its queue may deliver it before the
// wake-up that follows (a port thread deleting a port while the thread that
// asked for it is still inside the same call). Releasing on the sender
// before the signal is queued, and acquiring the sender of each queued call
// before it is delivered, orders what the emitting thread did before the
// emit. Signals Qt emits itself do not pass through here.
void QMetaObject::activate(QObject *pSender, const QMetaObject *pMeta, int nSignal, void **pArgs)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv",
                        void (*)(QObject *, const QMetaObject *, int, void **));
    __tsan_release(pSender);
    pReal(pSender, pMeta, nSignal, pArgs);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    KORVANT_QT_FUNCTION(pReal, "_ZN6QMutex4lockEv", void (*)(QMutex *));
    pReal(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int nTimeout) QT_MUTEX_LOCK_NOEXCEPT
{
    KORVANT_QT_FUNCTION(pReal, "_ZN6QMutex7tryLockEi", bool (*)(QMutex *, int));
    const bool bLocked = pReal(this, nTimeout);
    if (bLocked)
        __tsan_acquire(this);
    return bLocked;
}

void QMutex::unlock() noexcept
{
    KORVANT_QT_FUNCTION(pReal, "_ZN6QMutex6unlockEv", void (*)(QMutex *));
    __tsan_release(this);
    pReal(this);
}

// QBasicMutex locks inline through an atomic (instrumented in our code) and
// falls back to these two when contended.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    KORVANT_QT_FUNCTION(pReal, "_ZN11QBasicMutex12lockInternalEv", void (*)(QBasicMutex *));
    pReal(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int nTimeout) QT_MUTEX_LOCK_NOEXCEPT
{
    KORVANT_QT_FUNCTION(pReal, "_ZN11QBasicMutex12lockInternalEi", bool (*)(QBasicMutex *, int));
    const bool bLocked = pReal(this, nTimeout);
    if (bLocked)
        __tsan_acquire(this);
    return bLocked;
}

void QBasicMutex::unlockInternal() noexcept
{
    KORVANT_QT_FUNCTION(pReal, "_ZN11QBasicMutex14unlockInternalEv", void (*)(QBasicMutex *));
    __tsan_release(this);
    pReal(this);
}

void QReadWriteLock::lockForRead()
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QReadWriteLock11lockForReadEv", void (*)(QReadWriteLock *));
    pReal(this);
    __tsan_acquire(this);
}

void QReadWriteLock::lockForWrite()
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QReadWriteLock12lockForWriteEv", void (*)(QReadWriteLock *));
    pReal(this);
    __tsan_acquire(this);
}

bool QReadWriteLock::tryLockForRead()
{
    return tryLockForRead(0);
}

bool QReadWriteLock::tryLockForRead(int nTimeout)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QReadWriteLock14tryLockForReadEi", bool (*)(QReadWriteLock *, int));
    const bool bLocked = pReal(this, nTimeout);
    if (bLocked)
        __tsan_acquire(this);
    return bLocked;
}

bool QReadWriteLock::tryLockForWrite()
{
    return tryLockForWrite(0);
}

bool QReadWriteLock::tryLockForWrite(int nTimeout)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QReadWriteLock15tryLockForWriteEi", bool (*)(QReadWriteLock *, int));
    const bool bLocked = pReal(this, nTimeout);
    if (bLocked)
        __tsan_acquire(this);
    return bLocked;
}

void QReadWriteLock::unlock()
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QReadWriteLock6unlockEv", void (*)(QReadWriteLock *));
    __tsan_release(this);
    pReal(this);
}

// A wait unlocks the mutex inside Qt and locks it again before it returns.
bool QWaitCondition::wait(QMutex *pMutex, QDeadlineTimer objDeadline)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer",
                        bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer));
    __tsan_release(pMutex);
    const bool bWoken = pReal(this, pMutex, objDeadline);
    __tsan_acquire(pMutex);
    return bWoken;
}

bool QWaitCondition::wait(QMutex *pMutex, unsigned long nTime)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN14QWaitCondition4waitEP6QMutexm",
                        bool (*)(QWaitCondition *, QMutex *, unsigned long));
    __tsan_release(pMutex);
    const bool bWoken = pReal(this, pMutex, nTime);
    __tsan_acquire(pMutex);
    return bWoken;
}

// Everything a thread did happens before a wait() that sees it finished: the
// finished signal, emitted in the thread as it ends, is the release.
// start() returns only once the thread has its event dispatcher: an event
// posted before that wakes nothing, so its release would be missing.
void QThread::start(Priority enPriority)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QThread5startENS_8PriorityE", void (*)(QThread *, Priority));
    static const char *const s_pHooked = "_korvant_tsan_finished_hooked";
    if (!property(s_pHooked).toBool()) {
        setProperty(s_pHooked, true);
        connect(this, &QThread::finished, [pThread = this] { __tsan_release(pThread); });
    }
    auto pStarted = std::make_shared<std::atomic<bool>>(false);
    const QMetaObject::Connection objConn =
        connect(this, &QThread::started, [pStarted] { pStarted->store(true); });
    pReal(this, enPriority);
    while (!pStarted->load() && isRunning())
        yieldCurrentThread();
    // A thread that already ended may have stopped the loop through
    // isRunning(), which ThreadSanitizer cannot see; its finished signal
    // (emitted before Qt marks it ended) released on it.
    if (!isRunning())
        __tsan_acquire(this);
    disconnect(objConn);
}

bool QThread::wait(QDeadlineTimer objDeadline)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QThread4waitE14QDeadlineTimer", bool (*)(QThread *, QDeadlineTimer));
    const bool bFinished = pReal(this, objDeadline);
    if (bFinished)
        __tsan_acquire(this);
    return bFinished;
}

bool QThread::wait(unsigned long nTime)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QThread4waitEm", bool (*)(QThread *, unsigned long));
    const bool bFinished = pReal(this, nTime);
    if (bFinished)
        __tsan_acquire(this);
    return bFinished;
}

// Everything a thread did before it asked another thread's event loop to end
// happens before that loop's exec() returns there.
void QThread::quit()
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QThread4quitEv", void (*)(QThread *));
    __tsan_release(this);
    pReal(this);
}

void QThread::exit(int nReturnCode)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QThread4exitEi", void (*)(QThread *, int));
    __tsan_release(this);
    pReal(this, nReturnCode);
}

int QThread::exec()
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QThread4execEv", int (*)(QThread *));
    const int nResult = pReal(this);
    __tsan_acquire(this);
    return nResult;
}

// A QObject that dies takes the events still queued for it along, and Qt
// destroys their arguments, copied by the sending threads, inside this
// destructor without delivering them. The events were queued to the dying
// object's thread, which is the one deleting it: acquiring that thread's
// context, as a delivery would, orders those copies before the destruction.
// Our classes reach QObject's destructor through these two symbols.
extern "C" void KorvantObjectBaseDestructor(QObject *pObject) __asm__("_ZN7QObjectD2Ev");
extern "C" void KorvantObjectCompleteDestructor(QObject *pObject) __asm__("_ZN7QObjectD1Ev");

void KorvantObjectBaseDestructor(QObject *pObject)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QObjectD2Ev", void (*)(QObject *));
    __tsan_acquire(CurrentThreadContext());
    pReal(pObject);
}

void KorvantObjectCompleteDestructor(QObject *pObject)
{
    KORVANT_QT_FUNCTION(pReal, "_ZN7QObjectD1Ev", void (*)(QObject *));
    __tsan_acquire(CurrentThreadContext());
    pReal(pObject);
}
