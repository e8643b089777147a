#include "start/shutdown.h"

#include "editor/editorwindow.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace veltor {

namespace {

void saveEveryEditor()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *editor = qobject_cast<EditorWindow *>(w); editor && editor->isVisible())
            editor->saveWorkbook();
}

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte to the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &byte, 1);
}

void stopOnSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const auto n = ::read(signalPipe[1], &byte, 1);
        // Closing saves each editor's workbook; what cannot be saved stays in the journal.
        saveEveryEditor();
        QApplication::closeAllWindows();
        // Queued: a signal that comes before the event loop runs still ends it.
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(s, &action, nullptr);
        sigaddset(&handled, s);
    }
    // A parent may have started us with these blocked; they are ours to handle now.
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}
#endif

} // namespace

void saveOnSessionEnd(QApplication &app)
{
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager &) { saveEveryEditor(); });
#ifdef Q_OS_UNIX
    stopOnSignals(app);
#endif
}

} // namespace veltor
