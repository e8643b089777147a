/*
 * Runs a publish from the window. start() loads the saved settings for the site folder and
 * variant, fills PublishDialog, saves what the user accepted and passes the destination and
 * password to run(). run() sets up a transfer on a QThread. The worker writes m_result, m_error
 * and m_cancelled and reads m_cancel; key questions and progress reach the GUI thread through
 * invokeMethod. When the thread finishes, workerDone() deletes the thread and the progress window,
 * shows one of three closing messages and emits finished(ok). While m_thread is set, busy() makes
 * start() do nothing.
 */
#include "publishing/publishing.h"

#include "platform/dialogs.h"
#include "publish/password.h"
#include "publish/session.h"
#include "publish/settings.h"
#include "publishing/publishdialog.h"
#include "variants/variant.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>

namespace veltor {

using namespace publish;

namespace {

const QString Title = QStringLiteral("ПУБЛИКУВАНЕ");

// Formats a byte count in 1000-based units with one decimal, as Bulgarian readers write numbers.
QString size(qint64 bytes)
{
    return QLocale(QLocale::Bulgarian).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace

Publishing::Publishing(const Variant &variant, Dialogs &dialogs, const QString &siteFolder, QWidget *window)
    : QObject(window), m_variant(variant), m_dialogs(dialogs), m_siteFolder(siteFolder), m_window(window)
{
}

Publishing::~Publishing()
{
    // m_cancel is the flag the worker reads through options.cancel, so setting it asks the
    // transfer to stop; wait() then blocks until the thread has returned, before it is deleted.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void Publishing::start()
{
    if (busy())
        return;
    PublishSettings settings = PublishSettings::load(m_siteFolder, m_variant);
    PublishDialog dialog(m_dialogs, m_window);
    dialog.setDestination(settings.destination);
    bool keyring = false;
    // Without a valid destination there is nothing to look a password up by; the call is still
    // made for the keyring flag it writes, and its return is dropped.
    if (settings.destination.isValid())
        dialog.setPassword(storedPassword(settings.destination, &keyring));
    else
        storedPassword(Destination{}, &keyring);
    dialog.setKeyringAvailable(keyring);
    dialog.setAcceptedKey(settings.destination.isValid() ? settings.acceptedKeys.value(keyIdentity(settings.destination))
                                                          : QString());
    if (dialog.exec() != QDialog::Accepted)
        return;

    const Destination destination = dialog.destination();
    settings.destination = destination;
    // The key is forgotten under the identity of the destination just accepted, which may differ
    // from the one the dialog was opened with.
    if (dialog.keyForgotten())
        settings.acceptedKeys.remove(keyIdentity(destination));
    // A failed save only warns; the publish still runs with the values from the dialog.
    if (!settings.save(m_siteFolder, m_variant))
        m_dialogs.message(QStringLiteral("Настройките на публикуването не могат да бъдат записани в папката на "
                                         "сайта; публикуването продължава с въведените."),
                          Title, MessageButtons::Ok, MessageIcon::Exclamation);
    // The password is kept in the keyring only when the user asked; run() gets it either way.
    if (dialog.rememberPassword())
        storePassword(destination, dialog.password());
    run(destination, dialog.password());
}

bool Publishing::askAboutKey(const ServerKey &key)
{
    return m_dialogs.message(key.description
                                 + QStringLiteral("\n\nТози сървър се свързва за първи път. Сравнете ключа с този, "
                                                  "който ви е дал доставчикът. Приемате ли го? Той ще бъде "
                                                  "запомнен и при промяна публикуването ще спре с предупреждение."),
                             QStringLiteral("КЛЮЧ НА СЪРВЪРА"), MessageButtons::OkCancel, MessageIcon::Question)
        == MessageAnswer::Ok;
}

// Publishing objects run many times, so every per-run field is reset before a new worker can write
// it. The progress range 0 to 1000 gives tenths of a percent.
void Publishing::run(const Destination &destination, const QString &password)
{
    m_cancel = false;
    m_cancelled = false;
    m_error.clear();
    m_result = {};
    m_progress = new QProgressDialog(QStringLiteral("Свързване със сървъра „%1“…").arg(destination.host),
                                     QStringLiteral("ПРЕКЪСВА"), 0, 1000, m_window);
    m_progress->setObjectName(QStringLiteral("PublishProgress"));
    m_progress->setWindowTitle(Title);
    m_progress->setWindowModality(Qt::WindowModal);
    // Without these, reaching 1000 would hide or reset the window before workerDone() deletes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    m_progress->setMinimumWidth(420);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        m_cancel = true;
        m_progress->setLabelText(QStringLiteral("Прекъсване след текущия файл…"));
        m_progress->show(); // a cancel hides it; the window stays until the worker stops
    });

    SessionOptions options;
    options.password = password;
    options.cancel = &m_cancel;
    // Runs on the worker thread. BlockingQueuedConnection keeps the worker waiting until
    // askAboutKey() has answered on the GUI thread, so the reference to accepted is only used
    // while the worker is still waiting for it.
    options.acceptNewKey = [this](const ServerKey &key) {
        bool accepted = false;
        QMetaObject::invokeMethod(this, [&] { accepted = askAboutKey(key); }, Qt::BlockingQueuedConnection);
        return accepted;
    };
    // Held in a shared_ptr so that every copy of the progress function shares one timer.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    options.progress = [this, since](const PublishProgress &p) {
        // A few updates a second are enough for the eye; a retry notice always gets through.
        if (since->elapsed() < 100 && p.retrying.isEmpty() && p.filesDone < p.filesTotal)
            return;
        since->restart();
        // The progress is captured by value because the GUI thread reads it after this call
        // returns.
        QMetaObject::invokeMethod(this, [this, p] { showProgress(p); }, Qt::QueuedConnection);
    };
    const QString site = m_siteFolder;
    const Variant &variant = m_variant;
    m_thread = QThread::create([this, site, &variant, destination, options] {
        try {
            m_result = publishSite(site, variant, destination, options).result;
        } catch (const TransportError &e) {
            m_error = e.message();
            m_cancelled = e.failure() == Failure::Cancelled;
        }
    });
    // finished is emitted on the worker thread, so workerDone() is queued to this object's thread,
    // the GUI thread.
    connect(m_thread, &QThread::finished, this, &Publishing::workerDone);
    m_thread->start();
}

void Publishing::showProgress(const PublishProgress &p)
{
    // After a cancel, updates are ignored so the "Прекъсване…" text stays.
    if (!m_progress || m_cancel)
        return;
    QString text = QStringLiteral("Файлове: %1 от %2\nДанни: %3 от %4 (остават %5)")
                       .arg(p.filesDone)
                       .arg(p.filesTotal)
                       .arg(size(p.bytesDone), size(p.bytesTotal), size(p.bytesTotal - p.bytesDone));
    if (!p.current.isEmpty())
        text += QStringLiteral("\n%1").arg(p.current);
    if (!p.retrying.isEmpty())
        text += QStringLiteral("\n\n") + p.retrying;
    m_progress->setLabelText(text);
    // Bytes count first, files second. For example 250 of 1000 bytes gives 0.25 and a bar value of
    // 250; with no bytes and no files the bar stays at 0.
    const double done = p.bytesTotal > 0 ? double(p.bytesDone) / double(p.bytesTotal)
        : p.filesTotal > 0              ? double(p.filesDone) / p.filesTotal
                                        : 0.0;
    m_progress->setValue(int(1000 * std::clamp(done, 0.0, 1.0)));
}

void Publishing::workerDone()
{
    // The finished signal can arrive just before the thread has fully returned; wait() makes the
    // delete come after that.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    delete m_progress;
    m_progress = nullptr;
    // An empty error means success; otherwise m_cancelled separates a cancel from a failure.
    const bool ok = m_error.isEmpty();
    if (ok)
        m_dialogs.message(summaryLine(m_result) + QStringLiteral("\n\nСайтът на сървъра е обновен."), Title,
                          MessageButtons::Ok, MessageIcon::Information);
    else if (m_cancelled)
        m_dialogs.message(QStringLiteral("Публикуването е прекъснато. Сайтът на сървъра работи със старата или с "
                                         "новата страница и всичките ѝ снимки; следващото публикуване продължава "
                                         "оттук."),
                          Title, MessageButtons::Ok, MessageIcon::Information);
    else
        m_dialogs.message(m_error
                              + QStringLiteral("\n\nСайтът на сървъра е останал цял (старата или новата страница "
                                               "с всичките ѝ снимки). Натиснете „ПУБЛИКУВАНЕ“ отново, за да "
                                               "продължите оттам, докъдето се стигна."),
                          QStringLiteral("ПУБЛИКУВАНЕТО НЕ Е ЗАВЪРШЕНО"), MessageButtons::Ok, MessageIcon::Critical);
    emit finished(ok);
}

} // namespace veltor
