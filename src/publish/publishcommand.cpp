/*
 * Runs a publish from the command line: it reads the destination, picks the advertising or
 * catalogue variant and the site folder, gathers a password and session options, then calls
 * publishSite. A dry run prints each planned upload with "+" and each removal with "-", then the
 * counts; a real run prints the summary line. Every failure writes to err and returns 1.
 */
#include "publish/publishcommand.h"

#include "publish/password.h"
#include "publish/session.h"
#include "site/commandline.h"
#include "site/sitefolder.h"
#include "variants/variant.h"

#include <QCoreApplication>
#include <QTextStream>

namespace veltor::publish {

int runPublishCommand(const Command &command, QTextStream &out, QTextStream &err)
{
    Destination destination;
    const QString problem = parseDestination(command.publishTo, &destination);
    if (!problem.isEmpty()) {
        err << problem << '\n';
        return 1;
    }
    destination.keyFile = command.keyFile;
    // A key file is refused for any protocol but sftp before anything connects.
    if (!destination.keyFile.isEmpty() && destination.protocol != Protocol::Sftp) {
        err << QStringLiteral("Ключ (--key) се използва само с sftp://.") << '\n';
        return 1;
    }
    const Variant &variant = command.advertising ? Variant::advertising() : Variant::catalogue();
    const QString site =
        chooseSiteFolder(command.site, QCoreApplication::applicationDirPath(), documentsSiteFolder()).folder;

    SessionOptions options;
    options.dryRun = command.dryRun;
    // VELTOR_PASSWORD wins over the keyring even when it is set but empty.
    if (qEnvironmentVariableIsSet("VELTOR_PASSWORD")) {
        options.password = qEnvironmentVariable("VELTOR_PASSWORD");
    } else {
        bool keyring = false;
        options.password = storedPassword(destination, &keyring);
        // An empty password stops the run only when no key file is given and the destination names
        // a user; the message tells whether the keyring was missing or only had no entry.
        if (options.password.isEmpty() && destination.keyFile.isEmpty() && !destination.user.isEmpty()) {
            err << (keyring ? QStringLiteral("В ключодържателя няма парола за „%1“.").arg(destination.url())
                            : QStringLiteral("Няма достъпен ключодържател."))
                << QStringLiteral(" Подайте паролата в променливата VELTOR_PASSWORD.") << '\n';
            return 1;
        }
    }
    QString refusedKey;
    // Called during publishSite; a refused key keeps its description so the catch below can show
    // it.
    options.acceptNewKey = [&](const ServerKey &key) {
        if (command.acceptNewKey) {
            out << QStringLiteral("Приет нов ключ на сървъра: ") << key.pin << '\n';
            out.flush();
            return true;
        }
        refusedKey = key.description;
        return false;
    };
    // A value that is not a number gives a timeout of 0, while connections keep the session's
    // default unless the value is above zero.
    if (qEnvironmentVariableIsSet("VELTOR_PUBLISH_TIMEOUT"))
        options.timeoutSeconds = qEnvironmentVariableIntValue("VELTOR_PUBLISH_TIMEOUT");
    if (qEnvironmentVariableIntValue("VELTOR_PUBLISH_CONNECTIONS") > 0)
        options.connections = qEnvironmentVariableIntValue("VELTOR_PUBLISH_CONNECTIONS");

    try {
        const SessionResult done = publishSite(site, variant, destination, options);
        if (command.dryRun) {
            for (const Upload &u : done.plan.uploads)
                out << "+ " << u.path << '\n';
            for (const QString &path : done.plan.removals)
                out << "- " << path << '\n';
            out << QStringLiteral("Пробно: за качване %1 файла (%2 байта), за изтриване %3, непроменени %4")
                       .arg(done.plan.uploads.size())
                       .arg(done.plan.bytes)
                       .arg(done.plan.removals.size())
                       .arg(done.plan.unchanged)
                << '\n';
        } else {
            out << summaryLine(done.result) << '\n';
        }
        return 0;
    } catch (const TransportError &e) {
        err << e.message() << '\n';
        if (e.failure() == Failure::UnknownKey && !refusedKey.isEmpty())
            err << refusedKey << '\n'
                << QStringLiteral("Ако това е вашият сървър, повторете командата с --accept-new-key.") << '\n';
        return 1;
    }
}

} // namespace veltor::publish
