/*
 * Turns a failed libcurl request into a Failure kind, then into the text shown to the user.
 * classifyCurl decides most cases from the libcurl code alone. Only for codes where the server
 * refused a command does it read the reply code. That code's meaning depends on FTP versus SFTP
 * and on whether the step writes. failureMessage fills in host and path and appends libcurl's
 * detail.
 */
#include "publish/curlfailure.h"

#include <curl/curl.h>

namespace veltor::publish {

Failure classifyCurl(int curlCode, long replyCode, bool sftp, Step step)
{
    // SFTP status codes (version 3 and the later drafts' disk full)
    constexpr long SftpPermissionDenied = 3, SftpNoSpace = 14, SftpQuotaExceeded = 15;
    // On these steps, a refusal that is neither disk full, login nor a temporary reply is reported
    // as no write permission.
    const bool writing = step == Step::Upload || step == Step::Rename || step == Step::Remove
        || step == Step::MakeFolder;
    // Codes that are not listed fall to Other.
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return Failure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return Failure::Refused;
    case CURLE_LOGIN_DENIED:
        return Failure::Login;
    case CURLE_REMOTE_DISK_FULL:
        return Failure::DiskFull;
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        // Every TLS handshake, verification and pin failure is grouped as Certificate.
        return Failure::Certificate;
    case CURLE_ABORTED_BY_CALLBACK:
        return Failure::Cancelled;
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        // The local file could not be read; the server is not at fault.
        return Failure::Local;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SSH:
        // The connection broke in mid-dialogue; perform in the transport reconnects after this
        // kind before throwing.
        return Failure::Dropped;
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_USE_REST:
        // 452 and 552: the server has no room; SFTP tells it only from version 5 on.
        if ((!sftp && (replyCode == 452 || replyCode == 552))
            || (sftp && (replyCode == SftpNoSpace || replyCode == SftpQuotaExceeded)))
            return Failure::DiskFull;
        // FTP 530 is "not logged in", even when it comes in reply to a later command.
        if (!sftp && replyCode == 530)
            return Failure::Login;
        // A reply in the 4xx range is the server's "try again later".
        if (!sftp && replyCode >= 421 && replyCode < 500 && replyCode != 450)
            return Failure::Dropped;
        // Example: an FTP upload refused with 553 is not disk full, 530 or 4xx, so it becomes
        // NotWritable. A listing refused with 450 is skipped by the 4xx rule and is below 500, so
        // it becomes Other.
        if (writing || (sftp && replyCode == SftpPermissionDenied) || (!sftp && replyCode >= 500))
            return Failure::NotWritable;
        // Examples are an SFTP status other than permission denied on a non-writing step, or an
        // FTP reply below 421 on one.
        return Failure::Other;
    default:
        return Failure::Other;
    }
}

QString failureMessage(Failure failure, const QString &host, const QString &path, const QString &detail)
{
    QString text;
    switch (failure) {
    case Failure::HostNotFound:
        text = QStringLiteral("Сървърът „%1“ не е намерен. Проверете името на сървъра и връзката с интернет.").arg(host);
        break;
    case Failure::Refused:
        text = QStringLiteral("Сървърът „%1“ отказа връзката. Проверете протокола и порта или опитайте по-късно.").arg(host);
        break;
    case Failure::Login:
        text = QStringLiteral("Сървърът „%1“ не прие потребителското име, паролата или ключа.").arg(host);
        break;
    case Failure::NotWritable:
        // arg(host, path) fills %1 and %2 in one pass, so a "%" inside the host name is not
        // replaced again.
        text = QStringLiteral("Сървърът „%1“ не позволява запис в „%2“. Проверете отдалечената папка и правата "
                              "на потребителя.")
                   .arg(host, path);
        break;
    case Failure::DiskFull:
        text = QStringLiteral("Дискът на сървъра „%1“ е пълен: „%2“ не се побира. Освободете място и публикувайте "
                              "отново; сайтът на сървъра е останал цял.")
                   .arg(host, path);
        break;
    case Failure::Certificate:
        text = QStringLiteral("Проблем със сертификата или ключа на сървъра „%1“: връзката е прекъсната, без да "
                              "бъде изпратено нищо.")
                   .arg(host);
        break;
    case Failure::UnknownKey:
        text = QStringLiteral("Ключът на сървъра „%1“ не е приет, затова нищо не е изпратено.").arg(host);
        break;
    case Failure::Timeout:
        text = QStringLiteral("Сървърът „%1“ не отговаря (изтекло време за изчакване).").arg(host);
        break;
    case Failure::Dropped:
        text = QStringLiteral("Връзката със сървъра „%1“ прекъсна.").arg(host);
        break;
    case Failure::Cancelled:
        // Names neither host nor path: the user stopped it.
        text = QStringLiteral("Публикуването е прекъснато.");
        break;
    case Failure::Local:
        // Only the path is shown; uploadAndRename passes the local file's path here.
        text = QStringLiteral("Файлът „%1“ на сайта не може да бъде прочетен.").arg(path);
        break;
    case Failure::Other:
        text = QStringLiteral("Сървърът „%1“ отказа действие с „%2“.").arg(host, path);
        break;
    }
    // Detail is added only when there is some, as " (…)" after the sentence.
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    return text;
}

} // namespace veltor::publish
