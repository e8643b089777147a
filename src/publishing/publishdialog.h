#pragma once

#include "publish/destination.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace veltor {

class Dialogs;

// The server settings of one site: protocol, host, port, user, remote folder, the password
// (kept in the keyring, never in a file) or an SFTP key file. Accepting it starts the publish.
class PublishDialog : public QDialog {
    Q_OBJECT
public:
    PublishDialog(Dialogs &dialogs, QWidget *parent = nullptr);

    void setDestination(const publish::Destination &destination);
    publish::Destination destination() const;
    void setPassword(const QString &password);
    QString password() const;
    // Whether the keyring can keep the password; without one it is asked each time.
    void setKeyringAvailable(bool available);
    bool rememberPassword() const;
    // A key accepted before is shown with a button that forgets it.
    void setAcceptedKey(const QString &key);
    bool keyForgotten() const { return m_keyForgotten; }

    void accept() override;

private:
    void protocolChanged();

    Dialogs &m_dialogs;
    QComboBox *m_protocol;
    QLineEdit *m_host, *m_user, *m_folder, *m_password, *m_keyFile;
    QSpinBox *m_port;
    QCheckBox *m_remember;
    QLabel *m_keyLabel, *m_keyFileLabel, *m_acceptedKey;
    QPushButton *m_browse, *m_forgetKey;
    bool m_keyForgotten = false;
};

} // namespace veltor
