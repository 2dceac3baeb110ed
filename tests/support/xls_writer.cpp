/*
 * Builds a BIFF8 workbook stream in memory and wraps it in a compound file that uses a single FAT
 * sector. workbookStream() first gathers every distinct text into a shared string table. It then
 * writes each sheet's cells, and finally writes the globals with each sheet's byte offset. Those
 * offsets depend on the size of the globals, so the globals are built twice. writeXls() lays the
 * file out as header, FAT in sector 0, directory in sector 1, and the stream from sector 2 on.
 */
#include "tests/support/xls_writer.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace vt::test {
namespace {

// Appends little-endian values to a byte array; record() frames a body as type, 16-bit length,
// then the body.
class Bytes {
public:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    void f64(double v) {
        quint64 bits;
        // memcpy copies the IEEE bit pattern of the double into an integer without breaking
        // aliasing rules, so it can be byte-swapped like any integer.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
    }
    void utf16(const QString& s) {
        // Writes UTF-16 code units, so a character outside the BMP takes two units, matching the
        // s.size() counts used by unicodeString.
        for (QChar c : s)
            u16(c.unicode());
    }
    void raw(const QByteArray& b) { m_data.append(b); }
    void zeros(int n) { m_data.append(QByteArray(n, '\0')); }
    void record(quint16 type, const Bytes& body) {
        u16(type);
        u16(quint16(body.size()));
        raw(body.data());
    }
    int size() const { return int(m_data.size()); }
    const QByteArray& data() const { return m_data; }
    QByteArray& data() { return m_data; }

private:
    QByteArray m_data;
};

enum : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CODEPAGE = 0x0042,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    DIMENSION = 0x0200,
    NUMBER = 0x0203,
    LABELSST = 0x00FD,
    WRITEACCESS = 0x005C,
};

Bytes bof(quint16 kind) {
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 globals, 0x0010 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    return b;
}

// Text in BIFF8's unicode form: character count, flags (1: two bytes each), chars.
void unicodeString(Bytes& b, const QString& s, bool countIs16 = true) {
    // Sheet names in BOUNDSHEET use the 8-bit count (countIs16 false), while SST strings use the
    // 16-bit one.
    if (countIs16)
        b.u16(quint16(s.size()));
    else
        b.u8(quint8(s.size()));
    b.u8(0x01);
    b.utf16(s);
}

// Only non-null, non-empty QString values enter the string table; numbers, nulls and empty text do
// not.
bool isText(const QVariant& v) {
    return !v.isNull() && v.typeId() == QMetaType::QString && !v.toString().isEmpty();
}

QByteArray workbookStream(const QList<XlsSheet>& sheets) {
    QStringList strings;
    QHash<QString, int> index;
    // Each distinct text gets the index of its first appearance across all sheets; e.g. cells "a",
    // "b", "a" give the table [a, b] and the indices 0, 1, 0.
    for (const XlsSheet& s : sheets)
        for (const QVariantList& row : s.rows)
            for (const QVariant& v : row)
                if (isText(v) && !index.contains(v.toString())) {
                    index.insert(v.toString(), int(strings.size()));
                    strings << v.toString();
                }

    QList<QByteArray> sheetStreams;
    for (const XlsSheet& s : sheets) {
        Bytes w;
        w.record(BOF, bof(0x0010));
        // cols is the width of the widest row. DIMENSION gets the row and column counts as its end
        // values, one past the last index, so it covers every cell even when rows differ in
        // length.
        int cols = 0;
        for (const QVariantList& row : s.rows)
            cols = std::max(cols, int(row.size()));
        Bytes dim;
        dim.u32(0);
        dim.u32(quint32(s.rows.size()));
        dim.u16(0);
        dim.u16(quint16(cols));
        dim.u16(0);
        w.record(DIMENSION, dim);
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows.at(r).size(); ++c) {
                const QVariant& v = s.rows.at(r).at(c);
                // Excel stores no cell for empty text.
                if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                Bytes cell;
                cell.u16(quint16(r));
                cell.u16(quint16(c));
                cell.u16(0); // XF
                if (v.typeId() == QMetaType::QString) {
                    cell.u32(quint32(index.value(v.toString())));
                    w.record(LABELSST, cell);
                } else {
                    cell.f64(v.toDouble());
                    w.record(NUMBER, cell);
                }
            }
        }
        w.record(EOF_, Bytes());
        sheetStreams << w.data();
    }

    // A lambda, so that the same globals can be built once with no offsets, to measure their size,
    // and once with the real offsets. padding is the same both times, so both builds have equal
    // length.
    auto globals = [&](const QList<quint32>& offsets, int padding) {
        Bytes g;
        g.record(BOF, bof(0x0005));
        Bytes cp;
        cp.u16(1200); // UTF-16
        g.record(CODEPAGE, cp);
        // Filler so the stream reaches the compound file's 4096-byte cutoff and
        // lives in ordinary sectors (no mini stream to write).
        while (padding > 0) {
            // Each filler record adds its n body bytes plus a 4-byte header, hence padding -= n +
            // 4. With padding 100, one 104-byte record is written.
            const int n = std::min(padding, 8000);
            Bytes fill;
            fill.zeros(n);
            g.record(WRITEACCESS, fill);
            padding -= n + 4;
        }
        for (int i = 0; i < sheets.size(); ++i) {
            Bytes bs;
            bs.u32(offsets.value(i));
            bs.u8(0); // visible
            bs.u8(0); // worksheet
            unicodeString(bs, sheets.at(i).name, false);
            g.record(BOUNDSHEET, bs);
        }
        Bytes sst;
        sst.u32(quint32(strings.size()));
        sst.u32(quint32(strings.size()));
        for (const QString& s : strings)
            unicodeString(sst, s);
        // 8224 bytes is the largest record body BIFF8 allows; a longer table would need CONTINUE
        // records, which are not written here.
        if (sst.size() > 8224)
            throw std::runtime_error("too much text for one SST record");
        g.record(SST, sst);
        g.record(EOF_, Bytes());
        return g.data();
    };

    int sheetsSize = 0;
    for (const QByteArray& s : sheetStreams)
        sheetsSize += int(s.size());
    const int unpadded = int(globals({}, 0).size()) + sheetsSize;
    // Keeps the stream at 4200 bytes or more; e.g. 1000 unpadded bytes give 3200 bytes of padding.
    // With the empty list, offsets.value(i) gives 0, so each BOUNDSHEET record keeps its 4-byte
    // size and the measurement holds.
    const int padding = unpadded < 4200 ? 4200 - unpadded : 0;
    QByteArray g = globals({}, padding);
    QList<quint32> offsets;
    // Each offset is counted from the start of the stream, past the globals and all earlier
    // sheets.
    quint32 at = quint32(g.size());
    for (const QByteArray& s : sheetStreams) {
        offsets << at;
        at += quint32(s.size());
    }
    QByteArray stream = globals(offsets, padding);
    for (const QByteArray& s : sheetStreams)
        stream += s;
    return stream;
}

