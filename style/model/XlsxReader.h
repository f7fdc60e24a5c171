#pragma once
// Office Open XML workbooks (".xlsx"): the zip package, its workbook, sheet and
// shared-string parts, and the cells of every sheet. Enough to read a table of
// values, nothing of styles or formulas.
//
// A package is outside input: cells outside the sheet's range, without a
// reference or with one of more than three letters are skipped, a shared-string
// index outside the list reads as empty, and only the cells present are kept
// (a sheet may claim a range of sixteen thousand columns and a million rows).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinyxml2
{
class XMLDocument;
class XMLElement;
}

// The zip archive of a package, its entries indexed by name.
class ZipArchive
{
public:
    // Entries recorded larger than this are refused.
    static constexpr uint64_t maxEntrySize = 64u * 1024 * 1024;

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive (const ZipArchive&) = delete;
    ZipArchive& operator= (const ZipArchive&) = delete;

    bool open (const std::string& path);
    bool hasEntry (const std::string& name) const { return index.count (name) != 0; }
    // The entry's bytes; none when it is missing, too large, shorter than
    // recorded or fails its check sum.
    std::optional<std::vector<uint8_t>> readEntry (const std::string& name);
    // Parses the entry (entities decoded, white space kept); false when it
    // cannot be read or is no XML.
    bool parseEntry (const std::string& name, tinyxml2::XMLDocument& document);

private:
    struct Entry
    {
        uint64_t directoryOffset = 0;
        uint64_t entryNumber = 0;
        uint64_t size = 0;
    };
    void* archive = nullptr; // minizip's unzFile
    std::map<std::string, Entry> index;
};

struct XlsxCell
{
    std::string value;
    std::string type; // "string" for a shared or inline string, "unknow" for other values
};

// A cell range, 1-based; empty when last < first.
struct XlsxRange
{
    int firstRow = 1, lastRow = 0, firstColumn = 1, lastColumn = 0;
    bool contains (int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

struct XlsxSheet
{
    int sheetId = 0;
    bool hidden = false;
    XlsxRange range;
    std::string relationshipId;
    std::string partPath;
    std::string name;
    // The cells present, by row, then column.
    std::map<int, std::map<int, XlsxCell>> rows;

    // None outside the range or where the sheet holds no cell.
    const XlsxCell* getCell (int row, int column) const;
};

// "AA27" -> column 27, row 27; none for a reference without letters, with more
// than three or with a row below 1.
std::optional<std::pair<int, int>> parseCellReference (const std::string& reference); // (row, column)
// "B2:J40", or one cell for both corners; none when either corner is not a reference.
std::optional<XlsxRange> parseCellRange (const std::string& text);
// As the C library's atoi reads a number, wrapping instead of overflowing.
int64_t atoiValue (const std::string& text);

class XlsxReader
{
public:
    // False when the package or one of its workbook, relationship, shared-string
    // or sheet parts cannot be read.
    bool open (const std::string& path);
    void close();

    std::vector<std::string> sharedStrings;
    std::vector<XlsxSheet> sheets;

private:
    bool readWorkbook();
    bool readRelationships();
    bool readSharedStrings();
    bool readSheet (XlsxSheet& sheet);
    void readRow (const tinyxml2::XMLElement& row, XlsxSheet& sheet) const;

    std::unique_ptr<ZipArchive> archive;
};
