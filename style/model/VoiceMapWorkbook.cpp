#include "style/model/VoiceMapWorkbook.h"

#include "style/model/XlsxReader.h"

#include <freexl.h>

#include <array>
#include <cstdio>
#include <optional>

namespace
{
constexpr int firstDataRow = 6;
// C, D, E: the source voice; H, I, J: its replacement.
constexpr std::array<int, 6> mapColumns { 3, 4, 5, 8, 9, 10 };

uint8_t lowByte (const std::string& text) { return static_cast<uint8_t> (atoiValue (text) & 0xFF); }

void storeRow (const std::array<std::string, 6>& texts, VoiceMap& map)
{
    const VoiceKey source { lowByte (texts[0]), lowByte (texts[1]), lowByte (texts[2]) };
    map[source] = { lowByte (texts[3]), lowByte (texts[4]), lowByte (texts[5]) };
}

// A legacy cell's text: integers and doubles as printf writes them, text as
// it stands; empty for an empty cell or a place outside the sheet.
std::string legacyCellText (const void* handle, int row, int column)
{
    FreeXL_CellValue cell {};
    if (freexl_get_cell_value (handle, (unsigned) (row - 1), (unsigned short) (column - 1), &cell) != FREEXL_OK)
        return {};
    char number[64];
    switch (cell.type)
    {
        case FREEXL_CELL_INT:
            std::snprintf (number, sizeof (number), "%d", cell.value.int_value);
            return number;
        case FREEXL_CELL_DOUBLE:
            std::snprintf (number, sizeof (number), "%lf", cell.value.double_value);
            return number;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return cell.value.text_value != nullptr ? cell.value.text_value : "";
        default:
            return {};
    }
}

// None when the file is no legacy workbook; else the rows from 6 up to the
// first whose column C is empty.
std::optional<bool> readLegacyWorkbook (const std::string& path, VoiceMap& map)
{
    const void* handle = nullptr;
    if (freexl_open (path.c_str(), &handle) != FREEXL_OK)
    {
        if (handle != nullptr)
            freexl_close (handle);
        return std::nullopt;
    }
    unsigned int sheetCount = 0;
    // A workbook without a worksheet has no rows.
    if (freexl_get_info (handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) == FREEXL_OK && sheetCount > 0
        && freexl_select_active_worksheet (handle, 0) == FREEXL_OK)
    {
        for (int row = firstDataRow;; ++row)
        {
            std::array<std::string, 6> texts;
            texts[0] = legacyCellText (handle, row, mapColumns[0]);
            if (texts[0].empty())
                break;
            bool complete = true;
            for (size_t i = 1; i < texts.size() && complete; ++i)
            {
                texts[i] = legacyCellText (handle, row, mapColumns[i]);
                complete = ! texts[i].empty();
            }
            if (complete)
                storeRow (texts, map);
        }
    }
    freexl_close (handle);
    return true;
}

bool readPackageWorkbook (const std::string& path, VoiceMap& map)
{
    XlsxReader reader;
    if (! reader.open (path))
        return false;
    if (! reader.sheets.empty())
    {
        const auto& sheet = reader.sheets.front();
        // Only the rows present can map; rows with an empty cell are skipped.
        for (auto row = sheet.rows.lower_bound (firstDataRow); row != sheet.rows.end(); ++row)
        {
            std::array<std::string, 6> texts;
            bool complete = true;
            for (size_t i = 0; i < texts.size() && complete; ++i)
            {
                const auto* cell = sheet.getCell (row->first, mapColumns[i]);
                complete = cell != nullptr && ! cell->value.empty();
                if (complete)
                    texts[i] = cell->value;
            }
            if (complete)
                storeRow (texts, map);
        }
    }
    reader.close();
    return true;
}
} // namespace

bool readVoiceMapWorkbook (const juce::String& path, VoiceMap& map)
{
    map.clear();
    const auto bytes = path.toStdString();
    // The legacy format first: the extension plays no part.
    if (const auto legacy = readLegacyWorkbook (bytes, map))
        return *legacy;
    map.clear();
    try
    {
        if (readPackageWorkbook (bytes, map))
            return true;
    }
    catch (const std::exception&)
    {
    }
    map.clear();
    return false;
}