// Writes one 128-byte directory entry with these fields in order: the name padded to 64 bytes, its
// byte length including the terminator (0 when unnamed), type, colour, no siblings, child, zeroed
// fields, start sector and size.
void dirEntry(Bytes& d, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    const int before = d.size();
    d.utf16(name);
    d.u16(0);
    d.zeros(64 - (d.size() - before));
    d.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    d.u8(type);
    d.u8(1);           // black
    d.u32(0xFFFFFFFF); // left
    d.u32(0xFFFFFFFF); // right
    d.u32(child);
    d.zeros(16 + 4 + 16); // class id, state, times
    d.u32(start);
    d.u32(size);
    d.u32(0);
}

} // namespace

void writeXls(const QString& path, const QList<XlsSheet>& sheets) {
    const QByteArray stream = workbookStream(sheets);
    // Rounds up to whole 512-byte sectors, e.g. a 4300-byte stream takes 9 sectors.
    const quint32 streamSectors = quint32((stream.size() + 511) / 512);
    // One FAT sector holds 128 entries, which must cover the FAT sector, the directory sector and
    // every stream sector.
    if (streamSectors + 2 > 128)
        throw std::runtime_error("workbook too large for one FAT sector");
    const quint32 endOfChain = 0xFFFFFFFE, freeSect = 0xFFFFFFFF;

    Bytes header;
    header.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.zeros(16);
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9); // 512-byte sectors
    header.u16(6);
    header.zeros(6);
    header.u32(0); // directory sectors (version 3)
    header.u32(1); // FAT sectors
    header.u32(1); // first directory sector
    header.u32(0);
    header.u32(4096);
    header.u32(endOfChain); // mini FAT
    header.u32(0);
    header.u32(endOfChain); // DIFAT
    header.u32(0);
    header.u32(0); // the FAT is sector 0
    // Only the first DIFAT slot is used; the other 108 are marked free.
    for (int i = 1; i < 109; ++i)
        header.u32(freeSect);

    Bytes fat;
    fat.u32(0xFFFFFFFD); // sector 0: the FAT
    fat.u32(endOfChain); // sector 1: the directory
    for (quint32 i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? i + 3 : endOfChain);
    while (fat.size() < 512)
        fat.u32(freeSect);

    Bytes dir;
    // The root entry (type 5) has Workbook, entry 1, as its child and no mini stream. Two unused
    // entries fill out the 512-byte directory sector.
    dirEntry(dir, QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    dirEntry(dir, QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size()));
    dirEntry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);
    dirEntry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);

    QByteArray file = header.data() + fat.data() + dir.data() + stream;
    // Pads the stream with zeros to a whole sector, so the file ends on a sector boundary.
    file.append(QByteArray(int(streamSectors * 512 - stream.size()), '\0'));

    QFile f(path);
    // A short write counts as a failure, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        throw std::runtime_error("cannot write the workbook");
}

} // namespace vt::test
