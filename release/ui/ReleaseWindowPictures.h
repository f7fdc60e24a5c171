#pragma once
// Resource names of the Release windows' pictures (sizes as the windows lay
// them out); drawn by resources/tools/make_release_pictures.sh.
namespace ReleaseWindowPictures
{
// Bank and program grids.
inline constexpr const char* GridCell = "release_grid_cell_png";     // 159 x 39
inline constexpr const char* GridCellOn = "release_grid_cell_on_png";
inline constexpr const char* Close = "release_close_png";            // 22 x 20
inline constexpr const char* ComboBackground = "release_combo_background_png"; // 161 x 28
inline constexpr const char* LsbBox = "release_lsb_box_png";         // 161 x 28

// Export page.
inline constexpr const char* Import = "release_import_png";          // 100 x 50
inline constexpr const char* RowBullet = "release_row_bullet_png";   // 16 x 18
inline constexpr const char* RowBulletOn = "release_row_bullet_on_png";
inline constexpr const char* Delete = "release_delete_png";          // 14 x 15
inline constexpr const char* History = "release_history_png";        // 16 x 16

// Merge window.
inline constexpr const char* InstrumentInfoButton = "release_mif_button_png"; // 60 x 50
inline constexpr const char* Add = "release_add_png";                // 60 x 50
inline constexpr const char* Remove = "release_remove_png";          // 60 x 50
// The standard dialog button, shared with the Style page's dialogs (180 x 40).
inline constexpr const char* DialogButton = "style_dialog_button_png";
} // namespace ReleaseWindowPictures
