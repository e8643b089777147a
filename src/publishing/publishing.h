#pragma once

#include "publish/destination.h"
#include "publish/publisher.h"
#include "publish/trust.h"

#include <QObject>
#include <QPointer>

#include <atomic>

class QProgressDialog;
class QThread;

namespace veltor {

class Dialogs;
struct Variant;

// The "ПУБЛИКУВАНЕ" button's work: the settings dialog, the password from the keyring, the
// transfer in a worker thread with its progress and cancel, and the closing message. The
// window stays responsive; the editor only shows the button and calls start().
class Publishing : public QObject {
    Q_OBJECT
public:
    Publishing(const Variant &variant, Dialogs &dialogs, const QString &siteFolder, QWidget *window);
    ~Publishing() override;

    void start();
    bool busy() const { return m_thread != nullptr; }

signals:
    // After the closing message: whether the site on the server is complete.
    void finished(bool ok);

private:
    void run(const publish::Destination &destination, const QString &password);
    void showProgress(const publish::PublishProgress &progress);
    void workerDone();
    bool askAboutKey(const publish::ServerKey &key);

    const Variant &m_variant;
    Dialogs &m_dialogs;
    QString m_siteFolder;
    QPointer<QWidget> m_window;
    QThread *m_thread = nullptr;
    QProgressDialog *m_progress = nullptr;
    std::atomic<bool> m_cancel{false};
    // Written by the worker, read after it has finished.
    publish::PublishResult m_result;
    QString m_error;
    bool m_cancelled = false;
};

} // namespace veltor
