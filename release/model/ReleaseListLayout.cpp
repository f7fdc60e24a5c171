/*
 * Computes geometry and order for the pack and content lists. Two grids map a cell index to its
 * rectangle and a pointer position to a drop place, and sized functions give list dimensions.
 * Lasso helpers normalise a drag into a rectangle and hit-test cells. Comparators order cells by
 * on-screen position, and the commit functions write a reordered list back to a target or pack,
 * restoring the old order when saving fails.
 */
#include "release/model/ReleaseListLayout.h"

#include "release/model/ReleaseTarget.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

const ListGrid packListGrid { 120, 144, 150, 174, 20, 20, 2, 120, 17, 20, 50, 3 };
const ListGrid contentListGrid { 210, 30, 210, 30, 1, 10, 2, 30, 0, 10, 30, 3 };

ListRect ListGrid::cellBounds (int index) const
{
    // Cells run row-major: with three columns, index 4 is column 1, row 1.
    return { (index % columns) * columnPitch + originX, (index / columns) * rowPitch + originY, cellWidth, cellHeight };
}

ListPlace ListGrid::dropPlace (int x, int y, int count) const
{
    // Left of or above the list counts as its first column or row.
    x = std::max (0, x);
    y = std::max (0, y);
    // A point past half a column pitch snaps to the next gap: with a pitch of 100, x = 260 gives
    // column 2 + 1 = 3.
    ListPlace place { x / columnPitch + (x % columnPitch > columnPitch / 2 ? 1 : 0), y / rowPitch };
    // A column one past the last wraps to the start of the next row.
    if (place.column >= columns)
    {
        place.column = 0;
        ++place.row;
    }
    // Any place past the last item becomes the place just after it: with 7 items in 3 columns,
    // that is column 1, row 2.
    if (place.column + columns * place.row >= count)
        place = { count % columns, count / columns };
    return place;
}

ListRect ListGrid::markerBounds (ListPlace place) const
{
    return { place.column * columnPitch + markerOffsetX, place.row * rowPitch + markerOffsetY, markerWidth, markerHeight };
}

// Uses the sum of the absolute offsets, so a diagonal drag of (3, 3) counts as 6.
bool ListGrid::movesCells (int dx, int dy) const { return std::abs (dx) + std::abs (dy) >= noMoveThreshold; }

// Rows are the tile count divided by three, rounded up, with a minimum of three: 10 tiles give 4
// rows, plus a margin of 5.
int packListHeight (int tileCount) { return std::max (3, (tileCount + 2) / 3) * packListGrid.rowPitch + 5; }

int contentListHeight (int rowCount, int minHeight)
{
    // Rounds up, so a partly filled last row still counts.
    const int rows = (rowCount + contentListGrid.columns - 1) / contentListGrid.columns;
    return std::max (rows * contentListGrid.cellHeight, minHeight) + 20;
}

int contentListWidth() { return contentListGrid.columns * contentListGrid.cellWidth + 1; }

namespace
{
// As a float-to-int conversion of the processor gives it: toward zero, and
// the "indefinite" smallest int for a value no int holds.
int truncated (float value)
{
    // The negated test also sends NaN to INT_MIN; for example, 3e9 returns INT_MIN.
    if (! (value >= -2147483648.0f && value < 2147483648.0f))
        return INT_MIN;
    return (int) value;
}
} // namespace

ListRect lassoBounds (float startX, float startY, float endX, float endY)
{
    // Takes the smaller corner and the absolute spans, so dragging in any direction gives the same
    // rectangle.
    return { truncated (std::min (startX, endX)), truncated (std::min (startY, endY)), truncated (std::abs (startX - endX)),
             truncated (std::abs (startY - endY)) };
}

bool lassoHits (const ListRect& cell, float startX, float startY, float endX, float endY)
{
    // All edges are inclusive, so a lasso that only touches a cell still selects it.
    return (float) cell.bottom() >= std::min (startY, endY) && (float) cell.y <= std::max (startY, endY)
           && (float) cell.right() >= std::min (startX, endX) && (float) cell.x <= std::max (startX, endX);
}

int positionOrder (const ListRect& a, const ListRect& b)
{
    // Cells less than half of a's height apart count as one row and are ordered by x: with height
    // 30, y values 100 and 90 give dy 0.
    int dy = a.y - b.y;
    if (std::abs (dy) < a.height / 2)
        dy = 0;
    return dy != 0 ? dy : a.x - b.x;
}

bool isVoiceExtension (const juce::String& e) { return e == ".voi" || e == ".vpi"; }
bool isKitExtension (const juce::String& e) { return e == ".kit" || e == ".kpt"; }

