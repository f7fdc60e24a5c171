// Voice-mapping workbooks: legacy workbooks and zip packages, read from a file.
#include "drivers/FuzzDrivers.h"

#include "style/model/VoiceMapWorkbook.h"
#include "style/model/XlsxReader.h"

#include "support/TempDir.h"

#include <minizip/zip.h>

#include <set>
#include <string>
#include <utility>

namespace hvfuzz
{
namespace
{
const int mapColumns[] = { 3, 4, 5, 8, 9, 10 };

// Keeps only the low eight bits of atoiValue's result: a value of 300 gives 44 and -1 gives 255.
uint8_t lowByte (const std::string& text) { return static_cast<uint8_t> (atoiValue (text) & 0xFF); }

// The mappings rows 6 and later of the package's first sheet can give.
std::set<std::pair<VoiceKey, VoiceKey>> packageRows (const std::string& path)
{
    // A set, so duplicate rows collapse into one allowed mapping.
    std::set<std::pair<VoiceKey, VoiceKey>> rows;
    XlsxReader reader;
    // An unreadable package or one without sheets gives no rows, so any mapping read from it then
    // fails the check in runWorkbook.
    if (! reader.open (path) || reader.sheets.empty())
        return rows;
    const auto& sheet = reader.sheets.front();
    for (const auto& [row, cells] : sheet.rows)
    {
        if (row < 6)
            continue;
        uint8_t v[6] {};
        bool complete = true;
        // Stops at the first missing or empty cell; such a row adds nothing, as row 8 of the first
        // seed shows with only C8 and D8 present.
        for (int i = 0; i < 6 && complete; ++i)
        {
            const auto* cell = sheet.getCell (row, mapColumns[i]);
            complete = cell != nullptr && ! cell->value.empty();
            if (complete)
                v[i] = lowByte (cell->value);
        }
        if (complete)
            rows.insert ({ { v[0], v[1], v[2] }, { v[3], v[4], v[5] } });
    }
    return rows;
}

bool isLegacyContainer (const uint8_t* data, size_t size)
{
    // Only the first four bytes are compared; inputs shorter than four never match.
    static const uint8_t magic[] = { 0xD0, 0xCF, 0x11, 0xE0 };
    return size >= 4 && std::equal (magic, magic + 4, data);
}

// A package with the given sheet body and shared strings, as a spreadsheet
// program writes one.
Bytes package (const std::string& sheetData, const std::string& dimension, const std::string& shared)
{
    // The zip is built in a temporary folder and read back whole, so the seed is the exact bytes
    // minizip wrote.
    hvtest::TempDir dir;
    const auto file = dir.child ("seed.xlsx").getFullPathName().toStdString();
    zipFile zip = zipOpen64 (file.c_str(), APPEND_STATUS_CREATE);
    require (zip != nullptr, "the seed package is made");
    auto add = [zip] (const char* name, const std::string& text) {
        require (zipOpenNewFileInZip64 (zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                     == ZIP_OK,
                 "an entry opens");
        zipWriteInFileInZip (zip, text.data(), (unsigned) text.size());
        zipCloseFileInZip (zip);
    };
    // Two sheets, the second hidden, whose relationship at the next entry uses an absolute target
    // while the first is relative.
    add ("xl/workbook.xml", "<workbook><sheets><sheet name=\"Map\" sheetId=\"1\" r:id=\"rId1\"/>"
                            "<sheet name=\"More\" sheetId=\"2\" r:id=\"rId2\" state=\"hidden\"/></sheets></workbook>");
    add ("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                       "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>");
    add ("xl/sharedStrings.xml", "<sst>" + shared + "</sst>");
    add ("xl/worksheets/sheet1.xml", "<worksheet><dimension ref=\"" + dimension + "\"/><sheetData>" + sheetData
                                         + "</sheetData></worksheet>");
    add ("xl/worksheets/sheet2.xml", "<worksheet><dimension ref=\"A1\"/><sheetData/></worksheet>");
    // The package must be closed before it is read back, or its directory is not yet written.
    zipClose (zip, nullptr);
    juce::MemoryBlock block;
    dir.child ("seed.xlsx").loadFileAsData (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return Bytes (bytes, bytes + block.getSize());
}

// Builds one sheet row of six numeric cells: row 6 gives cells C6, D6, E6, H6, I6 and J6 with the
// six values in order.
std::string numberRow (int row, const int (&values)[6])
{
    std::string xml = "<row r=\"" + std::to_string (row) + "\">";
    const char* letters[] = { "C", "D", "E", "H", "I", "J" };
    for (int i = 0; i < 6; ++i)
        xml += "<c r=\"" + std::string (letters[i]) + std::to_string (row) + "\"><v>" + std::to_string (values[i]) + "</v></c>";
    return xml + "</row>";
}
} // namespace

bool runWorkbook (const uint8_t* data, size_t size)
{
    hvtest::TempDir dir;
    const auto file = dir.child ("input.xlsx");
    // The workbook reader takes a path, so the fuzz input is first written to a file.
    require (file.replaceWithData (data, size), "the input is written");
    const auto path = file.getFullPathName();
    VoiceMap map;
    const bool read = readVoiceMapWorkbook (path, map);
    // A refused workbook must not leave partial mappings behind.
    require (read || map.empty(), "a refused workbook leaves the map empty");
    // Only zip packages are cross-checked against a second reading through XlsxReader; legacy
    // containers skip this check.
    if (read && ! isLegacyContainer (data, size))
    {
        const auto rows = packageRows (path.toStdString());
        for (const auto& mapping : map)
            require (rows.count (mapping) != 0, "mappings come only from rows 6 and later");
    }
    return read;
}

// Shared string 0 is a plain "0" and string 1 is split into the runs "1" and "2"; the second
// seed's row 5 lies before row 6 and its dimension B2:J40 differs from the first seed's.
std::vector<Bytes> workbookSeeds()
{
    const std::string shared = "<si><t>0</t></si><si><r><t>1</t></r><r><t>2</t></r></si>";
    return {
        package (numberRow (6, { 0, 0, 1, 0, 104, 5 }) + numberRow (7, { 121, 1, 40, 0, 0, 41 })
                     + "<row r=\"8\"><c r=\"C8\" t=\"s\"><v>1</v></c><c r=\"D8\" t=\"inlineStr\"><is><t>3</t></is></c></row>",
                 "A1:J8", shared),
        package (numberRow (5, { 1, 2, 3, 4, 5, 6 }) + numberRow (40, { 7, 8, 9, 10, 11, 12 }), "B2:J40", shared),
    };
}
} // namespace hvfuzz
