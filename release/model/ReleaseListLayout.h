#pragma once
// The geometry and order rules of the Release page's two lists (the pack
// tiles and the content rows), without any component: where a cell sits, which
// cells a rubber band hits, where a dragged cell would drop, the order cells
// take after a drop, and the reorder that a drop commits to the target or to
// a pack. The lists in release/ui place their components by these rules.
#include "release/model/RefPackInfo.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <utility>
#include <memory>
#include <vector>

class ReleaseTarget;

// Integer rectangle and point of the lists (list coordinates).
struct ListRect
{
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator== (const ListRect&) const = default;
};

struct ListPlace
{
    int column = 0, row = 0;
    bool operator== (const ListPlace&) const = default;
};

// One list's grid: three cells a row at a fixed pitch from an origin.
struct ListGrid
{
    int cellWidth, cellHeight;
    int columnPitch, rowPitch;
    int originX, originY;
    // The drop marker: its size and its offset from the column and row pitch.
    int markerWidth, markerHeight, markerOffsetX, markerOffsetY;
    // A drag whose displacement stays below this changes nothing.
    int noMoveThreshold;
    int columns;

    // Top-left of cell n, and its bounds.
    ListRect cellBounds (int index) const;
    // Where a drop at the point (list coordinates) puts the dragged cells among
    // count cells: the right half of a column counts as the next column, a
    // column past the last is the first of the next row, and a place beyond
    // the last cell is the place right after it.
    ListPlace dropPlace (int x, int y, int count) const;
    ListRect markerBounds (ListPlace place) const;
    // Whether a release this far (Manhattan distance) from the press moves cells.
    bool movesCells (int dx, int dy) const;
};

// The pack list: tiles of 120 x 144 every 150 and 174 pixels from (20, 20).
extern const ListGrid packListGrid;
// The content list: rows of 210 x 30 from (1, 10).
extern const ListGrid contentListGrid;

// The pack list's height for this many tiles: never less than three rows.
int packListHeight (int tileCount);
// The content list's height for this many rows with its least content height.
int contentListHeight (int rowCount, int minHeight);
// The content list's width: three rows wide and one pixel.
int contentListWidth();

// The rubber band's rectangle from its press and current points: each value
// truncated toward zero, one outside the int range becoming INT_MIN.
ListRect lassoBounds (float startX, float startY, float endX, float endY);
// A cell is hit when it overlaps the closed rectangle spanned by the two
// points: touching an edge counts.
bool lassoHits (const ListRect& cell, float startX, float startY, float endX, float endY);

// Position order of two cells: negative when a comes first. Rows count as one
// when their tops differ by less than half a's height; then x decides.
int positionOrder (const ListRect& a, const ListRect& b);
// The content list's order: rows of other kinds compare equal (a stable sort
// keeps them where they are) unless both are voices or both kits.
int contentPositionOrder (const ListRect& a, const juce::String& extensionA, const ListRect& b,
                          const juce::String& extensionB);
bool isVoiceExtension (const juce::String& lowerExtension); // ".voi", ".vpi"
bool isKitExtension (const juce::String& lowerExtension);   // ".kit", ".kpt"

// The indices 0..count-1 stably sorted by the comparison (negative: first).
template <typename Compare>
std::vector<int> stableOrder (int count, Compare compare);

// The tooltip of the page's totals: one line per pair of key and number,
// "%.3d", a blank and the translated key, joined by "\r\n"; as many lines as
// the shorter of the two lists.
juce::String numberedHintText (const juce::StringArray& hintKeys, const juce::Array<int>& numbers);

// A typed pack or content name: without the nine characters a file name cannot
// hold (/ \ * ? < > : " |), cut to the release name limit of UTF-8 bytes.
juce::String filterReleaseName (const juce::String& text);

// --- Committing a drop -------------------------------------------------------------------

// The target's packs put in this order (the same packs, rearranged) and the
// target saved when any place changed. False when the save failed: the
// previous order is back then. changed tells whether anything was written.
bool commitPackOrder (ReleaseTarget& target, const std::vector<std::shared_ptr<RefPackInfo>>& order, bool& changed);

// One content row as the reorder sees it: its kind by extension and its index
// in the kind's list of the pack.
struct ContentRowRef
{
    juce::String extension;
    int index = -1;
};

// The pack's lists rearranged to follow the rows' display order (rows of a
// kind take that kind's places in turn; a row of no known kind keeps its
// index); each row's index becomes its new place. The pack is then saved to
// its own path; when the save fails the lists and the indices are put back
// and the answer is false.
bool commitContentOrder (RefPackInfo& pack, std::vector<ContentRowRef>& rows);

// --- Auto-scroll cadence -----------------------------------------------------------------

// The auto-scroll worker's pass counter: a pass every 10 ms, and on every
// sixth pass (the counter past 4) a scroll step is due, so about every 60 ms.
class AutoScrollPacer
{
public:
    static constexpr int passMilliseconds = 10;
    // One pass; true when this pass is due for a step.
    bool pass();

private:
    int counter = 0;
};

// Which way a drag at this height in the viewport scrolls it: +1 within 50
// pixels of the bottom, -1 within 50 of the top, else 0.
int autoScrollDirectionFor (int yInViewport, int viewportHeight);

template <typename Compare>
std::vector<int> stableOrder (int count, Compare compare)
{
    // Insertion: a cell moves up only past cells it strictly precedes. The
    // orders above are no strict weak orders (rows within a tolerance, kinds
    // that compare equal), which the library's sorts do not allow.
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
    {
        order.push_back (i);
        for (size_t at = order.size() - 1; at > 0 && compare (order[at], order[at - 1]) < 0; --at)
            std::swap (order[at], order[at - 1]);
    }
    return order;
}
