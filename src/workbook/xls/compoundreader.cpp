#include "workbook/xls/compoundreader.h"

#include "workbook/error.h"
#include "workbook/xls/gsfsetup.h"
#include "workbook/xls/readerror.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QString>
#include <limits>
#include <memory>

namespace veltor::xls {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using InputPtr = std::unique_ptr<GsfInput, GObjectUnref>;
using InfilePtr = std::unique_ptr<GsfInfile, GObjectUnref>;

constexpr char CompoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

[[noreturn]] void notAWorkbook(const QByteArray &file)
{
    // A zip file here is most likely a workbook of a newer Excel, saved as .xlsx.
    if (file.startsWith("PK\x03\x04"))
        throw WorkbookError(QStringLiteral("Файлът е във формат на Excel 2007 или по-нов (.xlsx), а не в "
                                           "„Работна книга на Excel 97–2003“ (.xls). Запишете го в Excel в този формат."));
    throw WorkbookError(QStringLiteral("Файлът не е работна книга на Excel 97–2003 (.xls)."));
}

// The child stream whose name matches, ignoring case as the compound file format does.
InputPtr childByName(GsfInfile *root, const char *name)
{
    const int count = gsf_infile_num_children(root);
    for (int i = 0; i < count; ++i) {
        const char *childName = gsf_infile_name_by_index(root, i);
        if (childName && qstricmp(childName, name) == 0)
            return InputPtr(gsf_infile_child_by_index(root, i));
    }
    return nullptr;
}

// The stream a workbook is read from, and the name older programs gave it; a stale "Book"
// beside a "Workbook" is not written back, or other readers would see the old cells.
bool isWorkbookStream(const char *name)
{
    return qstricmp(name, "Workbook") == 0 || qstricmp(name, "Book") == 0;
}

bool readStream(GsfInput *in, QByteArray &into)
{
    const gsf_off_t size = gsf_input_size(in);
    if (size < 0 || size > std::numeric_limits<qsizetype>::max() / 2)
        return false;
    into = QByteArray(qsizetype(size), Qt::Uninitialized);
    return size == 0 || gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(into.data()));
}

QByteArray classIdOf(GsfInput *storage)
{
    guint8 id[16];
    if (!gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(storage), id))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(id), sizeof id);
}

// Returns false when a child cannot be read.
bool readChildren(GsfInfile *from, std::vector<CompoundEntry> &into, bool atRoot)
{
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(from, i);
        if (!name || (atRoot && isWorkbookStream(name)))
            continue;
        InputPtr child(gsf_infile_child_by_index(from, i));
        if (!child)
            return false;
        CompoundEntry entry;
        entry.name = name;
        entry.storage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        if (entry.storage) {
            entry.classId = classIdOf(child.get());
            if (!readChildren(GSF_INFILE(child.get()), entry.children, false))
                return false;
        } else if (!readStream(child.get(), entry.data)) {
            return false;
        }
        into.push_back(std::move(entry));
    }
    return true;
}

} // namespace

QByteArray readWorkbookStream(const QByteArray &file)
{
    return readCompoundFile(file).workbookStream;
}

CompoundContents readCompoundFile(const QByteArray &file)
{
    prepareGsf();

    if (!file.startsWith(QByteArrayView(CompoundSignature, 8)))
        notAWorkbook(file);
    // The input only borrows the bytes: `file` outlives it.
    InputPtr input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE));
    if (!input)
        notAWorkbook(file);
    GError *error = nullptr;
    InfilePtr root(gsf_infile_msole_new(input.get(), &error));
    if (!root) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        throw damaged(QStringLiteral("структурата на съставния документ не може да бъде прочетена%1")
                          .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }

    // Excel 5.0/95 named the stream "Book", and some programs still write BIFF8 under that
    // name; the version is in the stream's BOF record, which the record reader checks.
    InputPtr stream = childByName(root.get(), "Workbook");
    if (!stream)
        stream = childByName(root.get(), "Book");
    if (!stream) {
        if (InputPtr package = childByName(root.get(), "EncryptedPackage"))
            throw encrypted();
        throw WorkbookError(QStringLiteral("Файлът не съдържа работна книга на Excel 97–2003: "
                                           "в съставния документ липсва потокът „Workbook“."));
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    // Every byte of a stream is stored once in the file, so a larger size is a lie.
    if (size < 0 || size > file.size())
        throw damaged(QStringLiteral("потокът „Workbook“ е обявен с размер %1 байта, по-голям от целия файл").arg(size));
    CompoundContents contents;
    if (!readStream(stream.get(), contents.workbookStream))
        throw damaged(QStringLiteral("потокът „Workbook“ не може да бъде прочетен докрай"));
    stream.reset();
    contents.rootClassId = classIdOf(GSF_INPUT(root.get()));
    contents.otherStreamsDamaged = !readChildren(root.get(), contents.otherStreams, true);
    return contents;
}

} // namespace veltor::xls
