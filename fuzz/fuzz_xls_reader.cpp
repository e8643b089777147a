// Feeds arbitrary bytes to the .xls reader: it must either read a workbook or throw
// WorkbookError, never crash, overflow, leak or hang.
#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/xls.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>

namespace {
// libgsf reports damaged containers through GLib's log as well as through its errors;
// the reader turns the errors into messages, the log only slows the fuzzer down.
void quiet(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_log_set_default_handler(quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    auto workbook = veltor::Workbook::createNew({});
    try {
        veltor::xls::readWorkbook(file, *workbook);
    } catch (const veltor::WorkbookError &) {
        return 0;
    }
    // Everything read must be readable: walk every cell as the tools do.
    qsizetype characters = 0;
    for (int i = 0; i < workbook->sheetCount(); ++i)
        workbook->sheetAt(i).forEachCell([&](int, int, const veltor::Cell &cell) {
            characters += cell.value.toText().size();
            if (cell.formula)
                characters += cell.formula->tokens.size() + cell.formula->extra.size();
        });
    return characters < 0; // keeps the walk from being optimised away
}
