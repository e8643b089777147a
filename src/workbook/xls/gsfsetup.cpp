/*
 * Starts libgsf once per process, however many threads call prepareGsf, and sends libgsf's GLib
 * log lines to a Qt debug category.
 */
#include "workbook/xls/gsfsetup.h"

#include <gsf/gsf-utils.h>
#include <glib.h>

#include <QLoggingCategory>
#include <cstring>
#include <mutex>

namespace veltor::xls {

namespace {

Q_LOGGING_CATEGORY(gsfLog, "veltor.libgsf", QtInfoMsg)

GLogFunc previousHandler = nullptr;
gpointer previousData = nullptr;

void handleGLibMessage(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    // Any domain starting with libgsf is caught; all other messages go to the handler that was the
    // default before.
    if (domain && std::strncmp(domain, "libgsf", 6) == 0) {
        qCDebug(gsfLog, "%s: %s", domain, message ? message : "");
        return;
    }
    previousHandler(domain, level, message, previousData);
}

} // namespace

void prepareGsf()
{
    static std::once_flag ready;
    std::call_once(ready, [] {
        previousHandler = g_log_set_default_handler(handleGLibMessage, nullptr);
        previousData = nullptr;
        gsf_init();
    });
}

} // namespace veltor::xls
