/*
 * Dialog where the user enters a publish destination and password. The constructor builds the form
 * and connects three controls. The protocol box shows the key-file row only for SFTP. A browse
 * button picks that file through Dialogs. A forget button marks the accepted key to be forgotten.
 * Callers fill the fields with setDestination, setPassword, setKeyringAvailable and
 * setAcceptedKey. After the dialog closes they read destination(), password() and
 * rememberPassword(). accept keeps the dialog open while the host is empty.
 */
#include "publishing/publishdialog.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace veltor {

using publish::Protocol;

PublishDialog::PublishDialog(Dialogs &dialogs, QWidget *parent) : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("PublishDialog"));
    setWindowTitle(QStringLiteral("ПУБЛИКУВАНЕ"));
    auto *form = new QFormLayout;
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("Protocol"));
    // Each item stores its Protocol as int data; setDestination finds items with findData and
    // destination() casts the data back, so item order only affects display.
    m_protocol->addItem(QStringLiteral("FTP"), int(Protocol::Ftp));
    m_protocol->addItem(QStringLiteral("FTP през TLS (FTPS)"), int(Protocol::Ftps));
    m_protocol->addItem(QStringLiteral("SFTP"), int(Protocol::Sftp));
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_host = line("Host");
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("Port"));
    // 0 stands for the protocol's usual port: it shows the special text and destination() returns
    // it as 0.
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(QStringLiteral("обичайният"));
    m_user = line("User");
    m_folder = line("RemoteFolder");
    m_folder->setPlaceholderText(QStringLiteral("например public_html"));
    m_password = line("Password");
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("Паролата да се пази в ключодържателя на системата"), this);
    m_remember->setObjectName(QStringLiteral("RememberPassword"));
    m_keyFile = line("KeyFile");
    m_browse = new QPushButton(QStringLiteral("…"), this);
    m_browse->setObjectName(QStringLiteral("BrowseKey"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_keyFile);
    keyRow->addWidget(m_browse);
    m_acceptedKey = new QLabel(this);
    m_acceptedKey->setObjectName(QStringLiteral("AcceptedKey"));
    m_acceptedKey->setWordWrap(true);
    // Selectable so the user can copy the pin to compare it with what the provider gives.
    m_acceptedKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_forgetKey = new QPushButton(QStringLiteral("Забрави ключа"), this);
    m_forgetKey->setObjectName(QStringLiteral("ForgetKey"));

    form->addRow(QStringLiteral("Протокол:"), m_protocol);
    form->addRow(QStringLiteral("Сървър:"), m_host);
    form->addRow(QStringLiteral("Порт:"), m_port);
    form->addRow(QStringLiteral("Потребител:"), m_user);
    form->addRow(QStringLiteral("Папка на сървъра:"), m_folder);
    m_keyLabel = new QLabel(QStringLiteral("Парола:"), this);
    form->addRow(m_keyLabel, m_password);
    form->addRow(QString(), m_remember);
    m_keyFileLabel = new QLabel(QStringLiteral("Файл с ключ (вместо парола):"), this);
    form->addRow(m_keyFileLabel, keyRow);
    form->addRow(QStringLiteral("Приет ключ на сървъра:"), m_acceptedKey);
    form->addRow(QString(), m_forgetKey);

    auto *buttons = new QDialogButtonBox(this);
    auto *go = buttons->addButton(QStringLiteral("ПУБЛИКУВА"), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("PublishButton"));
    go->setDefault(true);
    buttons->addButton(QStringLiteral("ОТКАЗ"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *note = new QLabel(QStringLiteral("Качват се само променените файлове: първо снимките, после страницата. "
                                           "От сървъра се изтриват само файлове, качени от предишно публикуване."),
                            this);
    note->setWordWrap(true);
    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(note);
    box->addWidget(buttons);

    // protocolChanged is also called once at the end of the constructor, so the rows match the
    // first protocol before any change.
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &PublishDialog::protocolChanged);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        if (const auto file = m_dialogs.openFile(QStringLiteral("Файл с личен SSH ключ"),
                                                 QStringLiteral("Всички файлове|*.*"), m_keyFile->text()))
            m_keyFile->setText(*file);
    });
    // Only marks the dialog and updates its label; nothing is removed from the settings here.
    connect(m_forgetKey, &QPushButton::clicked, this, [this] {
        m_keyForgotten = true;
        m_acceptedKey->setText(QStringLiteral("(ще бъде показан и приет отново)"));
        m_forgetKey->setEnabled(false);
    });
    // Shows the "none yet" text and disables the forget button until the caller supplies a key.
    setAcceptedKey(QString());
    protocolChanged();
}

void PublishDialog::protocolChanged()
{
    const bool sftp = m_protocol->currentData().toInt() == int(Protocol::Sftp);
    m_keyFileLabel->setVisible(sftp);
    m_keyFile->setVisible(sftp);
    m_browse->setVisible(sftp);
    m_keyLabel->setText(sftp ? QStringLiteral("Парола (или на ключа):") : QStringLiteral("Парола:"));
}

void PublishDialog::setDestination(const publish::Destination &d)
{
    // The protocol is selected by its data value, not by its position in the list.
    m_protocol->setCurrentIndex(m_protocol->findData(int(d.protocol)));
    m_host->setText(d.host);
    m_port->setValue(d.port);
    m_user->setText(d.user);
    m_folder->setText(d.folder);
    m_keyFile->setText(d.keyFile);
}

publish::Destination PublishDialog::destination() const
{
    publish::Destination d;
    d.protocol = static_cast<Protocol>(m_protocol->currentData().toInt());
    d.host = m_host->text().trimmed();
    d.port = m_port->value();
    d.user = m_user->text().trimmed();
    d.folder = m_folder->text().trimmed();
    // A key file left in the hidden field is dropped for FTP and FTPS.
    d.keyFile = d.protocol == Protocol::Sftp ? m_keyFile->text().trimmed() : QString();
    return d;
}

void PublishDialog::setPassword(const QString &password)
{
    m_password->setText(password);
}

QString PublishDialog::password() const
{
    return m_password->text();
}

void PublishDialog::setKeyringAvailable(bool available)
{
    m_remember->setEnabled(available);
    // When a keyring is available the box starts checked, so passwords are kept unless the user
    // unticks it.
    m_remember->setChecked(available);
    if (!available)
        m_remember->setToolTip(QStringLiteral("Няма достъпен ключодържател: паролата се пита при всяко публикуване."));
}

bool PublishDialog::rememberPassword() const
{
    // A disabled box never counts, even if it was checked before being disabled.
    return m_remember->isEnabled() && m_remember->isChecked();
}

void PublishDialog::setAcceptedKey(const QString &key)
{
    m_acceptedKey->setText(key.isEmpty() ? QStringLiteral("(още няма; ще бъде показан при първата връзка)") : key);
    // Forgetting only makes sense once a key is known.
    m_forgetKey->setEnabled(!key.isEmpty());
}

void PublishDialog::accept()
{
    // destination() trims the host, so a host of only spaces also counts as empty; the dialog
    // stays open with focus on the host field.
    if (destination().host.isEmpty()) {
        m_dialogs.message(QStringLiteral("Въведете името или адреса на сървъра."), QStringLiteral("ПУБЛИКУВАНЕ"),
                          MessageButtons::Ok, MessageIcon::Exclamation);
        m_host->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace veltor
