// Writes the sample installation's data files from the readable sources:
//   <shared>/data/QuelvoAnchors.db and <shared>/data/profiles.db (data-object files written by
//   the store itself), and the product pictures (small JPEG and PNG pictures drawn here) and
//   documents (one-page PDF texts) and CAD drawings (DXF side views of the article, DWG
//   placeholders) that the catalogue records name, in <shared>/products/images/ and
//   <shared>/products/pdf/.
//   With --custom it writes only a custom-anchor catalogue: every record with key 1.
//
// Usage: quelvo_catalogue_generator <anchors.txt> <profiles.txt> <shared folder>
//        quelvo_catalogue_generator --custom <anchors.txt> <CustomAnchors.db>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h> // after <cstdio>: it needs FILE and size_t
#include <zlib.h>

#include "data/CatalogueSource.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"

namespace fs = std::filesystem;

namespace {

// Width and height in pixels of every drawn picture; DrawPicture's fixed coordinates fit a
// 96-pixel square, and WriteJpeg and WritePng both write exactly kPictureSize rows of kPictureSize
// pixels.
constexpr int kPictureSize = 96;

struct TRgb {
    uint8_t R, G, B;
};

// A 32-bit hash of the name's bytes: each byte is xored in and the value multiplied, wrapping
// modulo 2^32, so the same file name gives the same picture on every run.
uint32_t NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

// A simple product picture: a tinted background, a bolt with its thread and a washer, the
// colour picked from the file name so that every picture differs.
std::vector<TRgb> DrawPicture(const std::string& name) {
    // Each channel takes other bits of the hash; the background's channels stay between 200 and
    // 254 and the steel's between 120 and 189, so the bolt is darker than its background in every
    // channel.
    const uint32_t h = NameHash(name);
    const TRgb background{static_cast<uint8_t>(200 + h % 50), static_cast<uint8_t>(205 + (h >> 8) % 45),
                          static_cast<uint8_t>(215 + (h >> 16) % 40)};
    const TRgb steel{static_cast<uint8_t>(120 + (h >> 4) % 60), static_cast<uint8_t>(120 + (h >> 12) % 60),
                     static_cast<uint8_t>(130 + (h >> 20) % 60)};
    std::vector<TRgb> pixels(kPictureSize * kPictureSize, background);
    auto put = [&](int x, int y, TRgb c) {
        if (x >= 0 && y >= 0 && x < kPictureSize && y < kPictureSize) pixels[y * kPictureSize + x] = c;
    };
    // Shaft 12 pixels wide (x 42 to 53) from row 10 to 85; in its upper part (rows below 50) every
    // fourth row is dark, which draws the thread.
    for (int y = 10; y < 86; ++y)
        for (int x = 42; x < 54; ++x) {
            const bool thread = y < 50 && (y % 4 == 0);
            put(x, y, thread ? TRgb{60, 60, 70} : steel);
        }
    for (int y = 50; y < 56; ++y)
        for (int x = 30; x < 66; ++x) put(x, y, TRgb{90, 90, 100}); // washer
    // Drawn after the shaft, so it paints over it: a trapezoid that widens by one pixel on each
    // side every three rows, row 74 spanning x 38 to 57 and row 85 x 35 to 60.
    for (int y = 74; y < 86; ++y)
        for (int x = 38 - (y - 74) / 3; x < 58 + (y - 74) / 3; ++x) put(x, y, steel); // expansion sleeve
    return pixels;
}

// Compresses the picture with libjpeg at quality 85 and writes it to file; throws when the file
// cannot be opened or the stdio stream reports an error.
void WriteJpeg(const fs::path& file, const std::vector<TRgb>& pixels) {
    FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kPictureSize;
    cinfo.image_height = kPictureSize;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(kPictureSize * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const TRgb* src = &pixels[cinfo.next_scanline * kPictureSize];
        for (int x = 0; x < kPictureSize; ++x) {
            row[3 * x] = src[x].R;
            row[3 * x + 1] = src[x].G;
            row[3 * x + 2] = src[x].B;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // ferror must be read before fclose, which frees the stream; buffered data that fails to reach
    // the file only shows in fclose's result, so both are checked.
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) throw std::runtime_error(file.string() + ": cannot be written");
}

// Appends v as four bytes, most significant first, the byte order PNG uses: 96 becomes 00 00 00
// 60.
void PutBigEndian(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// One PNG chunk: the data's length (type and CRC not counted), the four-byte type, the data, then
// zlib's CRC-32 over type and data together.
void PngChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

// Each row gets a leading filter byte 0 before its 96 RGB triples, so raw holds 96 * 289 = 27744
// bytes; compress2 wraps the deflated rows in the zlib format an IDAT chunk carries.
void WritePng(const fs::path& file, const std::vector<TRgb>& pixels) {
    std::string raw;
    for (int y = 0; y < kPictureSize; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < kPictureSize; ++x) {
            const TRgb& p = pixels[y * kPictureSize + x];
            raw += static_cast<char>(p.R);
            raw += static_cast<char>(p.G);
            raw += static_cast<char>(p.B);
        }
    }
    // compressBound is the largest size compress2 can produce, so packing cannot run out of room;
    // compress2 replaces packedSize with the bytes actually written, which the resize keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error(file.string() + ": picture cannot be packed");
    packed.resize(packedSize);
    std::string header;
    PutBigEndian(header, kPictureSize);
    PutBigEndian(header, kPictureSize);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", std::string());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << png;
    if (!out.flush()) throw std::runtime_error(file.string() + ": cannot be written");
}

// Escapes the characters that end or escape a PDF literal string: "a(b)" becomes "a\(b\)"; every
// other byte passes unchanged.
std::string PdfText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A one-page PDF document with a few lines of text in a standard font.
void WritePdf(const fs::path& file, const std::vector<std::string>& lines) {
    // The first line is set 16 points high at 72, 770 on a page of 595 by 842 points; from the
    // second line on the size is 11 points, and each Td moves 20 points down.
    std::string content = "BT\n/F1 16 Tf\n72 770 Td\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 1) content += "/F1 11 Tf\n";
        content += "(" + PdfText(lines[i]) + ") Tj\n0 -20 Td\n";
    }
    content += "ET\n";
    // Object numbers are the positions in this list plus one; the references 2 0 R, 3 0 R, 4 0 R
    // and 5 0 R rely on this order.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // Each cross-reference entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, n
    // (or f for the free entry of object 0), a space and a newline; the count is the five objects
    // plus that free entry, six.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << pdf;
    if (!out.flush()) throw std::runtime_error(file.string() + ": cannot be written");
}

// The name's extension in lower case, so "A.JPG" matches ".jpg"; a name without an extension gives
// an empty string, which every caller rejects.
std::string Extension(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Every picture, document and drawing name is checked here before it is joined to an output
// folder; empty names, names with either slash and the entries "." and ".." are refused.
void CheckPlainName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        throw std::runtime_error("'" + name + "' is not a plain file name");
}

// The drawing of an article as an ASCII DXF file (R12 entities only): the anchor's side view,
// a rectangle of its diameter by its length, and the article's designation beneath it.
void WriteDxf(const fs::path& file, const std::string& designation, double diameter, double length) {
    std::ostringstream dxf;
    auto pair = [&](int code, const std::string& value) { dxf << code << "\n" << value << "\n"; };
    auto number = [&](int code, double value) {
        std::ostringstream text;
        text.imbue(std::locale::classic()); // a DXF file writes its numbers with '.'
        text << value;
        pair(code, text.str());
    };
    // A LINE entity on layer ANCHOR: group codes 10, 20 and 30 carry the start point's x, y and z,
    // and 11, 21 and 31 the end point's.
    auto line = [&](double x1, double y1, double x2, double y2) {
        pair(0, "LINE");
        pair(8, "ANCHOR");
        number(10, x1);
        number(20, y1);
        number(30, 0);
        number(11, x2);
        number(21, y2);
        number(31, 0);
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    // The rectangle hangs from y = 0 down to -length, centred on x = 0: a diameter of 10 and a
    // length of 80 give the corners (-5, 0), (5, 0), (5, -80) and (-5, -80).
    const double r = diameter / 2;
    line(-r, 0, r, 0);
    line(r, 0, r, -length);
    line(r, -length, -r, -length);
    line(-r, -length, -r, 0);
    // The designation is set 3.5 units high (group 40) on layer TEXT, starting at the left edge 10
    // units below the rectangle: (-5, -90) in the example above.
    pair(0, "TEXT");
    pair(8, "TEXT");
    number(10, -r);
    number(20, -length - 10);
    number(30, 0);
    number(40, 3.5);
    pair(1, designation + " (sample data)");
    pair(0, "ENDSEC");
    pair(0, "EOF");
    std::ofstream out(file, std::ios::binary);
    out << dxf.str();
    if (!out) throw std::runtime_error("'" + file.string() + "' cannot be written");
}

// A DWG drawing stands in as its version mark followed by zeros: the program opens or copies
// it with another program and never reads it.
void WriteDwgPlaceholder(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "AC1015" << std::string(122, '\0');
    if (!out) throw std::runtime_error("'" + file.string() + "' cannot be written");
}

// Writes one catalogue file with every anchor record re-keyed from 0 to 1, and no pictures,
// documents or drawings. The target's folder is created only when the path names one; a bare file
// name lands in the working folder.
int RunCustom(const std::string& anchorSource, const fs::path& target) {
    UniErrorsAsMessages = false;
    TUniversalList list;
    for (const TAnchorSource& a : ReadAnchorSource(anchorSource)) AddAnchorRecord(list, a)->Key = 1;
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path());
    if (!list.SaveToFile(target.string(), true, "", false, 0))
        throw std::runtime_error(target.string() + " cannot be written");
    std::cout << "quelvo_catalogue_generator: " << list.Count() << " custom anchor records\n";
    return 0;
}

// Both sources are read before any folder or file is made, so a source line that cannot be read
// leaves the shared folder untouched. The two .db files are saved before the pictures and
// documents, so a bad picture name stops the run after the data files exist.
int Run(const std::string& anchorSource, const std::string& profileSource, const fs::path& shared) {
    UniErrorsAsMessages = false; // every store failure stops the generator with its text
    const std::vector<TAnchorSource> anchors = ReadAnchorSource(anchorSource);
    const std::vector<TProfileSource> profiles = ReadProfileSource(profileSource);

    const fs::path dataFolder = shared / "data";
    const fs::path imageFolder = shared / "products" / "images";
    const fs::path pdfFolder = shared / "products" / "pdf";
    for (const fs::path& folder : {dataFolder, imageFolder, pdfFolder}) fs::create_directories(folder);

    TUniversalList anchorList;
    std::set<std::string> pictures, documents, dwgs;
    // The row pointers point into anchors, which stays unchanged until Run returns. When two
    // articles name the same DXF file, the later one's designation, length and diameter win.
    std::map<std::string, const TArticleRow*> dxfs;
    std::map<std::string, double> dxfDiameters;
    for (const TAnchorSource& a : anchors) {
        const TUniversalObject* record = AddAnchorRecord(anchorList, a);
        for (const std::string& p : a.Pictures) pictures.insert(p);
        // Every article of an anchor is drawn with the record's diameter when the source gives a
        // "d" key, otherwise with 10.
        const double diameter = a.Values.count("d") != 0 ? GetAnchorDiameter(record) : 10.0;
        for (const TArticleRow& row : a.Articles) {
            if (!row.Picture.empty()) pictures.insert(row.Picture);
            if (!row.Dxf.empty()) {
                dxfs[row.Dxf] = &row;
                dxfDiameters[row.Dxf] = diameter;
            }
            if (!row.Dwg.empty()) dwgs.insert(row.Dwg);
        }
        for (const std::string& d : a.Documents) documents.insert(d);
    }
    if (!anchorList.SaveToFile((dataFolder / "QuelvoAnchors.db").string(), true, "", false, 0))
        throw std::runtime_error("QuelvoAnchors.db cannot be written");

    TUniversalList profileList;
    int32_t id = 1;
    for (const TProfileSource& p : profiles) AddProfileRow(profileList, id++, p);
    if (!profileList.SaveToFile((dataFolder / "profiles.db").string(), true, "", false, 0))
        throw std::runtime_error("profiles.db cannot be written");

    for (const std::string& name : pictures) {
        CheckPlainName(name);
        // The extension alone picks the writer; the picture's colours come from the full name,
        // extension included.
        const std::string ext = Extension(name);
        if (ext == ".jpg" || ext == ".jpeg")
            WriteJpeg(imageFolder / name, DrawPicture(name));
        else if (ext == ".png")
            WritePng(imageFolder / name, DrawPicture(name));
        else
            throw std::runtime_error("picture '" + name + "' is neither JPEG nor PNG");
    }
    for (const std::string& name : documents) {
        CheckPlainName(name);
        if (Extension(name) != ".pdf") throw std::runtime_error("document '" + name + "' is no PDF");
        // Every document gets the same four lines except the third, which names the file.
        WritePdf(pdfFolder / name,
                 {"Quelvo sample installation", "European Technical Assessment (sample)", "Document: " + name,
                  "SAMPLE DATA: generic values for demonstration only, not for design."});
    }
    for (const auto& [name, row] : dxfs) {
        CheckPlainName(name);
        if (Extension(name) != ".dxf") throw std::runtime_error("drawing '" + name + "' is no DXF");
        WriteDxf(imageFolder / name, row->Designation, dxfDiameters[name], row->Length);
    }
    for (const std::string& name : dwgs) {
        CheckPlainName(name);
        if (Extension(name) != ".dwg") throw std::runtime_error("drawing '" + name + "' is no DWG");
        WriteDwgPlaceholder(imageFolder / name);
    }
    std::cout << "quelvo_catalogue_generator: " << anchors.size() << " anchor records, " << profiles.size()
              << " profiles, " << pictures.size() << " pictures, " << documents.size() << " documents, "
              << dxfs.size() + dwgs.size() << " drawings\n";
    return 0;
}

} // namespace

// Both forms take exactly three arguments: with --custom first it builds the custom catalogue, any
// other three build the full installation. Exit code 2 for a wrong count, 1 for any exception
// thrown, 0 on success.
int main(int argc, char** argv) {
    const bool custom = argc == 4 && std::strcmp(argv[1], "--custom") == 0;
    if (argc != 4) {
        std::cerr << "usage: quelvo_catalogue_generator <anchors.txt> <profiles.txt> <shared folder>\n"
                     "       quelvo_catalogue_generator --custom <anchors.txt> <CustomAnchors.db>\n";
        return 2;
    }
    try {
        if (custom) return RunCustom(argv[2], argv[3]);
        return Run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "quelvo_catalogue_generator: " << e.what() << "\n";
        return 1;
    }
}
