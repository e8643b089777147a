#include "workbook/xls/compound.h"

#include "workbook/error.h"
#include "workbook/xls/gsfsetup.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <memory>

namespace veltor::xls {

namespace {

struct Unref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

[[noreturn]] void fail()
{
    throw WorkbookError(QStringLiteral("Файлът на работната книга не може да бъде съставен в паметта."));
}

// The stream we write, and the name older programs gave it: a workbook read from "Book"
// is written back as "Workbook", and a stale "Book" beside a "Workbook" would show
// other readers the old cells.
bool isWorkbookStream(const char *name)
{
    return g_ascii_strcasecmp(name, "Workbook") == 0 || g_ascii_strcasecmp(name, "Book") == 0;
}

void closeOutput(GsfOutput *out)
{
    if (!gsf_output_close(out))
        fail();
}

void copyStream(GsfInput *in, GsfOutput *out)
{
    constexpr gsf_off_t Chunk = 64 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    gsf_off_t left = gsf_input_size(in);
    while (left > 0) {
        const gsf_off_t n = std::min(left, Chunk);
        if (!gsf_input_read(in, size_t(n), reinterpret_cast<guint8 *>(buffer.data()))
            || !gsf_output_write(out, size_t(n), reinterpret_cast<const guint8 *>(buffer.constData())))
            fail();
        left -= n;
    }
}

void copyChildren(GsfInfile *from, GsfOutfile *to, bool atRoot)
{
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(from, i);
        if (!name || (atRoot && isWorkbookStream(name)))
            continue;
        GPtr<GsfInput> child(gsf_infile_child_by_index(from, i));
        if (!child)
            fail();
        const bool storage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        GPtr<GsfOutput> out(gsf_outfile_new_child(to, name, storage));
        if (!out)
            fail();
        if (storage) {
            guint8 classId[16];
            if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), classId))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), classId);
            copyChildren(GSF_INFILE(child.get()), GSF_OUTFILE(out.get()), false);
        } else {
            copyStream(child.get(), out.get());
        }
        closeOutput(out.get());
    }
}

} // namespace

QByteArray writeCompoundFile(QByteArray workbookStream, const QByteArray &original)
{
    prepareGsf();
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
    if (!ole)
        fail();

    GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!stream || !gsf_output_write(stream.get(), size_t(workbookStream.size()),
                                     reinterpret_cast<const guint8 *>(workbookStream.constData())))
        fail();
    closeOutput(stream.get());
    workbookStream = QByteArray(); // the file holds it now; a large workbook needs the memory

    if (!original.isEmpty()) {
        GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(original.constData()),
                                                  original.size(), FALSE));
        GError *error = nullptr;
        GPtr<GsfInfile> infile(gsf_infile_msole_new(input.get(), &error));
        if (error)
            g_error_free(error);
        if (!infile)
            throw WorkbookError(QStringLiteral("Останалите части на работната книга не могат да бъдат прочетени "
                                               "отново; файлът не е записан."));
        guint8 classId[16];
        if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile.get()), classId))
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), classId);
        copyChildren(infile.get(), ole.get(), true);
    }

    closeOutput(GSF_OUTPUT(ole.get()));
    const auto *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(memory.get())));
}

} // namespace veltor::xls
