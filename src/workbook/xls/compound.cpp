/*
 * Writes a workbook as an OLE2 compound file through libgsf, streaming the bytes into a QIODevice
 * through a small GsfOutput subclass rather than building the file in memory. writeCompoundFile
 * creates the msole outfile on that device output and fills its "Workbook" child through a
 * StreamWriter. It then seeks back to patch in late positions, and restores the root class id and
 * any other streams and storages of a read workbook. Device failures are held in a flag on the
 * output, which the write helper and the final step check and turn into WorkbookError.
 */
#include "workbook/xls/compound.h"

#include "workbook/error.h"
#include "workbook/xls/gsfsetup.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-impl.h>
#include <gsf/gsf-output.h>

#include <QIODevice>

#include <memory>

namespace veltor::xls {

namespace {

struct Unref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

// A GsfOutput that writes into a Qt device: the compound file goes straight into the file
// being saved instead of into memory first. A failing device is told to libgsf as success,
// since its closing code retries a failed write for ever; the failure is kept and reported
// once the file is closed.
struct DeviceOutput {
    // The GsfOutput must come first, since GObject casts treat a pointer to this struct as a
    // pointer to its parent instance.
    GsfOutput output;
    QIODevice *device;
    bool failed;
};
struct DeviceOutputClass {
    GsfOutputClass outputClass;
};

GType deviceOutputType();

DeviceOutput *deviceOutput(GsfOutput *output)
{
    return G_TYPE_CHECK_INSTANCE_CAST(output, deviceOutputType(), DeviceOutput);
}

gboolean deviceWrite(GsfOutput *output, size_t size, const guint8 *data)
{
    DeviceOutput *out = deviceOutput(output);
    if (!out->failed && out->device->write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        out->failed = true;
    // After the first failed write, later writes skip the device entirely; TRUE still goes back to
    // libgsf, and writeCompoundFile reads the flag afterwards.
    return TRUE;
}

gboolean deviceSeek(GsfOutput *output, gsf_off_t offset, GSeekType whence)
{
    switch (whence) {
    // Relative seeks are turned into absolute positions from the base output's state. For example,
    // a cur_offset of 512 and G_SEEK_CUR with -12 seeks the device to 500.
    case G_SEEK_CUR: offset += output->cur_offset; break;
    case G_SEEK_END: offset += output->cur_size; break;
    default: break;
    }
    DeviceOutput *out = deviceOutput(output);
    if (!out->failed && !out->device->seek(offset))
        out->failed = true;
    return TRUE;
}

gboolean deviceClose(GsfOutput *)
{
    return TRUE; // the device is its owner's to close
}

void deviceOutputClassInit(gpointer klass, gpointer)
{
    auto *output = static_cast<GsfOutputClass *>(klass);
    output->Write = deviceWrite;
    output->Seek = deviceSeek;
    output->Close = deviceClose;
}

GType deviceOutputType()
{
    // The function-local static registers the type once, on first use.
    static const GType type = g_type_register_static_simple(
        GSF_OUTPUT_TYPE, "VeltorDeviceOutput", sizeof(DeviceOutputClass), deviceOutputClassInit,
        sizeof(DeviceOutput), nullptr, GTypeFlags(0));
    return type;
}

GsfOutput *newDeviceOutput(QIODevice &device)
{
    auto *out = static_cast<DeviceOutput *>(g_object_new(deviceOutputType(), nullptr));
    out->device = &device;
    out->failed = false;
    return GSF_OUTPUT(out);
}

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
    // A class id of any length other than 16, for example an empty one, leaves libgsf's default in
    // place.
    if (classId.size() == 16)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), reinterpret_cast<const guint8 *>(classId.constData()));
}

void writeEntries(const std::vector<CompoundEntry> &entries, GsfOutfile *to)
{
    for (const CompoundEntry &entry : entries) {
        GPtr<GsfOutput> out(gsf_outfile_new_child(to, entry.name.constData(), entry.storage));
        if (!out)
            fail();
        // A storage gets its class id and all its children written before it is closed below. A
        // stream with no data is still created and closed, so it stays in the file as an empty
        // stream.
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
                       QIODevice &device)
{
    if (source && source->otherStreamsDamaged)
        throw WorkbookError(QStringLiteral("Останалите части на работната книга не могат да бъдат прочетени "
                                           "отново; файлът не е записан."));
    prepareGsf();
    GPtr<GsfOutput> sink(newDeviceOutput(device));
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    if (!ole)
        fail();

    GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!stream)
        fail();
    // Checks both libgsf's result and the device flag, so a device failure surfaces at the next
    // write through this lambda.
    const auto write = [&](const char *data, qsizetype size) {
        if (!gsf_output_write(stream.get(), size_t(size), reinterpret_cast<const guint8 *>(data))
            || deviceOutput(sink.get())->failed)
            fail();
    };
    StreamWriter out(write);
    writeStream(out);
    out.finish();
    // Positions found after their bytes had gone into the file; the stream's sectors are
    // one run, so a seek reaches them.
    for (const StreamWriter::Patch &p : out.latePatches()) {
        // Each patch overwrites bytes already written, at an absolute position in the "Workbook"
        // stream.
        if (!gsf_output_seek(stream.get(), p.pos, G_SEEK_SET))
            fail();
        write(p.bytes.constData(), p.bytes.size());
    }
    // Moves back to the end after patching, so closing the stream does not see a shorter write
    // position.
    if (!out.latePatches().isEmpty() && !gsf_output_seek(stream.get(), 0, G_SEEK_END))
        fail();
    closeOutput(stream.get());

    if (source) {
        setClassId(ole.get(), source->rootClassId);
        writeEntries(source->otherStreams, ole.get());
    }

    closeOutput(GSF_OUTPUT(ole.get()));
    // Closing the outfile writes the remaining sectors and the directory, so a device failure
    // during that step is caught only here.
    if (deviceOutput(sink.get())->failed)
        fail();
}

} // namespace veltor::xls
