#include "workbook/xls/compound.h"

#include "workbook/error.h"
#include "workbook/xls/gsfsetup.h"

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

void closeOutput(GsfOutput *out)
{
    if (!gsf_output_close(out))
        fail();
}

void setClassId(GsfOutfile *storage, const QByteArray &classId)
{
    if (classId.size() == 16)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), reinterpret_cast<const guint8 *>(classId.constData()));
}

void writeEntries(const std::vector<CompoundEntry> &entries, GsfOutfile *to)
{
    for (const CompoundEntry &entry : entries) {
        GPtr<GsfOutput> out(gsf_outfile_new_child(to, entry.name.constData(), entry.storage));
        if (!out)
            fail();
        if (entry.storage) {
            setClassId(GSF_OUTFILE(out.get()), entry.classId);
            writeEntries(entry.children, GSF_OUTFILE(out.get()));
        } else if (!entry.data.isEmpty()
                   && !gsf_output_write(out.get(), size_t(entry.data.size()), reinterpret_cast<const guint8 *>(entry.data.constData()))) {
            fail();
        }
        closeOutput(out.get());
    }
}

} // namespace

void writeCompoundFile(const std::function<void(StreamWriter &)> &writeStream, const Source *source,
                       const std::function<void(const QByteArray &)> &use)
{
    if (source && source->otherStreamsDamaged)
        throw WorkbookError(QStringLiteral("Останалите части на работната книга не могат да бъдат прочетени "
                                           "отново; файлът не е записан."));
    prepareGsf();
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
    if (!ole)
        fail();

    GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!stream)
        fail();
    const auto write = [&](const char *data, qsizetype size) {
        if (!gsf_output_write(stream.get(), size_t(size), reinterpret_cast<const guint8 *>(data)))
            fail();
    };
    StreamWriter out(write);
    writeStream(out);
    out.finish();
    // Positions found after their bytes had gone into the file; the stream's sectors are
    // one run, so a seek reaches them.
    for (const StreamWriter::Patch &p : out.latePatches()) {
        if (!gsf_output_seek(stream.get(), p.pos, G_SEEK_SET))
            fail();
        write(p.bytes.constData(), p.bytes.size());
    }
    if (!out.latePatches().isEmpty() && !gsf_output_seek(stream.get(), 0, G_SEEK_END))
        fail();
    closeOutput(stream.get());

    if (source) {
        setClassId(ole.get(), source->rootClassId);
        writeEntries(source->otherStreams, ole.get());
    }

    closeOutput(GSF_OUTPUT(ole.get()));
    const auto *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    use(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(memory.get()))));
}

} // namespace veltor::xls
