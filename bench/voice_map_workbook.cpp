// Voice-mapping workbooks: 50,000 mapping rows as ".xlsx" (written here) and
// as ".xls" (written by python3-xlwt when it is installed), and a package
// whose sheet claims A1:XFD1048576 but holds three cells; each beside one
// plain read of the file.
//
// Median of 5 single runs; peak memory is what one more run adds to the
// resident memory of a heap that has given its free memory back.
#include "shared/FileUtils.h"
#include "style/model/VoiceMapWorkbook.h"

#include "BankMemory.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr int rowCount = 50000;

juce::File workFolder()
{
    static const juce::File folder = bench::scratchFolder ("hv-workbook-bench");
    return folder;
}

std::string cell (const char* column, int row, int value)
{
    // Builds one inline numeric cell, for example cell ("D", 7, 7) gives <c r="D7"><v>7</v></c>.
    return "<c r=\"" + std::string (column) + std::to_string (row) + "\"><v>" + std::to_string (value) + "</v></c>";
}

// A package with one sheet; its uncompressed sheet size goes to sheetBytes.
juce::String writePackage (const juce::String& name, const std::string& dimension, const std::string& rows,
                           size_t* sheetBytes = nullptr)
{
    const auto path = workFolder().getChildFile (name).getFullPathName();
    zipFile zip = zipOpen64 (path.toRawUTF8(), APPEND_STATUS_CREATE);
    // Each part is written as its own deflated entry; the final argument asks minizip for zip64
    // headers.
    auto add = [zip] (const char* part, const std::string& text) {
        zipOpenNewFileInZip64 (zip, part, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip (zip, text.data(), (unsigned) text.size());
        zipCloseFileInZip (zip);
    };
    const std::string sheet = "<worksheet><dimension ref=\"" + dimension + "\"/><sheetData>" + rows + "</sheetData></worksheet>";
    if (sheetBytes != nullptr)
        *sheetBytes = sheet.size();
    // The workbook names relationship rId1, which the rels part points at worksheets/sheet1.xml,
    // so a reader resolves the sheet through both parts.
    add ("xl/workbook.xml", "<workbook><sheets><sheet name=\"Map\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    add ("xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    add ("xl/worksheets/sheet1.xml", sheet);
    zipClose (zip, nullptr);
    return path;
}

struct Inputs
{
    juce::String xlsx, xls, huge;
    size_t sheetBytes = 0;
};

// Inputs are built once, on the first call; a filled xlsx path marks them as done, so a failed xls
// build is not retried.
const Inputs& inputs()
{
    static Inputs in;
    if (in.xlsx.isEmpty())
    {
        std::string rows;
        // Data rows run from 6 to 50005, leaving rows 1 to 5 empty; for r = 200, D and J hold 72
        // and E holds 200.
        for (int r = 6; r < 6 + rowCount; ++r)
        {
            const int v = r % 128;
            rows += "<row r=\"" + std::to_string (r) + "\">" + cell ("A", r, r) + cell ("C", r, 0) + cell ("D", r, v)
                    + cell ("E", r, r % 256) + cell ("H", r, 0) + cell ("I", r, 104) + cell ("J", r, v) + "</row>";
        }
        // The dimension matches the rows written, here "A1:J50005".
        in.xlsx = writePackage ("map.xlsx", "A1:J" + std::to_string (5 + rowCount), rows, &in.sheetBytes);
        // The dimension claims the whole sheet, but only C6, E6 and XFD1048576 hold values, so
        // reading cost should follow the cells rather than the claimed range.
        in.huge = writePackage ("huge.xlsx", "A1:XFD1048576",
                                "<row r=\"6\">" + cell ("C", 6, 1) + cell ("E", 6, 2) + "</row><row r=\"1048576\">"
                                    + cell ("XFD", 1048576, 3) + "</row>");
        const auto xls = workFolder().getChildFile ("map.xls").getFullPathName();
        // xlwt counts rows and columns from zero, so r = 5 is sheet row 6 and r + 1 gives the same
        // values as the xlsx rows; columns 0, 2, 3, 4, 7, 8, 9 are A, C, D, E, H, I, J.
        const std::string script = "import sys, xlwt\n"
                                   "b = xlwt.Workbook(); s = b.add_sheet('Map')\n"
                                   "for r in range(5, 5 + " + std::to_string (rowCount) + "):\n"
                                   "    v = (r + 1) % 128\n"
                                   "    for c, x in ((0, r + 1), (2, 0), (3, v), (4, (r + 1) % 256), (7, 0), (8, 104), (9, v)):\n"
                                   "        s.write(r, c, x)\n"
                                   "b.save(sys.argv[1])\n";
        // Double quotes in the script are escaped for the shell's double-quoted argument, and
        // stderr is discarded.
        const auto command = "/usr/bin/python3 -c \"" + juce::String (script).replace ("\"", "\\\"").toStdString() + "\" "
                             + xls.quoted().toStdString() + " 2> /dev/null";
        // The xls path is kept only on exit status 0; otherwise both xls benchmarks skip.
        if (std::system (command.c_str()) == 0)
            in.xls = xls;
    }
    return in;
}

// The mappings counter comes from the last timed run, and the memory reading from one extra
// untimed run.
template <typename Work> void measure (benchmark::State& state, Work work)
{
    size_t mappings = 0;
    for (auto _ : state)
        mappings = work();
    const long peakKb = bench::peakKbOfOneRun (work);
    state.counters["mappings"] = double (mappings);
    state.counters["peak_MB"] = double (peakKb) * 1024.0 / 1e6;
}

size_t readMap (const juce::String& path)
{
    VoiceMap map;
    // A failed read reports 0 mappings instead of stopping the benchmark.
    return readVoiceMapWorkbook (path, map) ? map.size() : 0;
}

void BM_ReadXlsxBytes (benchmark::State& state)
{
    const auto& in = inputs();
    // The byte count is multiplied by zero so mappings reads 0; this run gives the cost of a plain
    // file read to compare with BM_ReadXlsx.
    measure (state, [&] { return readFileBytes (in.xlsx).size() * 0; });
    state.counters["file_MB"] = double (*readableFileSize (in.xlsx)) / 1e6;
    state.counters["sheet_MB"] = double (in.sheetBytes) / 1e6;
}

void BM_ReadXlsx (benchmark::State& state)
{
    const auto& in = inputs();
    measure (state, [&] { return readMap (in.xlsx); });
    state.counters["sheet_MB"] = double (in.sheetBytes) / 1e6;
}

void BM_ReadXlsBytes (benchmark::State& state)
{
    const auto& in = inputs();
    if (in.xls.isEmpty())
        return state.SkipWithError ("python3-xlwt is not installed");
    measure (state, [&] { return readFileBytes (in.xls).size() * 0; });
    state.counters["file_MB"] = double (*readableFileSize (in.xls)) / 1e6;
}

void BM_ReadXls (benchmark::State& state)
{
    const auto& in = inputs();
    if (in.xls.isEmpty())
        return state.SkipWithError ("python3-xlwt is not installed");
    measure (state, [&] { return readMap (in.xls); });
}

void BM_ReadHugeRange (benchmark::State& state)
{
    const auto& in = inputs();
    measure (state, [&] { return readMap (in.huge); });
}
} // namespace

// Each repetition is a single run, and with five repetitions only the aggregates, such as the
// median, are reported.
#define HV_WORKBOOK_BENCH(fn) \
    BENCHMARK (fn)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true)
HV_WORKBOOK_BENCH (BM_ReadXlsxBytes);
HV_WORKBOOK_BENCH (BM_ReadXlsx);
HV_WORKBOOK_BENCH (BM_ReadXlsBytes);
HV_WORKBOOK_BENCH (BM_ReadXls);
HV_WORKBOOK_BENCH (BM_ReadHugeRange);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Removes the scratch folder with every generated workbook after all benchmarks have run.
    workFolder().deleteRecursively();
    return 0;
}
