/*
 * Encodes a QImage as a single-frame GIF89a byte array without external libraries. buildPalette
 * counts pixels by 5-bit-per-channel colour key and keeps the averaged colours of the 255 most
 * common keys. Palette::nearest then maps every opaque pixel to a palette index, while pixels
 * under half alpha get index 255. encodeGif writes the header, a 256-entry global table and an
 * optional transparency extension. lzw compresses the index stream into variable-width codes, and
 * CodeWriter packs those codes into length-prefixed sub-blocks.
 */
#include "gif.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace siteart {

namespace {

// The palette holds at most 255 colours (indices 0 to 254), so index 255 is never a real colour
// and is free to mark transparency.
constexpr int Transparent = 255;

// 15-bit key of a colour: 5 bits per channel.
int colourKey(QRgb c) { return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3); }

// The 255 most frequent colours (at 5 bits per channel), each pixel mapped to the nearest.
// Good enough for the small flat pictures we draw; no dithering keeps the edges clean.
struct Palette {
    std::vector<QRgb> colours;
    // Indexed by 15-bit colour key; -1 means not yet resolved. buildPalette fills in the keys that
    // became palette entries, and nearest caches the rest on first use.
    std::vector<int> indexOfKey = std::vector<int>(1 << 15, -1);

    int nearest(QRgb c)
    {
        int &cached = indexOfKey[colourKey(c)];
        if (cached >= 0)
            return cached;
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < int(colours.size()); ++i) {
            const long dr = qRed(c) - qRed(colours[i]), dg = qGreen(c) - qGreen(colours[i]),
                       db = qBlue(c) - qBlue(colours[i]);
            // Squared RGB distance, weighted 3:4:2 so green differences count most and blue least.
            // On a tie the earlier, more frequent entry wins because only a strictly smaller
            // distance replaces it.
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        // All pixels sharing a key get the same index, so each key's search over the palette runs
        // once.
        return cached = best;
    }
};

Palette buildPalette(const QImage &img)
{
    // Per-key counts and channel sums, so each palette entry is the mean of the real colours that
    // fell into its key rather than the key's rounded value.
    std::vector<long> count(1 << 15, 0);
    std::vector<long> sumR(1 << 15, 0), sumG(1 << 15, 0), sumB(1 << 15, 0);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Mostly transparent pixels are left out so they take no palette slots; encodeGif
            // writes them as index 255.
            if (qAlpha(line[x]) < 128)
                continue;
            const int k = colourKey(line[x]);
            ++count[k];
            sumR[k] += qRed(line[x]);
            sumG[k] += qGreen(line[x]);
            sumB[k] += qBlue(line[x]);
        }
    }
    std::vector<int> keys;
    for (int k = 0; k < (1 << 15); ++k)
        if (count[k])
            keys.push_back(k);
    // Sorted by pixel count, most frequent first; after the cut at 255, the rarest keys are the
    // ones dropped.
    std::sort(keys.begin(), keys.end(), [&](int a, int b) { return count[a] > count[b]; });
    if (keys.size() > 255)
        keys.resize(255);
    Palette p;
    for (int k : keys)
        p.colours.push_back(qRgb(int(sumR[k] / count[k]), int(sumG[k] / count[k]), int(sumB[k] / count[k])));
    for (int i = 0; i < int(keys.size()); ++i)
        p.indexOfKey[keys[i]] = i;
    // A fully transparent or empty image leaves no keys. One white entry keeps nearest from
    // returning an index into an empty list.
    if (p.colours.empty())
        p.colours.push_back(qRgb(255, 255, 255));
    return p;
}

