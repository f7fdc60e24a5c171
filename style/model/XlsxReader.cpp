/*
 * Reads an ".xlsx" package in a fixed order. ZipArchive opens the zip with minizip and indexes
 * each entry's directory position and recorded size by name, so readEntry can jump straight to a
 * part and inflate it whole. XlsxReader::open reads workbook.xml for the sheet list, then the
 * workbook relationships to turn each sheet's r:id into a part path, then the shared strings, and
 * only then each sheet, because cells of type "s" index the shared-string list. readSheet parses
 * the sheet's outline for its dimension range and then each row element on its own, keeping only
 * cells inside that range.
 */
#include "style/model/XlsxReader.h"

#include <tinyxml2.h>
#include <unzip.h>

#include <cctype>
#include <cstring>

// --- ZipArchive ------------------------------------------------------------------------

ZipArchive::~ZipArchive()
{
    // archive stays null when open was never called or unzOpen64 failed, so only a real handle is
    // closed.
    if (archive != nullptr)
        unzClose (archive);
    index.clear();
}

// Walks the central directory once; a failed info or position read stops the walk, yet open still
// succeeds with the entries indexed so far.
bool ZipArchive::open (const std::string& path)
{
    archive = unzOpen64 (path.c_str());
    if (archive == nullptr)
        return false;
    for (int result = unzGoToFirstFile (archive); result == UNZ_OK; result = unzGoToNextFile (archive))
    {
        // One byte is held back and the buffer starts zeroed, and strnlen bounds the name to the
        // buffer either way.
        char name[260] = {};
        unz_file_info64 info {};
        // The directory offset and entry number let readEntry return to this entry later without
        // walking the directory again.
        unz64_file_pos place {};
        if (unzGetCurrentFileInfo64 (archive, &info, name, sizeof (name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzGetFilePos64 (archive, &place) != UNZ_OK)
            break;
        // A name that occurs twice keeps the later entry.
        index[std::string (name, strnlen (name, sizeof (name)))] = { place.pos_in_zip_directory, place.num_of_file,
                                                                    info.uncompressed_size };
    }
    return true;
}

std::optional<std::vector<uint8_t>> ZipArchive::readEntry (const std::string& name)
{
    const auto found = index.find (name);
    // The recorded uncompressed size is checked before anything is inflated, so a part claiming
    // more than 64 MiB is never allocated.
    if (archive == nullptr || found == index.end() || found->second.size > maxEntrySize)
        return std::nullopt;
    const unz64_file_pos place { found->second.directoryOffset, found->second.entryNumber };
    if (unzGoToFilePos64 (archive, &place) != UNZ_OK || unzOpenCurrentFile (archive) != UNZ_OK)
        return std::nullopt;
    // The buffer holds exactly the recorded size, and the read must fill it: an entry recorded as
    // 1000 bytes that inflates to 900 gives none.
    std::vector<uint8_t> bytes ((size_t) found->second.size);
    // An empty entry skips the read and yields an empty vector, provided closing succeeds. The cap
    // keeps the size within int and unsigned.
    const int read = bytes.empty() ? 0 : unzReadCurrentFile (archive, bytes.data(), (unsigned) bytes.size());
    // Closing checks the sum once the recorded size has been read.
    const int closed = unzCloseCurrentFile (archive);
    if (read != (int) bytes.size() || closed != UNZ_OK)
        return std::nullopt;
    return bytes;
}

bool ZipArchive::parseEntry (const std::string& name, tinyxml2::XMLDocument& document)
{
    const auto bytes = readEntry (name);
    if (! bytes)
        return false;
    // The size is passed because the bytes carry no terminating zero.
    return document.Parse (reinterpret_cast<const char*> (bytes->data()), bytes->size()) == tinyxml2::XML_SUCCESS;
}

// --- Cells -----------------------------------------------------------------------------

const XlsxCell* XlsxSheet::getCell (int row, int column) const
{
    // A default range (last below first) contains nothing, so a sheet without a dimension yields
    // no cell even if rows were stored.
    if (! range.contains (row, column))
        return nullptr;
    const auto r = rows.find (row);
    if (r == rows.end())
        return nullptr;
    const auto c = r->second.find (column);
    return c == r->second.end() ? nullptr : &c->second;
}

// Skips leading white space, takes one optional sign, then digits up to the first other character:
// "  -12x" gives -12, while "" or "x" gives 0.
int64_t atoiValue (const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace ((unsigned char) text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (uint64_t) (text[i] - '0'); // wraps; only the low bits matter
    // The negation is done in unsigned arithmetic, so a wrapped value converts back without signed
    // overflow.
    return negative ? (int64_t) (0 - value) : (int64_t) value;
}

// Only upper-case letters count, so "a1" has no letters and gives none. Columns count from 1 in
// base 26: "AA" is 1 * 26 + 1 = 27.
std::optional<std::pair<int, int>> parseCellReference (const std::string& reference)
{
    size_t letters = 0;
    int column = 0;
    for (; letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z'; ++letters)
        if (letters < 3)
            column = column * 26 + (reference[letters] - 'A' + 1);
    // Three letters reach XFD, the last column a workbook has.
    if (letters == 0 || letters > 3)
        return std::nullopt;
    // The row is whatever atoiValue reads after the letters: "C6" gives row 6, column 3; "C" alone
    // or "$C$6" reads row 0 and is refused.
    const auto row = atoiValue (reference.substr (letters));
    // The upper bound keeps the row within int.
    if (row < 1 || row > 0x7FFFFFFF)
        return std::nullopt;
    return std::make_pair ((int) row, column);
}

std::optional<XlsxRange> parseCellRange (const std::string& text)
{
    // Without a colon, substr (0, npos) takes the whole text, and that one cell serves as both
    // corners.
    const auto colon = text.find (':');
    const auto first = parseCellReference (text.substr (0, colon));
    const auto last = colon == std::string::npos ? first : parseCellReference (text.substr (colon + 1));
    if (! first || ! last)
        return std::nullopt;
    // Fields go first row, last row, first column, last column: "B2:J40" gives rows 2 to 40,
    // columns 2 to 10. Reversed corners make an empty range.
    return XlsxRange { first->first, last->first, first->second, last->second };
}

// --- XlsxReader ------------------------------------------------------------------------

namespace
{
// Never null: a missing element or one without text reads as "".
const char* textOf (const tinyxml2::XMLElement* element)
{
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

std::string attribute (const tinyxml2::XMLElement& element, const char* name)
{
    const char* value = element.Attribute (name);
    return value != nullptr ? value : "";
}

// The text of an "si" or "is" element: its "t", else its rich-text runs joined.
std::string stringItemText (const tinyxml2::XMLElement& item)
{
    // A direct "t" child wins, and any runs beside it are ignored.
    if (const auto* t = item.FirstChildElement ("t"))
        return textOf (t);
    std::string text;
    for (const auto* run = item.FirstChildElement ("r"); run != nullptr; run = run->NextSiblingElement ("r"))
        text += textOf (run->FirstChildElement ("t"));
    return text;
}
} // namespace

bool XlsxReader::open (const std::string& path)
{
    // Closing first lets one reader be opened again, starting from no sheets and no strings.
    close();
    archive = std::make_unique<ZipArchive>();
    // Short-circuit order matters: relationships fill partPath on sheets that readWorkbook listed,
    // and sheets need the shared strings already loaded.
    if (! archive->open (path) || ! readWorkbook() || ! readRelationships() || ! readSharedStrings())
        return false;
    // One unreadable sheet, including one whose id matched no relationship, fails the whole open.
    for (auto& sheet : sheets)
        if (! readSheet (sheet))
            return false;
    return true;
}

void XlsxReader::close()
{
    sheets.clear();
    sharedStrings.clear();
    archive.reset();
}

bool XlsxReader::readWorkbook()
{
    // The first argument asks tinyxml2 to decode entities; white space is kept, so text such as
    // leading blanks in a cell survives.
    tinyxml2::XMLDocument document (true, tinyxml2::PRESERVE_WHITESPACE);
    if (! archive->parseEntry ("xl/workbook.xml", document))
        return false;
    const auto* root = document.FirstChildElement ("workbook");
    const auto* list = root != nullptr ? root->FirstChildElement ("sheets") : nullptr;
    // A workbook without a "sheets" list succeeds with no sheets.
    if (list == nullptr)
        return true;
    for (const auto* element = list->FirstChildElement ("sheet"); element != nullptr;
         element = element->NextSiblingElement ("sheet"))
    {
        XlsxSheet sheet;
        sheet.name = attribute (*element, "name");
        // The attribute is looked up by its literal name, so it matches only when the
        // relationships namespace uses the prefix "r".
        sheet.relationshipId = attribute (*element, "r:id");
        sheet.sheetId = (int) atoiValue (attribute (*element, "sheetId"));
        // Only the exact state "hidden" counts; any other state, "veryHidden" among them, reads as
        // visible.
        sheet.hidden = attribute (*element, "state") == "hidden";
        sheets.push_back (std::move (sheet));
    }
    return true;
}

bool XlsxReader::readRelationships()
{
    tinyxml2::XMLDocument document (true, tinyxml2::PRESERVE_WHITESPACE);
    if (! archive->parseEntry ("xl/_rels/workbook.xml.rels", document))
        return false;
    const auto* root = document.FirstChildElement ("Relationships");
    if (root == nullptr)
        return true;
    for (const auto* element = root->FirstChildElement ("Relationship"); element != nullptr;
         element = element->NextSiblingElement ("Relationship"))
    {
        const auto id = attribute (*element, "Id");
        const auto target = attribute (*element, "Target");
        // Relationships naming no sheet (styles, themes, shared strings) are ignored; the first
        // sheet with the id takes the target.
        for (auto& sheet : sheets)
            if (sheet.relationshipId == id)
            {
                // An absolute part name stands from the package's root.
                sheet.partPath = ! target.empty() && target[0] == '/' ? target.substr (1) : "xl/" + target;
                break;
            }
    }
    return true;
}

bool XlsxReader::readSharedStrings()
{
    const std::string part = "xl/sharedStrings.xml";
    // The part is optional; without it every "s" cell reads as empty.
    if (! archive->hasEntry (part))
        return true;
    tinyxml2::XMLDocument document (true, tinyxml2::PRESERVE_WHITESPACE);
    if (! archive->parseEntry (part, document))
        return false;
    if (const auto* root = document.FirstChildElement ("sst"))
        for (const auto* item = root->FirstChildElement ("si"); item != nullptr; item = item->NextSiblingElement ("si"))
            sharedStrings.push_back (stringItemText (*item));
    return true;
}

void XlsxReader::readRow (const tinyxml2::XMLElement& row, XlsxSheet& sheet) const
{
    for (const auto* c = row.FirstChildElement ("c"); c != nullptr; c = c->NextSiblingElement ("c"))
    {
        // A cell with no parseable reference or outside the dimension range is dropped, so a huge
        // claimed range costs nothing for cells not present.
        const auto place = parseCellReference (attribute (*c, "r"));
        if (! place || ! sheet.range.contains (place->first, place->second))
            continue;
        XlsxCell cell;
        const auto type = attribute (*c, "t");
        // Inline strings carry their text in "is", not "v"; other writers use
        // them for text cells, so they are read like shared strings.
        if (type == "inlineStr")
        {
            if (const auto* inlineString = c->FirstChildElement ("is"))
            {
                cell.value = stringItemText (*inlineString);
                cell.type = "string";
            }
        }
        else if (const auto* v = c->FirstChildElement ("v"))
        {
            if (type == "s")
            {
                // With two shared strings, a "v" of "3" leaves the value empty but still marks the
                // cell "string".
                const auto i = atoiValue (textOf (v));
                // An index outside the list reads as empty.
                if (i >= 0 && i < (int64_t) sharedStrings.size())
                    cell.value = sharedStrings[(size_t) i];
                cell.type = "string";
            }
            else
            {
                cell.value = textOf (v);
                // Numbers, booleans and formula results keep their raw "v" text.
                cell.type = "unknow";
            }
        }
        // A later "c" with the same reference replaces the earlier one; a cell with neither "v"
        // nor "is" is still stored, with empty value and type.
        sheet.rows[place->first][place->second] = std::move (cell);
    }
}

bool XlsxReader::readSheet (XlsxSheet& sheet)
{
    // A sheet without a part path counts as unreadable.
    const auto bytes = sheet.partPath.empty() ? std::nullopt : archive->readEntry (sheet.partPath);
    if (! bytes)
        return false;
    const std::string_view text (reinterpret_cast<const char*> (bytes->data()), bytes->size());

    // The rows are parsed one at a time: a document of the whole sheet data
    // would take many times the part's size.
    auto dataStart = text.find ("<sheetData");
    auto dataEnd = std::string_view::npos;
    std::string_view rowsText;
    std::string outline (text);
    if (dataStart != std::string_view::npos)
    {
        const auto tagEnd = text.find ('>', dataStart);
        if (tagEnd == std::string_view::npos)
            return false;
        // A self-closing "<sheetData/>" has no rows, so the whole text stays the outline and
        // rowsText stays empty.
        if (text[tagEnd - 1] != '/')
        {
            dataEnd = text.find ("</sheetData>", tagEnd);
            if (dataEnd == std::string_view::npos)
                return false;
            rowsText = text.substr (tagEnd + 1, dataEnd - tagEnd - 1);
            // The outline keeps everything up to the opening tag and from "</sheetData>" on, so it
            // parses as a sheet with an empty sheetData.
            outline = std::string (text.substr (0, tagEnd + 1)) + std::string (text.substr (dataEnd));
        }
    }
    tinyxml2::XMLDocument document (true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse (outline.data(), outline.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const auto* root = document.FirstChildElement ("worksheet");
    if (root == nullptr)
        return false;
    // Without a range or cells the sheet counts as empty.
    const auto* dimension = root->FirstChildElement ("dimension");
    const auto range = dimension != nullptr ? parseCellRange (attribute (*dimension, "ref")) : std::nullopt;
    // A missing or unparseable dimension leaves the default empty range and no rows, yet the sheet
    // still counts as read.
    if (! range || root->FirstChildElement ("sheetData") == nullptr)
        return true;
    sheet.range = *range;

    // Each search resumes past the previous row, or past a rejected match.
    for (size_t at = rowsText.find ("<row"); at != std::string_view::npos; at = rowsText.find ("<row", at))
    {
        const auto next = at + 4 < rowsText.size() ? rowsText[at + 4] : '\0';
        // The character after "<row" must end the name, so a tag such as "<rows" is skipped rather
        // than taken for a row.
        if (next != '>' && next != '/' && ! std::isspace ((unsigned char) next))
        {
            at += 4;
            continue;
        }
        const auto tagEnd = rowsText.find ('>', at);
        if (tagEnd == std::string_view::npos)
            return false;
        // A self-closing row ends at its own '>' and is parsed like any other, adding no cell.
        const bool empty = rowsText[tagEnd - 1] == '/';
        const auto end = empty ? tagEnd + 1 : rowsText.find ("</row>", tagEnd);
        if (end == std::string_view::npos)
            return false;
        // A full row runs through its "</row>", whose six characters are counted in; a
        // self-closing row runs through its "/>".
        const auto rowText = rowsText.substr (at, empty ? end - at : end + 6 - at);
        at += rowText.size();
        tinyxml2::XMLDocument rowDocument (true, tinyxml2::PRESERVE_WHITESPACE);
        // Any row that fails to parse fails the whole sheet.
        if (rowDocument.Parse (rowText.data(), rowText.size()) != tinyxml2::XML_SUCCESS)
            return false;
        if (const auto* row = rowDocument.FirstChildElement ("row"))
            readRow (*row, sheet);
    }
    return true;
}