int contentPositionOrder (const ListRect& a, const juce::String& extensionA, const ListRect& b,
                          const juce::String& extensionB)
{
    // Items of different kinds compare as equal (0); .voi and .vpi count as one kind, as do .kit
    // and .kpt.
    if (extensionA != extensionB
        && ! (isVoiceExtension (extensionA) && isVoiceExtension (extensionB))
        && ! (isKitExtension (extensionA) && isKitExtension (extensionB)))
        return 0;
    return positionOrder (a, b);
}

juce::String numberedHintText (const juce::StringArray& hintKeys, const juce::Array<int>& numbers)
{
    auto* language = LanguageManager::getInstance();
    juce::StringArray lines;
    // Extra keys or extra numbers beyond the shorter list are ignored.
    const int n = std::min (hintKeys.size(), numbers.size());
    for (int i = 0; i < n; ++i)
        lines.add (juce::String::formatted ("%.3d", numbers[i]) + " " + language->translate (hintKeys[i].toStdString()));
    return lines.joinIntoString ("\r\n");
}

juce::String filterReleaseName (const juce::String& text)
{
    // Strips path-reserved characters first, then truncates to releaseNameLimit bytes.
    return truncateToBytes (text.removeCharacters ("/\\*?<>:\"|"), releaseNameLimit);
}

bool commitPackOrder (ReleaseTarget& target, const std::vector<std::shared_ptr<RefPackInfo>>& order, bool& changed)
{
    auto& packs = target.getPacks();
    // The copy lets a failed save restore the previous order.
    const auto previous = packs;
    changed = false;
    // Only the common prefix of the two lists is compared; when nothing differs, no save happens
    // and the function returns true.
    for (size_t i = 0; i < std::min (packs.size(), order.size()); ++i)
        if (packs[i] != order[i])
        {
            packs[i] = order[i];
            changed = true;
        }
    if (! changed || target.save())
        return true;
    packs = previous;
    return false;
}

bool commitContentOrder (RefPackInfo& pack, std::vector<ContentRowRef>& rows)
{
    const auto voicesBefore = pack.getVoices()->getFiles();
    const auto kitsBefore = pack.getKits()->getFiles();
    std::map<int, std::vector<std::shared_ptr<RefCommonFileInfo>>> commonBefore;
    for (const auto& [kind, group] : pack.getCommonGroups())
        commonBefore[kind] = group->getFiles();
    const auto rowsBefore = rows;

    // Rows of a kind take that kind's places in turn, each bringing the entry
    // that stood at its old index.
    auto place = [] (auto& files, const auto& before, size_t& next, ContentRowRef& row) {
        // Rows with an out-of-range old index, or rows beyond the list's length, are left
        // unchanged.
        if (row.index < 0 || (size_t) row.index >= before.size() || next >= files.size())
            return;
        files[next] = before[(size_t) row.index];
        // For example, voice rows with old indexes 2, 0, 1 make the files before[2], before[0],
        // before[1] and renumber the rows 0, 1, 2.
        row.index = (int) next++;
    };
    size_t nextVoice = 0, nextKit = 0;
    std::map<int, size_t> nextCommon;
    for (auto& row : rows)
    {
        if (isVoiceExtension (row.extension))
            place (pack.getVoices()->getFiles(), voicesBefore, nextVoice, row);
        else if (isKitExtension (row.extension))
            place (pack.getKits()->getFiles(), kitsBefore, nextKit, row);
        else if (const int kind = commonKindFromExtension (row.extension); kind < commonKindCount)
            if (auto group = pack.getCommonGroup (kind))
                place (group->getFiles(), commonBefore[kind], nextCommon[kind], row);
    }

    // On a failed save, every list and the rows' indexes go back to their earlier values.
    if (pack.save())
        return true;
    pack.getVoices()->getFiles() = voicesBefore;
    pack.getKits()->getFiles() = kitsBefore;
    for (const auto& [kind, files] : commonBefore)
        if (auto group = pack.getCommonGroup (kind))
            group->getFiles() = files;
    rows = rowsBefore;
    return false;
}

bool AutoScrollPacer::pass()
{
    // Starting from zero, the first five calls return false and the sixth resets the counter and
    // returns true.
    if (counter > 4)
    {
        counter = 0;
        return true;
    }
    ++counter;
    return false;
}

int autoScrollDirectionFor (int yInViewport, int viewportHeight)
{
    // A 50-pixel band at the bottom scrolls down and one at the top scrolls up; the bottom is
    // checked first, so it wins in viewports shorter than 100.
    if (yInViewport > viewportHeight - 50)
        return 1;
    if (yInViewport < 50)
        return -1;
    return 0;
}
