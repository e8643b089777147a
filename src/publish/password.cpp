#include "publish/password.h"

#include "publish/destination.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace veltor::publish {

namespace {

const QString Service = QStringLiteral("veltor-publish");

// Without a session bus (a CI machine, a bare console) the keyring libraries may try to start
// one or wait for it; there is simply no keyring then.
bool keyringReachable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#else
    return true;
#endif
}

// Runs a keychain job to its end, for at most 20 seconds (a keyring may ask the user to unlock it).
bool finish(QKeychain::Job &job)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!done)
        loop.exec();
    return done;
}

QString account(const Destination &d)
{
    return d.url();
}

} // namespace

QString storedPassword(const Destination &destination, bool *available)
{
    *available = false;
    if (!keyringReachable())
        return {};
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(account(destination));
    if (!finish(job))
        return {};
    if (job.error() == QKeychain::NoError) {
        *available = true;
        return job.textData();
    }
    *available = job.error() == QKeychain::EntryNotFound;
    return {};
}

bool storePassword(const Destination &destination, const QString &password)
{
    if (!keyringReachable())
        return false;
    QKeychain::WritePasswordJob job(Service);
    job.setKey(account(destination));
    job.setTextData(password);
    return finish(job) && job.error() == QKeychain::NoError;
}

void forgetPassword(const Destination &destination)
{
    if (!keyringReachable())
        return;
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(account(destination));
    finish(job);
}

} // namespace veltor::publish