// Packs variable-length codes least significant bit first into 255-byte sub-blocks.
class CodeWriter {
public:
    void put(int code, int bits)
    {
        // Pending bits are kept below 8 after each call, and codes are at most 12 bits, so the
        // 32-bit buffer never overflows. The caller must pass a code that fits in `bits`.
        m_buffer |= quint32(code) << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            byte(quint8(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_bitCount -= 8;
        }
    }
    QByteArray finish()
    {
        // Any last partial byte is written with its unused high bits as zero.
        if (m_bitCount > 0)
            byte(quint8(m_buffer & 0xFF));
        flushBlock();
        m_out.append('\0'); // block terminator
        return m_out;
    }

private:
    void byte(quint8 b)
    {
        m_block.append(char(b));
        // A sub-block holds at most 255 bytes, because its length must fit in the single count
        // byte written before it.
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    quint32 m_buffer = 0;
    int m_bitCount = 0;
    QByteArray m_block;
    QByteArray m_out;
};

QByteArray lzw(const std::vector<quint8> &pixels)
{
    // Indices are 8-bit, so codes start 9 bits wide. 256 and 257 are the clear and end codes, and
    // 4096 is the 12-bit code limit.
    constexpr int MinCodeSize = 8, Clear = 256, End = 257, MaxCode = 4096;
    CodeWriter out;
    QHash<int, int> table; // (prefix << 8 | byte) -> code
    int codeSize = MinCodeSize + 1;
    int next = End + 1;
    // The stream opens with a clear code so the decoder starts from a fresh table.
    out.put(Clear, codeSize);
    if (pixels.empty()) {
        out.put(End, codeSize);
        return out.finish();
    }
    // The prefix is the code of the longest run seen so far. A single index is its own code. Each
    // table key packs a prefix code and the next index into one int.
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int k = pixels[i];
        const auto it = table.constFind(prefix << 8 | k);
        if (it != table.constEnd()) {
            prefix = *it;
            continue;
        }
        // The run cannot be extended, so its code is written at the current width before any
        // widening.
        out.put(prefix, codeSize);
        if (next < MaxCode) {
            table.insert(prefix << 8 | k, next++);
            // The decoder adds its entries one code later, so it widens when `next`
            // passes the current width.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            // When all 4096 codes are in use, a clear code is sent and both sides restart from 258
            // at 9 bits.
            out.put(Clear, codeSize);
            table.clear();
            codeSize = MinCodeSize + 1;
            next = End + 1;
        }
        prefix = k;
    }
    // The last pending run is written before the end code.
    out.put(prefix, codeSize);
    out.put(End, codeSize);
    return out.finish();
}

void u16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray encodeGif(const QImage &picture)
{
    // Converting to ARGB32 lets each scanline be read directly as QRgb values with alpha, whatever
    // the source format.
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    Palette palette = buildPalette(img);
    std::vector<quint8> pixels;
    pixels.reserve(size_t(img.width()) * size_t(img.height()));
    bool anyTransparent = false;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) < 128) {
                pixels.push_back(Transparent);
                anyTransparent = true;
            } else {
                pixels.push_back(quint8(palette.nearest(line[x])));
            }
        }
    }

    QByteArray gif("GIF89a");
    u16(gif, img.width());
    u16(gif, img.height());
    gif.append(char(0xF7)); // global colour table of 256 entries, 8 bits per channel
    gif.append('\0');       // background colour index
    gif.append('\0');       // no aspect ratio
    for (int i = 0; i < 256; ++i) {
        // Unused table slots, including 255, are padded with white so the table always has 256
        // entries.
        const QRgb c = i < int(palette.colours.size()) ? palette.colours[i] : qRgb(255, 255, 255);
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    // The extension is written only when some pixel was marked transparent, so fully opaque
    // pictures carry no transparency index.
    if (anyTransparent) {
        // Graphic control extension: transparent colour index.
        gif.append("\x21\xF9\x04\x01\x00\x00", 6);
        gif.append(char(Transparent));
        gif.append('\0');
    }
    gif.append(char(0x2C)); // image descriptor
    u16(gif, 0);
    u16(gif, 0);
    u16(gif, img.width());
    u16(gif, img.height());
    gif.append('\0');       // no local colour table, not interlaced
    gif.append(char(8));    // LZW minimum code size
    gif.append(lzw(pixels));
    gif.append(char(0x3B)); // trailer
    return gif;
}

} // namespace siteart
